#!/usr/bin/python3
"""bordereau-cli remplir on the buyer's workbooks of the import corpus: each is imported,
priced and filled back, then read with openpyxl (the prices in their cells, every other cell,
formula and setting as it was, the stored results of the amounts and totals right and every
other one as it was) and opened by LibreOffice, recalculating and not (its amounts and totals
against `verifier`'s), once LibreOffice has shown that it obeys both settings; so are the
buyers' shapes of the corpus (cover sheet, codes without a heading, sub-lines, bidder's
quantities, two quantity columns, mentions, adjustments). Refusals leave no file behind.

usage: fill_test.py CLI CORPUS GROUP   (GROUP: roundtrip, shapes, refused, sources, buyer, ods-cell
                                       or usage)
"""
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile
from pathlib import Path

import openpyxl
from openpyxl.workbook.defined_name import DefinedName

HERE = Path(__file__).resolve().parent
MAKE_CORPUS = HERE.parent / "import" / "make_corpus.sh"
# Every corpus sheet lays its lines out as N°, Désignation, Unité, Quantité, P.U., Montant.
NUMERO, DESIGNATION, QUANTITE, PRIX, MONTANT = 0, 1, 3, 4, 5
# LibreOffice's CSV: comma, quote, UTF-8, English numbers as stored (not as shown), every sheet
# in its own file.
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false,false,false,-1"
# The same, formulas written as formulas.
FORMULA_CSV_FILTER = \
    "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false,true,false,-1"

failures = []


def fail(where, what):
    failures.append(f"{where}: {what}")


def run(*args):
    return subprocess.run([str(a) for a in args], stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=120)


# LibreOffice's setting for recomputing the formulas of a file it opens (.xlsx and .ods):
# 0 always, 1 never, in a profile of its own.
RECALC_SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry"
 xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode"
 oor:op="fuse"><value>{mode}</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode"
 oor:op="fuse"><value>{mode}</value></prop></item>
</oor:items>
"""


def soffice(folder, filter_name, outdir, *files, recalc=None):
    """Converts `files` with LibreOffice, recalculating them on opening always (recalc True),
    never (False) or as it does by default (None); False (after SKIP) when it is not
    installed."""
    program = shutil.which("soffice")
    if program is None:
        print("SKIP LibreOffice checks: soffice is not installed")
        return False
    profile = folder / {None: "lo-profile", True: "lo-always", False: "lo-never"}[recalc]
    if recalc is not None and not profile.exists():
        (profile / "user").mkdir(parents=True)
        (profile / "user" / "registrymodifications.xcu").write_text(
            RECALC_SETTINGS.format(mode=0 if recalc else 1), encoding="utf-8")
    subprocess.run([program, "--headless", "-env:UserInstallation=file://" + str(profile),
                    "--convert-to", filter_name, "--outdir", str(outdir)] +
                   [str(f) for f in files], check=True, capture_output=True, timeout=300)
    return True


# A cell whose stored result (5) is not what its formula gives (=1+1 gives 2): LibreOffice shows
# 5 only when it trusts the stored results. The .ods cell has a style: LibreOffice computes an
# unstyled formula cell of an .ods whatever its setting, to find the cell's number format.
STALE_XLSX = {
    "[Content_Types].xml":
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default '
        'Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/'
        'workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.'
        'sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application'
        '/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>',
    "_rels/.rels":
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
        'relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml":
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="'
        'http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet '
        'name="S" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels":
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
        'relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>',
    "xl/worksheets/sheet1.xml":
        '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
        '<row r="1"><c r="A1"><f>1+1</f><v>5</v></c></row></sheetData></worksheet>',
}
STALE_ODS = {
    "META-INF/manifest.xml":
        '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" '
        'manifest:version="1.3"><manifest:file-entry manifest:full-path="/" manifest:media-type='
        '"application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry manifest:full-'
        'path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>',
    "content.xml":
        '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
        ' xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"'
        ' xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:table="urn:oasis:'
        'names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:'
        'xmlns:text:1.0" office:version="1.3"><office:automatic-styles><style:style style:name='
        '"ce1" style:family="table-cell"/></office:automatic-styles><office:body><office:'
        'spreadsheet><table:table table:name="S"><table:table-row><table:table-cell table:style-'
        'name="ce1" table:formula="of:=1+1" office:value-type="float" office:value="5"><text:p>5'
        '</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet></office'
        ':body></office:document-content>',
}


def check_recalc_settings(work):
    """Whether LibreOffice, told never to recalculate, shows the stored results of an .xlsx and
    an .ods, and told always to, computes them: without it the checks "not recalculating" would
    prove nothing."""
    books = []
    for name, parts in (("stale-xlsx.xlsx", STALE_XLSX), ("stale-ods.ods", STALE_ODS)):
        books.append(work / "stale" / name)
        books[-1].parent.mkdir(exist_ok=True)
        with zipfile.ZipFile(books[-1], "w", zipfile.ZIP_DEFLATED) as z:
            if name.endswith(".ods"):
                z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet",
                           compress_type=zipfile.ZIP_STORED)
            for part, text in parts.items():
                z.writestr(part, text)
    for recalc, shown in ((False, "5"), (True, "2")):
        outdir = work / "stale" / ("always" if recalc else "never")
        if not soffice(work, CSV_FILTER, outdir, *books, recalc=recalc):
            return
        for book in books:
            cells = sheet_csv(outdir / (book.stem + "-S.csv"))
            if cells != [[shown]]:
                fail(f"{book.name} in LibreOffice {'' if recalc else 'not '}recalculating",
                     f"shows {cells}, expected {shown}: its recalculation setting is not obeyed")


def with_totals(path):
    """A buyer's bordereau whose amounts, lot totals, TVA and TTC are formulas, one amount a
    plain value and one empty, a merged lot title, a defined name, print settings and a second
    sheet that refers to the first."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "BPU"
    ws.append(["Objet : Groupe scolaire"])
    ws.append([])
    ws.append(["N°", "Désignation", "Unité", "Quantité", "Prix unitaire HT", "Montant HT"])
    ws.append(["LOT 1 - GROS ŒUVRE"])
    ws.merge_cells("A4:F4")
    ws.append(["1.01", "Béton armé", "m3", 12.5, None, "=D5*E5"])
    ws.append(["1.02", "Acier HA", "kg", 850, None, "=D6*E6"])
    ws.append(["1.03", "Coffrage", "m2", 40])
    ws.append([None, "Sous-total lot 1", None, None, None, "=SUM(F5:F7)"])
    ws.append(["LOT 2 - PEINTURE"])
    ws.append(["2.01", "Peinture vinylique", "m2", 3, None, 0])
    ws.append(["2.02", "Enduit", "m2", 7.5, None, "=D11*E11"])
    ws.append([None, "Sous-total lot 2", None, None, None, "=SUM(F10:F11)"])
    ws.append([])
    ws.append([None, "Total HT", None, None, None, "=F8+F12"])
    ws.append([None, "TVA 20 %", None, None, None, "=F14*0.2"])
    ws.append([None, "Total TTC", None, None, None, "=F14+F15"])
    ws["E5"].number_format = "#,##0.00"
    for r in (5, 6, 8, 11, 12, 14, 15, 16):
        ws.cell(r, MONTANT + 1).number_format = "#,##0.00"
    ws.print_title_rows = "3:3"
    ws.print_area = "A1:F16"
    ws.page_setup.orientation = "landscape"
    recap = wb.create_sheet("Récap")
    recap.append(["Total TTC", "=BPU!F16"])
    wb.defined_names.append(DefinedName("TotalTTC", attr_text="BPU!$F$16"))
    wb.save(path)


