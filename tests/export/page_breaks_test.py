"""Checks the workbook's page breaks on a mixed bordereau of 300 rows in each kind (bpu and bpde
with the signature block, dqe without), and on the sizes whose last rows fall at a page's foot
or on the first page, where the totals and the signature have no room beside them.

Usage: page_breaks_test.py BORDEREAU_CLI

The project of each size is the first rows of one long mix (lots, a chapter right under each
lot's title, more chapters between, some lines of several lines of text), as the PDF's test
makes it. Read back with openpyxl, the breaks must
- leave no page without a row of the bordereau: the last one holds a line with the totals,
  the signature and the footer;
- never leave a lot's or chapter's title as the last row of a page;
- cut pages that hold their rows (the repeated heading rows included) at full size, so that
  a reader printing them fitted to the width adds no break of its own.
Then LibreOffice prints a few of the workbooks: its pages must be the breaks' pages, each
with a row of the bordereau and none ending on a title.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import openpyxl

# A4 landscape less the top and bottom margins, in points.
PRINTED_HEIGHT = 595.3 - 2 * 54
DEFAULT_HEIGHT = 15.0
KINDS = [("bpu", True), ("dqe", False), ("bpde", True)]
ROWS = 300
FIRST_PAGE_SIZES = 24
AROUND = 3
PLACE = re.compile(r"(?:ligne|LOT-|CHAP-)(\d+)")
TITLE = re.compile(r"^(LOT|CHAP)-\d+$")
ROW_TEXT = re.compile(r"\b(ligne|LOT-|CHAP-)\d+")
# The sizes LibreOffice prints, of each kind: long enough for pages, short enough to be quick.
PRINTED_SIZES = (40, ROWS)

failures = []


def fail(what):
    failures.append(what)


def mixed_row(j):
    if j % 37 == 0:
        return {"designation": f"LOT-{j}", "section": 1}
    in_lot = j % 37
    if in_lot == 1 or (j % 9 == 5 and 2 < in_lot < 35):
        return {"designation": f"CHAP-{j}", "section": 2}
    designation = f"ligne{j} Maçonnerie en agglos"
    if j % 13 == 2:
        designation += (" de ciment creux, hourdés au mortier bâtard, y compris chaînages, "
                        "raidisseurs, linteaux, appuis de baies et toutes sujétions de mise en "
                        "œuvre soignée")
    return {"designation": designation, "unite": "m²", "quantite": 2.5 + j % 5,
            "prix_unit": 120.0 + j % 11}


def mixed_project(size, signature):
    rows = [mixed_row(j) for j in range(size)]
    # Every section holds a line: a title that would end the rows becomes one.
    for j in range(size - 1, -1, -1):
        if "section" not in rows[j]:
            break
        rows[j] = {"designation": f"ligne{j}", "unite": "U", "quantite": 1.0, "prix_unit": 10.0}
    project = {"project_name": "Groupe scolaire", "client_name": "Commune",
               "date": "01/05/2026", "rows": rows}
    if signature:
        project["options"] = {"bloc_signature": True}
    return project


def texts_of(sheet, row):
    return [c.value for c in sheet[row] if isinstance(c.value, str)]


def check_workbook(path, name):
    """The breaks' pages: lists of sheet rows (from 1), each page's rows after the repeated."""
    book = openpyxl.load_workbook(path)
    sheet = book.active
    titles = sheet.print_title_rows
    if not titles:
        fail(f"{name}: pas de lignes répétées")
        return []
    repeated_end = int(titles.split(":")[1].lstrip("$"))
    height = lambda r: sheet.row_dimensions[r].height or DEFAULT_HEIGHT
    repeated = sum(height(r) for r in range(1, repeated_end + 1))
    # openpyxl gives a break by the last row (from 1) of the page before it.
    breaks = sorted(b.id for b in sheet.row_breaks.brk)
    edges = [repeated_end] + breaks + [sheet.max_row]
    pages = []
    for p in range(len(edges) - 1):
        rows = list(range(edges[p] + 1, edges[p + 1] + 1))
        pages.append(rows)
        if not rows:
            fail(f"{name}: page {p + 1} vide")
            continue
        used = repeated + sum(height(r) for r in rows)
        if used > PRINTED_HEIGHT + 1e-6:
            fail(f"{name}: page {p + 1} trop haute ({used:.1f} points)")
        shown = [t for r in rows for t in texts_of(sheet, r) if ROW_TEXT.search(t)]
        if not shown:
            fail(f"{name}: page {p + 1} sans ligne du bordereau")
        last = [r for r in rows if any(ROW_TEXT.search(t) for t in texts_of(sheet, r))]
        if last and p + 1 < len(edges) - 1:
            # A title band is in B, beside an empty N°; a lot of the récapitulatif is in A.
            if TITLE.match(str(sheet.cell(last[-1], 2).value or "")):
                fail(f"{name}: la page {p + 1} finit par un titre (ligne {last[-1]})")
    return pages


def run(command):
    return subprocess.run(command, capture_output=True, text=True, timeout=300)


def check_printed(work, printed):
    """LibreOffice's pages of the workbooks `printed` (name -> pages from the breaks)."""
    names = sorted(printed)
    done = run(["soffice", f"-env:UserInstallation=file://{work}/profile", "--headless",
                "--convert-to", "pdf", "--outdir", work] +
               [os.path.join(work, n + ".xlsx") for n in names])
    if done.returncode != 0:
        fail(f"soffice exited {done.returncode}: {done.stderr.strip()}")
        return
    for name in names:
        text = run(["pdftotext", "-layout", os.path.join(work, name + ".pdf"), "-"]).stdout
        pages = text.split("\f")[:-1]
        if len(pages) != len(printed[name]):
            fail(f"{name}: LibreOffice imprime {len(pages)} pages, les sauts en font "
                 f"{len(printed[name])}")
        for p, page in enumerate(pages):
            lines = [line.strip() for line in page.splitlines() if ROW_TEXT.search(line)]
            if not lines:
                fail(f"{name}: page {p + 1} imprimée sans ligne du bordereau")
            elif p + 1 < len(pages) and TITLE.match(lines[-1]):
                fail(f"{name}: page {p + 1} imprimée finit par le titre {lines[-1]}")


