"""Reads back the sous-détail des prix that bordereau-cli writes, as a workbook (openpyxl) and
as a PDF (pdftotext), against the figures computed here in decimal.

Usage: build_up_documents_test.py BORDEREAU_CLI
"""

import json
import os
import re
import subprocess
import sys
import tempfile
from decimal import ROUND_HALF_UP, Decimal, getcontext

import openpyxl

getcontext().prec = 50
CLI = sys.argv[1]
CENTIME = Decimal("0.01")
NATURES = [("MO", "Main-d'œuvre"), ("MAT", "Matériaux"), ("MATL", "Matériel"),
           ("TR", "Transport"), ("ST", "Sous-traitance"), ("DIV", "Divers")]
failures = []


def fail(where, what):
    failures.append(f"{where}: {what}")


def half_up(value, places=CENTIME):
    return value.quantize(places, rounding=ROUND_HALF_UP)


def cost(line):
    if line.get("prix") is None:
        return Decimal(0)
    return half_up(Decimal(line["quantite"]) * (1 + Decimal(line.get("perte", "0")))
                   * Decimal(line["prix"]))


def french(value):
    """An amount as the PDF prints it, 1 234,50, its no-break spaces read as spaces."""
    sign = "-" if value < 0 else ""
    whole, cents = f"{abs(value):.2f}".split(".")
    groups = []
    while whole:
        groups.insert(0, whole[-3:])
        whole = whole[:-3]
    return sign + " ".join(groups) + "," + cents


K = Decimal("1.35")
RESOURCES = [
    {"nature": "MO", "designation": "Chef d'équipe", "unite": "h", "quantite": "0.8",
     "prix": "45"},
    {"nature": "MO", "designation": "Ouvrier", "unite": "h", "quantite": "2.5", "prix": "28.5"},
    {"nature": "MAT", "designation": "Béton B25", "unite": "m³", "quantite": "1.05",
     "prix": "850.40", "perte": "0.03"},
    {"nature": "MATL", "designation": "Aiguille vibrante", "unite": "h", "quantite": "0.5",
     "prix": "2.01"},
    {"nature": "TR", "designation": "Toupie", "unite": "m³", "quantite": "1", "prix": "35"},
]


def block_rows(count):
    rows = []
    for n in range(count):
        lines = [dict(line, quantite=str(Decimal(line["quantite"]) + Decimal(n) / 100))
                 for line in RESOURCES]
        rows.append({"numero": f"2.{n + 1}", "designation": f"Béton de fondation {n + 1}",
                     "unite": "m³", "quantite": 10, "prix_unit": 1, "sous_detail": lines})
    rows.insert(1, {"numero": "1.9", "designation": "Sans sous-détail", "unite": "U",
                    "quantite": 1, "prix_unit": 7})
    return rows


def figures(row):
    subtotals = {code: Decimal(0) for code, _ in NATURES}
    for line in row["sous_detail"]:
        subtotals[line["nature"]] += cost(line)
    ds = sum(subtotals.values())
    return subtotals, ds, half_up(ds * K)


def numbers_of(document):
    """The document with its number texts as JSON numbers, as the program reads them."""
    text = json.dumps(document, ensure_ascii=False)
    return re.sub(r'"(quantite|prix|perte)": "([-0-9.]+)"', r'"\1": \2', text)