def long_offer(path):
    """A 60-line bordereau whose amounts, sub-totals (SUBTOTAL), TVA and TTC are formulas: in
    its LibreOffice .ods copy, LibreOffice trusts the stored results rather than recompute."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "BPU"
    ws.append(["Objet : Voirie"])
    ws.append([])
    ws.append(["N°", "Désignation", "Unité", "Quantité", "Prix unitaire HT", "Montant HT"])
    first = ws.max_row + 1
    for k in range(60):
        r = ws.max_row + 1
        ws.append([f"{k // 10 + 1}.{k % 10 + 1:02}", f"Ouvrage {k + 1}", "m2", 1.5 + k, None,
                   f"=D{r}*E{r}"])
    last = ws.max_row
    ws.append([None, "Total HT", None, None, None, f"=SUBTOTAL(9,F{first}:F{last})"])
    ws.append([None, "TVA 20 %", None, None, None, f"=F{last + 1}*20%"])
    ws.append([None, "Total TTC", None, None, None, f"=F{last + 1}+F{last + 2}"])
    # Amounts with a number format, as buyers give them: in the .ods copy their cells have a
    # style, and LibreOffice not recalculating shows what they store.
    for r in range(first, last + 4):
        ws.cell(r, MONTANT + 1).number_format = "#,##0.00"
    recap = wb.create_sheet("Récap")
    recap.append(["Total TTC", f"=BPU!F{last + 3}"])
    wb.save(path)
    return f"F{last + 3}"


def ods_stored(path, sheet_name):
    """The stored value of each cell of a sheet of an .ods, as a reader that does not compute
    shows it: {(row, column): number or text}, both from 0."""
    ns = {"table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
          "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0"}
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("content.xml"))
    cells = {}
    for table in root.iter(f"{{{ns['table']}}}table"):
        if table.get(f"{{{ns['table']}}}name") != sheet_name:
            continue
        r = 0
        for row in table.iter(f"{{{ns['table']}}}table-row"):
            c = 0
            for cell in row:
                across = int(cell.get(f"{{{ns['table']}}}number-columns-repeated", "1"))
                value = cell.get(f"{{{ns['office']}}}value")
                if value is not None:
                    cells[(r, c)] = float(value)
                c += across
            r += int(row.get(f"{{{ns['table']}}}number-rows-repeated", "1"))
    return cells


def corpus(folder, work):
    """The buyer's files: the import corpus's workbooks, and the totals workbook (made in
    `work`) with its LibreOffice .ods copy. Each as (file, cell of its total TTC or None)."""
    files = [(folder / name, None) for name in
             ("openpyxl.xlsx", "xlsxwriter.xlsx", "xlsxwriter-inline.xlsx", "exporter.xlsx",
              "libre.xlsx", "libre.ods") if (folder / name).exists()]
    with_totals(work / "totals.xlsx")
    files.append((work / "totals.xlsx", "F16"))
    long_total = long_offer(work / "long.xlsx")
    files.append((work / "long.xlsx", long_total))
    if soffice(work, "ods", work, work / "totals.xlsx", work / "long.xlsx"):
        files.append((work / "totals.ods", "F16"))
        files.append((work / "long.ods", long_total))
    return files


def priced_project(cli, buyer, project):
    """Imports `buyer` into `project` and gives each price row a price, but those whose buyer
    wrote a mention ("PM") instead; returns the rows priced."""
    imported = run(cli, "importer", buyer, "-o", project)
    if imported.returncode != 0:
        fail(buyer.name, f"import: {imported.stderr}")
        return None
    data = json.loads(project.read_text(encoding="utf-8"))
    priced = [row for row in data["rows"] if "section" not in row and "mention" not in row]
    for k, row in enumerate(priced):
        row["prix_unit"] = round(10 + 7.35 * (k + 1), 2)
    project.write_text(json.dumps(data, ensure_ascii=False, indent=2), encoding="utf-8")
    return priced


def text(value):
    return "" if value is None else str(value).strip()


def line_rows(sheet_rows, priced):
    """The sheet's row (from 0) of each priced row, found by its number and designation."""
    found = []
    for row in priced:
        for i, cells in enumerate(sheet_rows):
            cells = list(cells) + [None] * 6
            if text(cells[NUMERO]) == row.get("numero", "") and \
                    text(cells[DESIGNATION]).replace("\r", "") == row["designation"]:
                found.append(i)
                break
        else:
            found.append(None)
    return found