def export(cli, work, kind, signature, size):
    """The workbook's name and its breaks' pages (see check_workbook)."""
    name = f"{kind}{'-signe' if signature else ''}-{size}"
    project = os.path.join(work, "projet.json")
    with open(project, "w", encoding="utf-8") as out:
        json.dump(mixed_project(size, signature), out, ensure_ascii=False)
    workbook = os.path.join(work, name + ".xlsx")
    done = run([cli, "exporter", project, "-o", workbook, "--document", kind])
    if done.returncode != 0:
        fail(f"{name}: exporter exited {done.returncode}: {done.stderr.strip()}")
        return name, [], None
    return name, check_workbook(workbook, name), workbook


def foot_sizes(workbook, pages):
    """The sizes whose last row is near one of the pages' last rows."""
    sheet = openpyxl.load_workbook(workbook).active
    sizes = set(range(1, FIRST_PAGE_SIZES + 1))
    for rows in pages:
        places = [int(m) for r in rows for t in texts_of(sheet, r) for m in PLACE.findall(t)]
        if places:
            foot = max(places) + 1
            sizes.update(range(max(1, foot - AROUND), min(ROWS, foot + AROUND) + 1))
    return sorted(sizes)


def main():
    cli = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        printed = {}
        for kind, signature in KINDS:
            name, pages, workbook = export(cli, work, kind, signature, ROWS)
            if workbook is None:
                continue
            if len(pages) < 10:
                fail(f"{name}: {len(pages)} pages, trop peu pour éprouver les règles")
            sizes = foot_sizes(workbook, pages)
            if kind != "bpde":
                printed[name] = pages
            for size in sizes:
                name, pages, workbook = export(cli, work, kind, signature, size)
                if size in PRINTED_SIZES and kind != "bpde":
                    printed[name] = pages
                elif workbook is not None:
                    os.remove(workbook)
        if shutil.which("soffice") is None:
            print("SKIP: soffice absent, pages imprimées non vérifiées")
        else:
            check_printed(work, printed)
    for failure in failures:
        print("FAIL:", failure)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
