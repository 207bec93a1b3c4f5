"""Checks that LibreOffice, opening our workbook, shows the figures our PDF prints.

Usage: libreoffice_figures_test.py BORDEREAU_CLI

Rounding ties (x.xx5) are where a workbook's formulas and number formats can disagree with
the amounts computed by the program, so the projects here are made of them, with and without
"arrondi_centime". Each project is exported to both documents; LibreOffice converts the
workbook to PDF, and the amounts of the rows and of the three totals lines found in both
texts must be the same, in the same order. LibreOffice prints in its own locale ("1,000.13")
and our PDF in French ("1 000,13"), so both are read back as plain decimals first.
"""

import decimal
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROWS = [
    ("Enduit au mortier", "m²", 10.5, 79.375),
    ("Regard en béton", "u", 1.005, 100.0),
    ("Joint souple", "ml", 2.675, 1.0),
    ("Cale de réglage", "u", 0.125, 1.0),
]

CURRENCY = "MAD"
# An amount as either document writes it: French grouping with spaces (any kind) or English
# grouping with commas, two decimals, then the currency, which quantities never carry.
FIGURE = re.compile(r"(?<![\d.,])-?\d{1,3}(?:(?:[ \u00a0\u202f]\d{3})*|(?:,\d{3})*)[.,]\d{2}"
                    r"(?![\d])(?=[ \u00a0\u202f]*" + CURRENCY + ")")
TOTALS = ("total ht", "tva", "total ttc")

failures = []


def fail(what):
    failures.append(what)


def plain(figure):
    """A printed figure as a plain decimal, whichever locale printed it."""
    text = figure.replace("\u00a0", "").replace("\u202f", "").replace(" ", "")
    if re.search(r",\d{2}$", text):
        text = text.replace(".", "").replace(",", ".")
    else:
        text = text.replace(",", "")
    return decimal.Decimal(text)


def amounts(text):
    """The figures of the rows and of the totals lines, in reading order. A row is a line
    holding a quantity and an amount after its designation; the totals are named."""
    found = []
    for line in text.splitlines():
        lowered = line.lower()
        is_row = any(row[0].lower() in lowered for row in ROWS)
        is_total = any(lowered.strip().startswith(word) or f" {word}" in lowered
                       for word in TOTALS)
        if not (is_row or is_total):
            continue
        if is_row:
            # The designation may hold no digits; drop it so its words do not count.
            for row in ROWS:
                index = lowered.find(row[0].lower())
                if index >= 0:
                    line = line[index + len(row[0]):]
        found.extend(plain(m.group(0)) for m in FIGURE.finditer(line))
    return found


def run(command, timeout=120, env=None):
    return subprocess.run(command, capture_output=True, timeout=timeout, env=env)


def pdf_text(path):
    done = run(["pdftotext", "-layout", path, "-"])
    if done.returncode != 0:
        raise RuntimeError(f"pdftotext {path}: {done.stderr.decode(errors='replace')}")
    return done.stdout.decode("utf-8")


def check(cli, work, name, arrondi):
    project = {"project_name": f"Arrondis {name}", "client_name": "Essai", "date": "01/02/2026",
               "currency": CURRENCY, "tva": "20"}
    if arrondi:
        project["arrondi_centime"] = True
    project["rows"] = [{"designation": d, "unite": u, "quantite": q, "prix_unit": p}
                       for d, u, q, p in ROWS]
    source = os.path.join(work, f"{name}.json")
    with open(source, "w", encoding="utf-8") as f:
        json.dump(project, f, ensure_ascii=False, indent=2)

    ours = os.path.join(work, f"{name}.pdf")
    workbook = os.path.join(work, f"{name}.xlsx")
    for target in (ours, workbook):
        done = run([cli, "exporter", source, "-o", target])
        if done.returncode != 0:
            fail(f"{name}: exporter -o {os.path.basename(target)} exited {done.returncode}: "
                 f"{done.stderr.decode(errors='replace')}")
            return

    # A private profile, so that the conversion works as root and beside other conversions.
    converted = os.path.join(work, "lo", name)
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home)
    done = run(["soffice", f"-env:UserInstallation=file://{work}/profile", "--headless",
                "--convert-to", "pdf", "--outdir", converted, workbook], env=env)
    theirs = os.path.join(converted, f"{name}.pdf")
    if done.returncode != 0 or not os.path.exists(theirs):
        fail(f"{name}: soffice exited {done.returncode}: "
             f"{(done.stdout + done.stderr).decode(errors='replace')}")
        return

    expected = amounts(pdf_text(ours))
    shown = amounts(pdf_text(theirs))
    # Each row's unit price and amount, and the three totals: a reading that missed lines
    # would compare nothing.
    if len(expected) != 2 * len(ROWS) + 3:
        fail(f"{name}: our PDF gave {len(expected)} figures: {expected}")
    if shown != expected:
        fail(f"{name}: LibreOffice shows {[str(x) for x in shown]}, "
             f"our PDF {[str(x) for x in expected]}")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: libreoffice_figures_test.py BORDEREAU_CLI")
    if shutil.which("soffice") is None:
        print("SKIP: soffice absent")
        return 0
    cli = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="bordereau-lo-") as work:
        check(cli, work, "exact", False)
        check(cli, work, "centime", True)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