def totals(cli, project):
    lines = run(cli, "verifier", project).stdout.splitlines()
    return {line.split(":")[0].strip(): float(line.split(":")[1].split()[0].replace(",", ""))
            for line in lines if ":" in line}


def check_openpyxl(where, buyer, filled, priced, total_cell, sums):
    """The filled copy against the buyer's file, cell by cell, with openpyxl."""
    before = openpyxl.load_workbook(buyer)
    stored_before = openpyxl.load_workbook(buyer, data_only=True)
    # The cells the file holds: a written cell may be new, and then takes its column's style.
    existing = {name: set(before[name]._cells) for name in before.sheetnames}
    after = openpyxl.load_workbook(filled)
    results = openpyxl.load_workbook(filled, data_only=True)
    if before.sheetnames != after.sheetnames:
        fail(where, f"sheets {after.sheetnames}, expected {before.sheetnames}")
        return
    if not after.calculation.fullCalcOnLoad:
        fail(where, "fullCalcOnLoad is not set")
    if [(d.name, d.attr_text, d.localSheetId) for d in before.defined_names.definedName] != \
            [(d.name, d.attr_text, d.localSheetId) for d in after.defined_names.definedName]:
        fail(where, "defined names changed")
    sheet = after[[name for name in before.sheetnames
                   if not before[name].sheet_state == "hidden"][0]]
    rows = line_rows(list(before[sheet.title].iter_rows(values_only=True)), priced)
    expected = {}
    for row, r in zip(priced, rows):
        if r is None:
            fail(where, f"line {row.get('numero')} {row['designation']!r} not in the sheet")
            continue
        expected[(r + 1, PRIX + 1)] = row["prix_unit"]
        amount = before[sheet.title].cell(r + 1, MONTANT + 1).value
        if not (isinstance(amount, str) and amount.startswith("=")):
            expected[(r + 1, MONTANT + 1)] = row.get("quantite", 0) * row["prix_unit"]
    values = [list(line) + [None] * 6 for line in
              before[sheet.title].iter_rows(values_only=True)]
    amounts = {r + 1: row.get("quantite", 0) * row["prix_unit"]
               for row, r in zip(priced, rows) if r is not None}
    expected.update(total_cells(values, amounts, sums))
    for name in before.sheetnames:
        old, new = before[name], after[name]
        if (old.sheet_state, old.merged_cells.ranges, old.print_area, old.print_title_rows,
                old.page_setup.orientation) != \
                (new.sheet_state, new.merged_cells.ranges, new.print_area,
                 new.print_title_rows, new.page_setup.orientation):
            fail(f"{where} {name}", "sheet state, merged cells or print settings changed")
        for r in range(1, max(old.max_row, new.max_row) + 1):
            for c in range(1, max(old.max_column, new.max_column) + 1):
                existed = (r, c) in existing[name]
                was, now = old.cell(r, c), new.cell(r, c)
                want = expected.get((r, c), was.value) if name == sheet.title else was.value
                same = abs(now.value - want) < 1e-9 if isinstance(want, float) and \
                    isinstance(now.value, (int, float)) else now.value == want
                if not same:
                    fail(f"{where} {name}!{now.coordinate}", f"{now.value!r}, expected {want!r}")
                # The style parts are kept as they were, so their indexes must be too.
                if existed and (was.has_style and was.style_id) != \
                        (now.has_style and now.style_id):
                    fail(f"{where} {name}!{now.coordinate}", "style changed")
                # A formula away from the amounts and totals keeps its stored result.
                if isinstance(now.value, str) and now.value.startswith("=") and \
                        name == sheet.title and c != MONTANT + 1 and \
                        results[name].cell(r, c).value != stored_before[name].cell(r, c).value:
                    fail(f"{where} {name}!{now.coordinate}",
                         f"stored result {results[name].cell(r, c).value!r}, expected "
                         f"{stored_before[name].cell(r, c).value!r}")
    # A reader that does not compute shows each amount and the total TTC right.
    stored = results[sheet.title]
    for row, r in zip(priced, rows):
        amount = stored.cell(r + 1, MONTANT + 1).value if r is not None else None
        wanted = row.get("quantite", 0) * row["prix_unit"]
        if not isinstance(amount, (int, float)) or abs(amount - wanted) > 1e-6:
            fail(where, f"stored amount {amount!r} on row {r}, expected {wanted}")
    if total_cell:
        ttc = stored[total_cell].value
        if not isinstance(ttc, (int, float)) or abs(ttc - sums["Total TTC"]) > 0.006:
            fail(where, f"stored total TTC {ttc!r}, verifier says {sums['Total TTC']}")


def total_cells(values, amounts, sums):
    """The buyer's totals written as plain numbers, and the project's figures the fill writes
    there: {(row, column) from 1: number}. A sub-total adds the line amounts (`amounts`, by
    row) since the previous total, or since its lot's title when there are none (a lot's
    after its chapters'); a summary line named as a lot, that lot's; the total HT, the TVA and
    the TTC are `verifier`'s (`sums`)."""
    def between(first, last):
        found = [v for r, v in amounts.items() if first < r < last]
        return sum(found) if found else None
    expected, lots, last_total = {}, [], 0
    for r, line in enumerate(values, start=1):
        texts = [str(c).strip() for c in line if isinstance(c, str) and str(c).strip()]
        label = str(line[DESIGNATION]).strip() if line[DESIGNATION] else \
            (texts[0] if texts else "")
        amount = line[MONTANT]
        if label.upper().startswith("LOT ") and amount is None:
            lots.append((label, r))
        if r in amounts or not label or not isinstance(amount, (int, float)) or \
                isinstance(amount, bool) or r < min(amounts, default=0):
            continue
        folded = label.lower()
        since, last_total = between(last_total, r), r
        key = total_key(label, sums)
        if key:
            expected[(r, MONTANT + 1)] = sums[key]
        elif "sous-total" in folded or "total lot" in folded:
            figure = since if since is not None else \
                (between(lots[-1][1], r) if lots else None)
            if figure is not None:
                expected[(r, MONTANT + 1)] = figure
        else:
            for k, (title, start) in enumerate(lots):
                end = lots[k + 1][1] if k + 1 < len(lots) else r
                if title == label and between(start, end) is not None:
                    expected[(r, MONTANT + 1)] = between(start, end)
    return expected


