"""Checks the printed pages of the sous-détail workbook: a block (its heading, lines, figures
and price in words) is never cut across two pages unless it is taller than a page.

Usage: build_up_pages_test.py BORDEREAU_CLI

The project holds blocks of 3 to 13 resource lines, some with designations and headings that
wrap, and one block of 40 lines, taller than a page. Read back with openpyxl, the manual page
breaks must keep every other block on one page, and no page may hold more than its room at
full size. Then LibreOffice prints the workbook: it must print the breaks' pages, adding none
of its own, and pdftotext must show each block whole on one page.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import openpyxl

CLI = sys.argv[1]
# A4 landscape less the top and bottom margins, in points.
PRINTED_HEIGHT = 595.3 - 2 * 54
DEFAULT_HEIGHT = 15.0
NATURES = ["MO", "MAT", "MATL", "TR", "ST", "DIV"]
LONG_BLOCK = "9.1"
HEADING = re.compile(r"^N° (\d+\.\d+) \u2014 ")
FOOTER = re.compile(r"^Page \d+ / \d+$")
failures = []


def fail(what):
    failures.append(what)


def resources(count, seed):
    lines = []
    for k in range(count):
        designation = f"Ressource {seed}-{k}"
        if (seed + k) % 5 == 0:
            designation += (" comprenant la fourniture, le transport à pied d'œuvre, la mise en "
                            "place soignée et toutes sujétions d'exécution")
        lines.append({"nature": NATURES[(seed + k) % len(NATURES)], "designation": designation,
                      "unite": "h", "quantite": 0.5 + k / 10, "prix": 12.5 + k,
                      "perte": 0.05 if k % 3 == 0 else 0.0})
    return lines


def project():
    rows = []
    for n in range(36):
        designation = f"Ouvrage {n + 1}"
        if n % 4 == 0:
            designation += (" en béton armé dosé à 350 kg/m³ pour poteaux, poutres et chaînages "
                            "y compris coffrages, armatures, décoffrage et toutes sujétions")
        rows.append({"numero": f"1.{n + 1}", "designation": designation, "unite": "m³",
                     "quantite": 3, "prix_unit": 1, "sous_detail": resources(3 + (n * 5) % 11, n)})
        if n == 17:
            rows.append({"numero": LONG_BLOCK, "designation": "Ouvrage de quarante lignes",
                         "unite": "U", "quantite": 1, "prix_unit": 1,
                         "sous_detail": resources(40, 100)})
    return {"project_name": "Pages", "client_name": "Commune", "date": "01/05/2026",
            "currency": "MAD", "tva": "20", "coefficient_vente": {"k": 1.35}, "rows": rows}


def breaks_pages(path):
    """The blocks sheet's pages from its breaks (lists of rows from 1), and each block's rows."""
    sheet = openpyxl.load_workbook(path).worksheets[0]
    height = lambda r: sheet.row_dimensions[r].height or DEFAULT_HEIGHT
    breaks = sorted(b.id for b in sheet.row_breaks.brk)
    edges = [0] + breaks + [sheet.max_row]
    pages = [list(range(edges[p] + 1, edges[p + 1] + 1)) for p in range(len(edges) - 1)]
    for p, rows in enumerate(pages):
        used = sum(height(r) for r in rows)
        if used > PRINTED_HEIGHT + 1e-6:
            fail(f"classeur : page {p + 1} trop haute ({used:.1f} points)")
    headings = [(r, HEADING.match(str(sheet.cell(r, 1).value or "")))
                for r in range(1, sheet.max_row + 1)]
    firsts = [(r, m.group(1)) for r, m in headings if m]
    blocks = {}
    for k, (first, numero) in enumerate(firsts):
        end = firsts[k + 1][0] if k + 1 < len(firsts) else sheet.max_row + 1
        tall = sum(height(r) for r in range(first, end)) > PRINTED_HEIGHT
        blocks[numero] = (range(first, end), tall)
    if len(blocks) != 37:
        fail(f"classeur : {len(blocks)} blocs au lieu de 37")
    if not blocks.get(LONG_BLOCK, (None, False))[1]:
        fail(f"classeur : le bloc {LONG_BLOCK} devait dépasser une page")
    page_of = {r: p for p, rows in enumerate(pages) for r in rows}
    for numero, (rows, tall) in blocks.items():
        # The blank row closing a block may fall where it will.
        shown = {page_of[r] for r in rows if sheet.cell(r, 1).value is not None}
        if len(shown) > 1 and not tall:
            fail(f"classeur : le bloc {numero} est coupé sur les pages {sorted(shown)}")
    return pages, blocks


def check_printed(work, workbook, pages, blocks):
    done = subprocess.run(["soffice", f"-env:UserInstallation=file://{work}/profile",
                           "--headless", "--convert-to", "pdf", "--outdir", work, workbook],
                          capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        fail(f"soffice exited {done.returncode}: {done.stderr.strip()}")
        return
    pdf = os.path.splitext(workbook)[0] + ".pdf"
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True,
                          timeout=120).stdout
    printed = text.split("\f")[:-1]
    # The blocks' sheet prints first; the summary's pages follow under their own title.
    summary = next((p for p, page in enumerate(printed) if "Récapitulatif des prix" in page),
                   len(printed))
    if summary != len(pages):
        fail(f"LibreOffice imprime les blocs sur {summary} pages, les sauts en font {len(pages)}")
    seen = {}
    current = None
    for p, page in enumerate(printed[:summary]):
        for line in page.splitlines():
            line = line.strip()
            if not line or FOOTER.match(line):
                continue
            heading = HEADING.match(line)
            if heading:
                current = heading.group(1)
            if current is not None:
                seen.setdefault(current, set()).add(p)
    if set(seen) != set(blocks):
        fail(f"PDF : blocs imprimés {sorted(seen)} au lieu de {sorted(blocks)}")
    for numero, shown in seen.items():
        if len(shown) > 1 and not blocks.get(numero, (None, True))[1]:
            fail(f"PDF : le bloc {numero} est imprimé sur les pages {sorted(shown)}")


def main():
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "projet.json")
        with open(source, "w", encoding="utf-8") as out:
            json.dump(project(), out, ensure_ascii=False)
        workbook = os.path.join(work, "sous-detail.xlsx")
        done = subprocess.run([CLI, "exporter", source, "--document", "sous-detail", "-o",
                               workbook], capture_output=True, text=True)
        if done.returncode != 0:
            fail(f"exporter exited {done.returncode}: {done.stderr.strip()}")
        else:
            pages, blocks = breaks_pages(workbook)
            if len(pages) < 8:
                fail(f"classeur : {len(pages)} pages, trop peu pour éprouver la règle")
            if shutil.which("soffice") is None:
                fail("soffice absent : les pages imprimées ne sont pas vérifiées")
            else:
                check_printed(work, workbook, pages, blocks)
    for failure in failures[:20]:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
