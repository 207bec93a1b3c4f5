#!/usr/bin/python3
"""Writes the formula tests' workbooks into FOLDER: a hand-made .xlsx with shared formulas, and
a table of formulas written by openpyxl then saved again by LibreOffice as .xlsx and .ods, so
that the results those two files store are LibreOffice's own."""
import datetime
import os
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

import openpyxl

# Each formula with what the evaluator must make of it: "calculé" (LibreOffice's result),
# "erreur" (a spreadsheet error) or "non calculé".
FORMULAS = [
    ("=B2*C2", "calculé"),
    ("=ROUND(B3*C3,2)", "calculé"),
    ("=ROUNDUP(B3/7,2)", "calculé"),
    ("=ROUNDDOWN(-B3/7,1)", "calculé"),
    ("=ROUND(1234.5678,-2)", "calculé"),
    ("=ROUND(2.5,0)+ROUND(-2.5,0)", "calculé"),
    ("=SUM(B2:B6)", "calculé"),
    ("=SUM(B2:C6,10,-1)", "calculé"),
    ("=SUBTOTAL(9,B2:B6)", "calculé"),
    ("=SUBTOTAL(109,B2:B6)", "calculé"),
    ("=SUBTOTAL(109,D2:D7)", "calculé"),
    ("=H2+1", "calculé"),
    ("=IF(B2>3,\"grand\",\"petit\")", "calculé"),
    ("=IF(B2<3,\"grand\")", "calculé"),
    ("=AND(B2>0,C2>0)", "calculé"),
    ("=OR(B2<0,C2<0)", "calculé"),
    ("=ISBLANK(H40)", "calculé"),
    ("=ISBLANK(B2)", "calculé"),
    ("=IF(H40=\"\",1,2)", "calculé"),
    ("=H40+1", "calculé"),
    ("=H40&\"x\"", "calculé"),
    ("=PRODUCT(B2:C3)", "calculé"),
    ("=ABS(-B4)", "calculé"),
    ("=MIN(B2:B6)", "calculé"),
    ("=MAX(B2:B6,100)", "calculé"),
    ("=2^10", "calculé"),
    ("=-B2^2", "calculé"),
    ("=2*-3", "calculé"),
    ("=10%", "calculé"),
    ("=B5*15%", "calculé"),
    ("=B2&\"-\"&C2", "calculé"),
    ("=\"a\"<\"b\"", "calculé"),
    ("=\"A\"=\"a\"", "calculé"),
    ("=B2=B3", "calculé"),
    ("=B2<>B3", "calculé"),
    ("=B2<=B3", "calculé"),
    ("=B2>=B3", "calculé"),
    ("=1+2*3-4/5", "calculé"),
    ("=(1+2)*3", "calculé"),
    ("=TRUE+1", "calculé"),
    ("=\"3\"+1", "calculé"),
    ("=$B$2*C3", "calculé"),
    ("=Autre!A1*2", "calculé"),
    ("='Feuille 2'!B2+1", "calculé"),
    ("=SUM(Autre!A1:A3)", "calculé"),
    ("=SUM(A2:A6)", "calculé"),
    ("=D2+D3", "calculé"),
    ("=SUBTOTAL(9,D2:D50)", "calculé"),
    ("=IF(AND(B2>0,OR(C2<0,C3>0)),ROUND(SUM(B2:B4)*1.2,2),0)", "calculé"),
    ("=1/0", "erreur"),
    ("=SUM(B2:B3)/(B2-B2)", "erreur"),
    ("=VLOOKUP(1,B2:C6,2,FALSE)", "non calculé"),
    ("=TODAY()", "non calculé"),
    ("=SUBTOTAL(1,B2:B6)", "non calculé"),
    ("=Nom_inconnu*2", "non calculé"),
]


def shared_formulas(path):
    """The shared formulas Excel writes: D2:D5 share B2*C2, E2:E5 share $B$2*C2, written once."""
    rows = []
    for r in range(2, 6):
        d = (f'<f t="shared" ref="D2:D5" si="0">B2*C2</f>' if r == 2 else '<f t="shared" si="0"/>')
        e = (f'<f t="shared" ref="E2:E5" si="1">$B$2*C2+SUM(B$2:B2)</f>' if r == 2
             else '<f t="shared" si="1"/>')
        rows.append(f'<row r="{r}"><c r="B{r}"><v>{r}</v></c><c r="C{r}"><v>1.5</v></c>'
                    f'<c r="D{r}">{d}<v>0</v></c><c r="E{r}">{e}</c></row>')
    sheet = ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.'
             'org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>'
             'Quantité</t></is></c></row>' + "".join(rows) + '</sheetData></worksheet>')
    workbook = ('<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.'
                'org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/'
                'officeDocument/2006/relationships"><sheets><sheet name="Feuille" sheetId="1" '
                'r:id="rId1"/></sheets></workbook>')
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
            'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://'
            'schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
            'Target="worksheets/sheet1.xml"/></Relationships>')
    root = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
            'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://'
            'schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
            'Target="xl/workbook.xml"/></Relationships>')
    types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
             'package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.'
             'openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType='
             '"application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/'
             'vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName='
             '"/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-'
             'officedocument.spreadsheetml.worksheet+xml"/></Types>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", types)
        z.writestr("_rels/.rels", root)
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels", rels)
        z.writestr("xl/worksheets/sheet1.xml", sheet)


def formula_table(path):
    """Sheet "Formules": inputs in A2:D6, a sub-total in D7, and from row 10 each formula in
    column F with what is expected of it in column G."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Formules"
    ws.append(["Texte", "Nombre", "Facteur", "Montant"])
    for text, number, factor in [("un", 4, 1.5), ("deux", 2.25, 3), ("trois", -7, 0.1),
                                 ("12", 10, 2), ("", 0.35, 4)]:
        row = ws.max_row + 1
        ws.append([text or None, number, factor, f"=B{row}*C{row}"])
    ws["D7"] = "=SUBTOTAL(9,D2:D6)"
    # A row hidden by hand, which SUBTOTAL(109) leaves out and SUBTOTAL(9) counts.
    ws.row_dimensions[4].hidden = True
    # A date, which formulas count as its day number.
    ws["H2"] = datetime.date(2026, 1, 1)
    for i, (formula, expected) in enumerate(FORMULAS):
        ws.cell(row=10 + i, column=6, value=formula)
        ws.cell(row=10 + i, column=7, value=expected)
    other = wb.create_sheet("Autre")
    for value in (3, 4.5, "=A1+A2"):
        other.append([value])
    second = wb.create_sheet("Feuille 2")
    second["B2"] = 41
    wb.save(path)


def libreoffice_copy(source, extension, folder):
    """`source` opened and saved again by LibreOffice, which computes every formula."""
    with tempfile.TemporaryDirectory() as profile:
        out = Path(folder) / "lo"
        out.mkdir(exist_ok=True)
        kind = {"xlsx": "xlsx:Calc MS Excel 2007 XML", "ods": "ods"}[extension]
        subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless",
                        "--convert-to", kind, "--outdir", str(out), str(source)],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=300)
        made = out / (Path(source).stem + "." + extension)
        target = Path(folder) / f"{Path(source).stem}-libreoffice.{extension}"
        os.replace(made, target)


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    shared_formulas(folder / "shared.xlsx")
    formula_table(folder / "formules.xlsx")
    libreoffice_copy(folder / "formules.xlsx", "xlsx", folder)
    libreoffice_copy(folder / "formules.xlsx", "ods", folder)


if __name__ == "__main__":
    main()