def sheet_csv(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.reader(f))


def check_recalculated(where, csv_rows, priced, total_cell, sums):
    """LibreOffice's recalculated sheet: each line's price and amount, and the total."""
    def number(cell):
        try:
            return float(cell)
        except ValueError:
            return None
    amounts = 0.0
    for row, r in zip(priced, line_rows(csv_rows, priced)):
        if r is None:
            fail(where, f"line {row.get('numero')} not in LibreOffice's sheet")
            continue
        cells = csv_rows[r] + [""] * 6
        price, amount = number(cells[PRIX]), number(cells[MONTANT])
        wanted = row.get("quantite", 0) * row["prix_unit"]
        if price != row["prix_unit"] or amount is None or abs(amount - wanted) > 1e-6:
            fail(where, f"row {r + 1}: price {cells[PRIX]!r} amount {cells[MONTANT]!r}, "
                        f"expected {row['prix_unit']} and {wanted}")
        amounts += amount or 0.0
    if abs(amounts - sums["Total HT"]) > 0.006:
        fail(where, f"amounts add up to {amounts}, verifier says HT {sums['Total HT']}")
    if total_cell:
        column, row = ord(total_cell[0]) - ord("A"), int(total_cell[1:]) - 1
        ttc = number(csv_rows[row][column])
        if ttc is None or abs(ttc - sums["Total TTC"]) > 0.006:
            fail(where, f"total TTC {csv_rows[row][column]!r}, verifier says {sums['Total TTC']}")


def check_roundtrip(cli, folder, work):
    files = corpus(folder, work)
    filled = {}
    for buyer, total_cell in files:
        where = buyer.name
        project = work / (buyer.stem + "-" + buyer.suffix[1:] + ".json")
        priced = priced_project(cli, buyer, project)
        if priced is None:
            continue
        output = work / "filled" / (buyer.stem + "_offre" + buyer.suffix)
        output.parent.mkdir(exist_ok=True)
        result = run(cli, "remplir", buyer, project, "-o", output)
        if result.returncode != 0 or result.stderr or "Fichier rempli écrit" not in result.stdout:
            fail(where, f"exit {result.returncode}: {result.stderr}{result.stdout}")
            continue
        filled[buyer] = (output, priced, total_cell, totals(cli, project))
        if buyer.suffix == ".xlsx":
            check_openpyxl(where, buyer, output, priced, total_cell, filled[buyer][3])
        elif total_cell:
            # What a reader that does not compute shows: the stored total TTC.
            column, row = ord(total_cell[0]) - ord("A"), int(total_cell[1:]) - 1
            ttc = ods_stored(output, "BPU").get((row, column))
            if ttc is None or abs(ttc - filled[buyer][3]["Total TTC"]) > 0.006:
                fail(where, f"stored total TTC {ttc!r}, verifier says "
                            f"{filled[buyer][3]['Total TTC']}")
        # Parts that hold no cell to write are copied as they were stored.
        with zipfile.ZipFile(buyer) as old, zipfile.ZipFile(output) as new:
            if old.namelist() != new.namelist():
                fail(where, f"parts {new.namelist()}, expected {old.namelist()}")
            for name in old.namelist():
                if name.startswith("xl/styles") or name in ("xl/sharedStrings.xml", "styles.xml",
                                                            "meta.xml", "mimetype"):
                    if old.getinfo(name).CRC != new.getinfo(name).CRC:
                        fail(where, f"part {name} changed")
    if filled:
        check_recalc_settings(work)
    for recalc in (True, False):
        csv_dir = work / ("csv-always" if recalc else "csv-never")
        if not filled or not soffice(work, CSV_FILTER, csv_dir,
                                     *[o for o, _, _, _ in filled.values()], recalc=recalc):
            return
        opened = "recalculating" if recalc else "not recalculating"
        for buyer, (output, priced, total_cell, sums) in filled.items():
            sheets = sorted(csv_dir.glob(output.stem + "-*.csv"))
            chosen = [s for s in sheets if s.stem[len(output.stem) + 1:] in
                      ("BPU", "Bordereau", "libre", "Bordereau des Prix")]
            if len(chosen) != 1:
                fail(buyer.name, f"LibreOffice's sheets: {[s.name for s in sheets]}")
                continue
            check_recalculated(f"{buyer.name} in LibreOffice {opened}", sheet_csv(chosen[0]),
                               priced, total_cell, sums)
            recap = csv_dir / (output.stem + "-Récap.csv")
            if total_cell and abs(float(sheet_csv(recap)[0][1]) - sums["Total TTC"]) > 0.006:
                fail(f"{buyer.name} {opened}", f"the other sheet's total is "
                                               f"{sheet_csv(recap)[0][1]}")
    # An .ods has no openpyxl: its cells are compared as LibreOffice writes them, formulas as
    # formulas, the written cells aside.
    books = [b for b in filled if b.suffix == ".ods"]
    pair = work / "ods-compare"
    if not books:
        return
    soffice(work, FORMULA_CSV_FILTER, pair / "before", *books)
    soffice(work, FORMULA_CSV_FILTER, pair / "after", *[filled[b][0] for b in books])
    for buyer in books:
        output, priced, _, _ = filled[buyer]
        for before in sorted((pair / "before").glob(buyer.stem + "-*.csv")):
            after = pair / "after" / (output.stem + before.name[len(buyer.stem):])
            old, new = sheet_csv(before), sheet_csv(after)
            written = {(r, c) for r in line_rows(old, priced) if r is not None
                       for c in (PRIX, MONTANT)}
            for r in range(max(len(old), len(new))):
                a = old[r] if r < len(old) else []
                b = new[r] if r < len(new) else []
                for c in range(max(len(a), len(b))):
                    x = a[c] if c < len(a) else ""
                    y = b[c] if c < len(b) else ""
                    if x != y and (r, c) not in written:
                        fail(f"{buyer.name} {before.stem}", f"row {r + 1} column {c + 1}: "
                                                           f"{y!r}, expected {x!r}")