def check_workbook(path, rows):
    book = openpyxl.load_workbook(path)
    blocks, summary = book.worksheets
    cells = [list(row) for row in blocks.iter_rows(values_only=True)]
    at = 0
    for row in rows:
        if "sous_detail" not in row:
            continue
        heading = f"N° {row['numero']} \u2014 {row['designation']} ({row['unite']})"
        while at < len(cells) and cells[at][0] != heading:
            at += 1
        if at == len(cells):
            fail("classeur", f"bloc {heading} absent")
            return
        subtotals, ds, price = figures(row)
        want = []
        for code, label in NATURES:
            lines = [line for line in row["sous_detail"] if line["nature"] == code]
            if not lines:
                continue
            want.append(label)
            for line in lines:
                want.append((line["designation"], Decimal(line["quantite"]), cost(line)))
            want.append(("Sous-total " + label, subtotals[code]))
        want += [("Déboursé sec (DS)", ds), ("Coefficient de vente K (donné)", K),
                 ("Prix de vente HT (DS × K)", price)]
        got = []
        for cell_row in cells[at + 2:at + 2 + len(want)]:
            first, last = cell_row[0], cell_row[5]
            if last is None:
                got.append(first)
            elif cell_row[2] is not None:
                got.append((first, Decimal(str(cell_row[2])), Decimal(str(last))))
            else:
                got.append((first, Decimal(str(last))))
        if got != want:
            fail("classeur " + heading, f"\n  attendu {want}\n  obtenu  {got}")
        words = cells[at + 2 + len(want)][0]
        if not words.startswith("Le mètre cube : "):
            fail("classeur " + heading, f"prix en lettres : {words!r}")
    listed = list(summary.iter_rows(min_row=3, values_only=True))
    priced = [row for row in rows]
    if len(listed) != len(priced):
        fail("récapitulatif", f"{len(listed)} lignes au lieu de {len(priced)}")
    for row, line in zip(priced, listed):
        if "sous_detail" not in row:
            want = (row["numero"], row["designation"], row["unite"], "—", "—", "—", "—")
            if tuple(line) != want:
                fail("récapitulatif", f"{line} au lieu de {want}")
            continue
        subtotals, ds, price = figures(row)
        got = (Decimal(str(line[3])), Decimal(str(line[4])), Decimal(str(line[5])),
               round(line[6], 9))
        want = (ds, K, price, round(float(subtotals["MO"] / ds), 9))
        if line[0] != row["numero"] or got != want:
            fail("récapitulatif " + row["numero"], f"{got} au lieu de {want}")


def check_pdf(path, rows):
    pages = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True,
                           check=True).stdout.replace("\u00a0", " ").split("\f")
    for row in rows:
        if "sous_detail" not in row:
            continue
        heading = f"N° {row['numero']} \u2014 {row['designation']}"
        holding = [n for n, page in enumerate(pages) if heading + " (" in page]
        if len(holding) != 1:
            fail("PDF " + heading, f"sur les pages {holding}")
            continue
        page = pages[holding[0]]
        block = page[page.index(heading + " ("):]
        block = block[:block.index("Le mètre cube : ")]
        subtotals, ds, price = figures(row)
        for label, value in [("Déboursé sec (DS)", ds), ("Prix de vente HT (DS × K)", price)] + [
                ("Sous-total " + name, subtotals[code]) for code, name in NATURES
                if subtotals[code] or code in ("MO", "MAT", "MATL", "TR")]:
            if not re.search(re.escape(label) + r"\s+" + re.escape(french(value)) + r"\n", block):
                fail("PDF " + heading, f"« {label} » sans {french(value)}")
        if not re.search(r"\)\s+1,3500\n", block):
            fail("PDF " + heading, "K 1,3500 absent")
    summary = "".join(pages)
    summary = summary[summary.index("Récapitulatif des prix"):]
    for row in rows:
        if "sous_detail" not in row:
            pattern = re.escape(row["numero"]) + r"\s+Sans sous-détail\s+U\s+—\s+—\s+—\s+—"
        else:
            subtotals, ds, price = figures(row)
            share = half_up(subtotals["MO"] / ds * 100, Decimal("0.1"))
            pattern = (re.escape(row["numero"]) + r"\s+" + re.escape(row["designation"]) +
                       r"\s+m³\s+" + re.escape(french(ds)) + r"\s+1,3500\s+" +
                       re.escape(french(price)) + r"\s+" + str(share).replace(".", ",") + " %")
        if not re.search(pattern, summary):
            fail("PDF récapitulatif", f"{row['numero']} : {pattern}")


with tempfile.TemporaryDirectory() as work:
    rows = block_rows(40)
    project = {"project_name": "Essai", "client_name": "Client", "date": "01/05/2026",
               "currency": "MAD", "tva": "20", "coefficient_vente": {"k": 1.35}, "rows": rows}
    source = os.path.join(work, "projet.json")
    with open(source, "w", encoding="utf-8") as out:
        out.write(numbers_of(project))
    for output, check in (("sd.xlsx", check_workbook), ("sd.pdf", check_pdf)):
        path = os.path.join(work, output)
        done = subprocess.run([CLI, "exporter", source, "--document", "sous-detail", "-o", path],
                              capture_output=True, text=True)
        if done.returncode != 0:
            fail(output, done.stderr)
            continue
        check(path, rows)

for failure in failures[:20]:
    print(failure)
sys.exit(1 if failures else 0)