def check_refused(cli, folder, work):
    buyer = folder / "openpyxl.xlsx"
    project = work / "p.json"
    if priced_project(cli, buyer, project) is None:
        return
    original = json.loads(project.read_text(encoding="utf-8"))

    def changed(change):
        data = json.loads(json.dumps(original))
        change(data["rows"])
        return data

    def row(rows, numero):
        return next(r for r in rows if r.get("numero") == numero)

    cases = [
        ("a changed quantity",
         lambda rows: row(rows, "1.1.02").update(quantite=1300),
         "La ligne 4 du projet (n° 1.1.02 « Remblai ») ne correspond plus à la ligne 9 de la "
         "feuille « BPU » du fichier « " + str(buyer) + " » : la quantité y est 1234,5, 1300 "
         "dans le projet. Rien n'a été écrit.", []),
        ("a changed unit", lambda rows: row(rows, "2.1.01").update(unite="m3"),
         "l'unité y est « m2 », « m3 » dans le projet", []),
        ("a changed designation", lambda rows: row(rows, "1.1.01").update(designation="Fouilles"),
         "(n° 1.1.01 « Fouilles ») ne correspond plus à la ligne 8 de la feuille « BPU » du "
         "fichier « " + str(buyer) + " » : la désignation y est « Fouilles en rigole ».", []),
        ("a missing line",
         lambda rows: rows.append({"numero": "3.1.01", "designation": "Clôture", "unite": "ml",
                                   "quantite": 10, "prix_unit": 5}),
         "La ligne 7 du projet (n° 3.1.01 « Clôture ») n'est pas dans la feuille « BPU » du "
         "fichier « " + str(buyer) + " ». Rien n'a été écrit.", []),
        ("a unit price column of formulas", lambda rows: None,
         "La cellule de prix unitaire F8 (ligne 8 (n° 1.1.01 « Fouilles en rigole »)) contient "
         "une formule, qui serait perdue", ["--colonnes", "prix_unit=F"]),
    ]
    output = work / "offre.xlsx"
    for name, change, words, options in cases:
        case = work / "case.json"
        case.write_text(json.dumps(changed(change), ensure_ascii=False), encoding="utf-8")
        output.write_bytes(b"previous offer")
        result = run(cli, "remplir", buyer, case, "-o", output, *options)
        if result.returncode != 1 or words not in result.stderr or result.stdout:
            fail(name, f"exit {result.returncode}, out {result.stdout!r}, err {result.stderr!r}")
        if output.read_bytes() != b"previous offer":
            fail(name, "the output was written")
    for name, buyer_file, target, words in [
            ("the buyer's own file", buyer, buyer, "serait le fichier de l'acheteur lui-même"),
            ("another kind of output", buyer, work / "offre.ods",
             "doit garder l'extension « .xlsx » du fichier de l'acheteur"),
            ("a CSV file", folder / "bom.csv", work / "offre.csv",
             "seuls les fichiers .xlsx et .ods peuvent être remplis"),
            ("an old binary workbook", folder / "old.xls", work / "offre.xls",
             "enregistrez-le en .xlsx ou .ods")]:
        before = buyer_file.read_bytes()
        result = run(cli, "remplir", buyer_file, project, "-o", target)
        if result.returncode != 1 or words not in result.stderr:
            fail(name, f"exit {result.returncode}, err {result.stderr!r}")
        if buyer_file.read_bytes() != before or (target != buyer_file and target.exists()):
            fail(name, "a file was written")


def sub_lines(path):
    """Articles that repeat the same sub-lines ("marque :"), priced each; one line whose
    quantity the buyer left for the bidder; one "PM" price; amounts and a total as formulas."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "BPU"
    ws.append(["N°", "Désignation", "Unité", "Quantité", "Prix unitaire HT", "Montant HT"])
    for article in (1, 2):
        ws.append([f"{article}", f"Climatiseur {article}"])
        for sub in ("marque :", "puissance :"):
            r = ws.max_row + 1
            ws.append([None, sub, "u", 2, None, f"=D{r}*E{r}"])
    r = ws.max_row + 1
    ws.append(["3", "Gaines", "ml", None, None, f"=D{r}*E{r}"])
    ws.append(["4", "Essais", "ft", 1, "PM", "PM"])
    ws.append([None, "Total HT", None, None, None, f"=SUM(F2:F{ws.max_row})"])
    wb.save(path)


def check_sources(cli, folder, work):
    """Rows that remember their sheet row fill that row, however alike the lines; the bidder's
    quantity is written; a mention is left as it is; a price line missing from the project is
    refused."""
    buyer = work / "sous-lignes.xlsx"
    sub_lines(buyer)
    project = work / "p.json"
    if run(cli, "importer", buyer, "-o", project).returncode != 0:
        fail("sub-lines", "import refused")
        return
    data = json.loads(project.read_text(encoding="utf-8"))
    sheet = openpyxl.load_workbook(buyer)["BPU"]
    rows = [r for r in data["rows"] if "section" not in r]
    # The sheet row of each price line, in order: what the import records.
    sheet_rows = [r for r in range(2, sheet.max_row + 1)
                  if sheet.cell(r, 3).value and sheet.cell(r, 2).value != "Total HT"]
    if len(rows) != len(sheet_rows):
        fail("sub-lines", f"{len(rows)} rows imported for {len(sheet_rows)} lines")
        return
    for k, (row, r) in enumerate(zip(rows, sheet_rows)):
        row["ligne_source"] = r
        row["prix_unit"] = 10 * (k + 1)
    # The two articles' "marque :" lines are told apart by their sheet rows alone: swapped,
    # each row's price goes to the other line.
    first, second = [row for row in rows if row["designation"] == "marque :"]
    first["ligne_source"], second["ligne_source"] = second["ligne_source"], first["ligne_source"]
    gaines = next(row for row in rows if row["designation"] == "Gaines")
    gaines.update(quantite=7, quantite_soumissionnaire=True)
    essais = next(row for row in rows if row["designation"] == "Essais")
    essais.pop("prix_unit")
    essais["mention"] = "PM"
    data.setdefault("source", {"fichier": buyer.name, "feuille": "BPU"})
    project.write_text(json.dumps(data, ensure_ascii=False), encoding="utf-8")
    output = work / "offre.xlsx"
    result = run(cli, "remplir", buyer, project, "-o", output)
    if result.returncode != 0:
        fail("sub-lines", f"exit {result.returncode}: {result.stderr}")
        return
    formulas, stored = openpyxl.load_workbook(output)["BPU"], \
        openpyxl.load_workbook(output, data_only=True)["BPU"]
    total = 0.0
    for row in rows:
        r = row["ligne_source"]
        price = formulas.cell(r, 5).value
        wanted = "PM" if row is essais else row["prix_unit"]
        if price != wanted:
            fail(f"sub-lines row {r}", f"price {price!r}, expected {wanted!r}")
        if row is not essais:
            total += row["quantite"] * row["prix_unit"]
            if abs((stored.cell(r, 6).value or 0) - row["quantite"] * row["prix_unit"]) > 1e-9:
                fail(f"sub-lines row {r}", f"stored amount {stored.cell(r, 6).value!r}")
    if formulas.cell(gaines["ligne_source"], 4).value != 7:
        fail("sub-lines", "the bidder's quantity was not written")
    if stored.cell(sheet.max_row, 6).value is None or \
            abs(stored.cell(sheet.max_row, 6).value - total) > 1e-9:
        fail("sub-lines", f"stored total {stored.cell(sheet.max_row, 6).value!r}, expected {total}")

    # A price line left out of the project: refused.
    data["rows"].remove(rows[1])
    project.write_text(json.dumps(data, ensure_ascii=False), encoding="utf-8")
    output.unlink()
    result = run(cli, "remplir", buyer, project, "-o", output)
    if result.returncode != 1 or "est une ligne de prix absente du projet" not in result.stderr \
            or output.exists():
        fail("a line missing from the project", f"exit {result.returncode}: {result.stderr}")


def buyer_totals(path, total_ht, tva, prorata=False, arrete=False):
    """A DPGF of two lots with their sub-totals, whose TOTAL H.T. and TVA are `total_ht` and
    `tva` (formulas of the buyer's, right or wrong), and a TTC of HT × 1.2; with `prorata`, a
    "Prorata 1,5 %" line between the HT and the TVA, which the TVA and the TTC then count."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "DPGF"
    ws.append(["N°", "Désignation", "Unité", "Quantité", "Prix unitaire", "Montant HT"])
    ws.append(["1", "LOT 1"])
    ws.append(["1.1", "Béton", "m3", 10, None, "=D3*E3"])
    ws.append(["1.2", "Acier", "kg", 100, None, "=D4*E4"])
    ws.append([None, "Sous-total lot 1", None, None, None, "=SUM(F3:F4)"])
    ws.append(["2", "LOT 2"])
    ws.append(["2.1", "Peinture", "m2", 50, None, "=D7*E7"])
    ws.append([None, "Sous-total lot 2", None, None, None, "=SUM(F7:F7)"])
    ws.append([None, "TOTAL H.T.", None, None, None, total_ht])
    if prorata:
        ws.append([None, "Prorata 1,5 %", None, None, None, "=F9*1.5%"])
        ws.append([None, "TVA à 20,00 %", None, None, None, tva])
        ws.append([None, "TOTAL T.T.C.", None, None, None, "=F9+F10+F11"])
    else:
        ws.append([None, "TVA à 20,00 %", None, None, None, tva])
        ws.append([None, "TOTAL T.T.C.", None, None, None, "=F9*1.2"])
    if arrete:
        ws.append([])
        ws.append(["Arrêté le présent bordereau à la somme de :", None, "………………"])
    wb.save(path)


ODS_CONTENT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.3"><office:body>
<office:spreadsheet><table:content-validations><table:content-validation table:name="val1"
 table:condition="of:cell-content-is-decimal-number()"/></table:content-validations>
<table:table table:name="BPU"><table:table-row>
<table:table-cell office:value-type="string"><text:p>N°</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>Désignation</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>Unité</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>Quantité</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>Prix unitaire</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>Montant</text:p></table:table-cell>
</table:table-row><table:table-row>
<table:table-cell office:value-type="string"><text:p>1.1</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>Béton</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>m3</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="4"><text:p>4</text:p></table:table-cell>
<table:table-cell table:style-name="Default" table:content-validation-name="val1"><office:annotation>
<dc:creator>Acheteur</dc:creator><text:p>Prix ferme et non révisable</text:p></office:annotation>
</table:table-cell>
<table:table-cell table:formula="of:=[.D2]*[.E2]" office:value-type="float" office:value="0">
<text:p>0</text:p></table:table-cell></table:table-row><table:table-row>
<table:table-cell table:number-columns-repeated="4"/>
<table:table-cell office:value-type="string"><text:p>Total HT</text:p></table:table-cell>
<table:table-cell table:formula="of:=SUM([.F2:.F2])" office:value-type="float" office:value="0">
<text:p>0</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet>
</office:body></office:document-content>"""


def check_ods_cell(cli, folder, work):
    """The price cell of an .ods keeps its comment, validation and style; the amount and the
    total store their new results."""
    buyer = work / "commentaire.ods"
    with zipfile.ZipFile(buyer, "w") as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet",
                   compress_type=zipfile.ZIP_STORED)
        z.writestr("META-INF/manifest.xml", '<?xml version="1.0" encoding="UTF-8"?><manifest:'
                   'manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"'
                   ' manifest:version="1.3"><manifest:file-entry manifest:full-path="/" manifest'
                   ':media-type="application/vnd.oasis.opendocument.spreadsheet"/><manifest:'
                   'file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
                   '</manifest:manifest>')
        z.writestr("content.xml", ODS_CONTENT)
    project, output = work / "commentaire.json", work / "commentaire_offre.ods"
    if run(cli, "importer", buyer, "-o", project).returncode != 0:
        fail("ods comment", "import refused")
        return
    data = json.loads(project.read_text(encoding="utf-8"))
    next(r for r in data["rows"] if "section" not in r)["prix_unit"] = 12.5
    project.write_text(json.dumps(data, ensure_ascii=False), encoding="utf-8")
    result = run(cli, "remplir", buyer, project, "-o", output)
    if result.returncode != 0:
        fail("ods comment", f"exit {result.returncode}: {result.stderr}")
        return
    with zipfile.ZipFile(output) as z:
        content = z.read("content.xml").decode("utf-8")
    price = content[content.index("Prix ferme") - 400:content.index("Prix ferme") + 200]
    for words in ('table:content-validation-name="val1"', 'table:style-name="Default"',
                  "Prix ferme et non révisable", 'office:value="12.5"'):
        if words not in price:
            fail("ods comment", f"{words!r} not in the price cell: {price!r}")
    if ods_stored(output, "BPU").get((1, 5)) != 50 or ods_stored(output, "BPU").get((2, 5)) != 50:
        fail("ods comment", f"stored amount and total {ods_stored(output, 'BPU')}")


def check_buyer(cli, folder, work):
    """controler names each fault of the buyer's own totals by its cell, and the "Arrêté … à
    la somme de" left for the bidder to write, the buyer's file found beside the project or
    given with --acheteur; a right file has none. An imported project whose client, date and
    bidder are blank is told so."""
    # French amounts group their thousands with a no-break space.
    cases = [("faux.xlsx", "=F5", "=F9*0.02",
              ["F9 « TOTAL H.T. » donne 1\u00a0200,00, les lignes font 1\u00a0800,00 (écart "
               "600,00, le sous-total F8 n'y est pas).",
               "F10 « TVA à 20,00 % » donne 24,00, au taux du projet (20 %) F9 donne 240,00.",
               "son total HT F9 donne 1\u00a0200,00, celui du projet 1\u00a0800,00",
               "sa TVA F10 donne 24,00, celle du projet 360,00",
               "son total TTC F11 donne 1\u00a0440,00, celui du projet 2\u00a0160,00"]),
             ("juste.xlsx", "=F5+F8", "=F9*20%", []),
             ("prorata.xlsx", "=F5+F8", "=(F9+F10)*20%", []),
             ("arrete.xlsx", "=F5+F8", "=F9*20%",
              ["A13 « Arrêté le présent bordereau à la somme de : » attend la somme en lettres, "
               "que le remplissage n'écrit pas."])]
    header = ["En-tête : « Client » est vide.", "En-tête : « Date » est vide.",
              "En-tête : « Soumissionnaire » est vide."]
    for name, total_ht, tva, expected in cases:
        buyer = work / name
        buyer_totals(buyer, total_ht, tva, prorata=name == "prorata.xlsx",
                     arrete=name == "arrete.xlsx")
        project = work / (buyer.stem + ".json")
        if run(cli, "importer", buyer, "-o", project).returncode != 0:
            fail(name, "import refused")
            continue
        data = json.loads(project.read_text(encoding="utf-8"))
        for k, row in enumerate(r for r in data["rows"] if "section" not in r):
            row["prix_unit"] = 10 + k
        # The arrêté's project keeps the import's blank heading.
        blank = name == "arrete.xlsx"
        if not blank:
            data.update(client_name="Commune", date="18/12/2026", soumissionnaire="Atlas BTP")
        project.write_text(json.dumps(data, ensure_ascii=False), encoding="utf-8")
        for args in ([project], [project, "--acheteur", buyer]):
            result = run(cli, "controler", *args)
            lines = result.stdout.splitlines()
            found = [line for line in lines if line.startswith("Fichier de l'acheteur : ")]
            for words in expected:
                if not any(words in line for line in found):
                    fail(f"{name} {args[1:]}", f"no finding {words!r} in {lines}")
            if [line for line in lines if line.startswith("En-tête")] != (header if blank else []):
                fail(f"{name} {args[1:]}", f"heading findings {lines}")
            if len(found) != len(expected) or result.returncode != (1 if expected else 0) or \
                    (not expected and lines != ["Aucune anomalie."]):
                fail(f"{name} {args[1:]}", f"exit {result.returncode}: {lines} {result.stderr}")


# The buyers' shapes of the import corpus: a cover sheet first, codes in a column without a
# heading, sub-lines, bidder's quantities, mentions and adjustments (dpgf), two quantity columns
# and rounded amounts (two-quantities), a prorata and a discount by formulas (prorata-formulas),
# as openpyxl, then LibreOffice, wrote them.
SHAPES = ["dpgf.xlsx", "dpgf.ods", "dpgf-libre.xlsx", "two-quantities.xlsx",
          "two-quantities.ods", "prorata-formulas.xlsx"]


def check_shapes(cli, folder, work):
    """Each shape imported, priced (the bidder's quantities given) and filled back: LibreOffice,
    recalculating and not, shows each line's price and amount, and amounts that add up to the
    total HT `verifier` prints."""
    filled = []
    for name in SHAPES:
        buyer = folder / name
        if not buyer.exists():
            continue
        project = work / (buyer.stem + "-" + buyer.suffix[1:] + ".json")
        imported = run(cli, "importer", buyer, "-o", project)
        found = [line for line in imported.stdout.splitlines()
                 if line.startswith(("Feuille « ", "Colonnes : "))]
        if imported.returncode != 0 or len(found) != 2:
            fail(name, f"import: {imported.stderr}{imported.stdout}")
            continue
        sheet = found[0].split("« ")[1].split(" »")[0]
        columns = dict(part.split("=") for part in found[1][len("Colonnes : "):-1].split(", "))
        data = json.loads(project.read_text(encoding="utf-8"))
        priced = []
        for row in data["rows"]:
            if "section" in row or "mention" in row:
                continue
            # The bidder's quantities, those the buyer left empty or formatted as a date.
            if row.get("quantite_soumissionnaire"):
                row["quantite"] = 3 + len(priced)
            # A quantity of a formula this program cannot compute, which the import listed, is
            # the buyer's: no price either.
            if "quantite" in row:
                row["prix_unit"] = round(10 + 7.35 * (len(priced) + 1), 2)
                priced.append(row)
        project.write_text(json.dumps(data, ensure_ascii=False), encoding="utf-8")
        output = work / "filled" / (buyer.stem + "-" + buyer.suffix[1:] + "_offre" + buyer.suffix)
        output.parent.mkdir(exist_ok=True)
        result = run(cli, "remplir", buyer, project, "-o", output)
        if result.returncode != 0:
            fail(name, f"fill: exit {result.returncode}: {result.stderr}")
            continue
        filled.append((name, output, sheet, columns, priced, data.get("arrondi_centime", False),
                       totals(cli, project)))
    for recalc in (True, False):
        csv_dir = work / ("csv-always" if recalc else "csv-never")
        if not filled or not soffice(work, CSV_FILTER, csv_dir, *[f[1] for f in filled],
                                     recalc=recalc):
            return
        opened = "recalculating" if recalc else "not recalculating"
        for name, output, sheet, columns, priced, centimes, sums in filled:
            where = f"{name} in LibreOffice {opened}"
            cells = sheet_csv(csv_dir / f"{output.stem}-{sheet}.csv")
            price_at = ord(columns["prix_unit"]) - ord("A")
            amount_at = ord(columns["montant"]) - ord("A")
            amounts = 0.0
            for row in priced:
                line = cells[row["ligne_source"] - 1] + [""] * (amount_at + 1)
                wanted = row["quantite"] * row["prix_unit"]
                wanted = round(wanted + 1e-9, 2) if centimes else wanted
                try:
                    price, amount = float(line[price_at]), float(line[amount_at])
                except ValueError:
                    price, amount = None, None
                if price != row["prix_unit"] or amount is None or abs(amount - wanted) > 1e-6:
                    fail(where, f"row {row['ligne_source']}: price {line[price_at]!r} amount "
                                f"{line[amount_at]!r}, expected {row['prix_unit']} and {wanted}")
                amounts += amount or 0.0
            if abs(amounts - sums["Total HT"]) > 0.006:
                fail(where, f"amounts add up to {amounts}, verifier says HT {sums['Total HT']}")
            # The buyer's totals, whether formulas or plain numbers the fill wrote, each as
            # verifier prints it.
            label_at = ord(columns["designation"]) - ord("A")
            shown = {}
            for line in cells:
                key = total_key(line[label_at] if label_at < len(line) else "", sums)
                if key and amount_at < len(line):
                    shown[key] = line[amount_at]
            for key, text in shown.items():
                try:
                    wrong = abs(float(text) - sums[key]) > 0.006
                except ValueError:
                    wrong = True
                if wrong:
                    fail(where, f"{key} shows {text!r}, verifier says {sums[key]}")
            if "Total HT" in sums and len(sums) > 3 and "Total TTC" not in shown:
                fail(where, f"no total TTC found among {sorted(shown)}")


def total_key(label, sums):
    """The line of verifier's output that a total line of the buyer's sheet labelled `label`
    stands for: an adjustment by its label, the total HT, the TVA or the TTC."""
    label = label.strip()
    folded = label.lower()
    if label in sums:
        return label
    if "ttc" in folded or "t.t.c" in folded:
        return "Total TTC"
    if folded.startswith("tva"):
        return "TVA"
    if folded.startswith("total") and ("ht" in folded.split() or "h.t." in folded):
        return "Total HT"
    return None


def check_usage(cli, folder, work):
    buyer, project = folder / "openpyxl.xlsx", work / "p.json"
    project.write_text('{"rows": []}', encoding="utf-8")
    for args in ([buyer, project], [buyer, "-o", work / "o.xlsx"],
                 [buyer, project, "-o", work / "o.xlsx", "--inconnu"],
                 [buyer, project, "-o", work / "o.xlsx", "--colonnes", "prix=E"],
                 [buyer, project, "-o", work / "o.xlsx", "--feuille"]):
        result = run(cli, "remplir", *args)
        if result.returncode != 2 or "bordereau-cli remplir ACHETEUR" not in result.stderr:
            fail(f"remplir {args}", f"exit {result.returncode}")
        if (work / "o.xlsx").exists():
            fail(f"remplir {args}", "wrote a file")


def main():
    cli, folder, group = sys.argv[1], Path(sys.argv[2]), sys.argv[3]
    if not (folder / "exporter.xlsx").exists():
        subprocess.run(["sh", str(MAKE_CORPUS), str(folder)], check=True,
                       env=dict(os.environ, BORDEREAU_CLI=cli))
    with tempfile.TemporaryDirectory() as work:
        {"roundtrip": check_roundtrip, "shapes": check_shapes, "refused": check_refused,
         "sources": check_sources,
         "buyer": check_buyer, "ods-cell": check_ods_cell,
         "usage": check_usage}[group](cli, folder, Path(work))
    for failure in failures:
        print("FAIL", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
