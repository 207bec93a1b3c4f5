"""The bordereau workbook written with openpyxl: the same cells, styles and page set-up as
bordereau-cli exporter, for timing against it.

Usage: /usr/bin/python3 openpyxl_peer.py PROJECT.json OUT.xlsx
"""

import json
import sys

from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side

C_HEADER_BG, C_HEADER_FG = "4F46E5", "FFFFFF"
C_SUBHDR_BG, C_SUBHDR_FG = "E0E7FF", "1E1B4B"
C_ROW_ODD, C_ROW_EVEN = "F5F5FF", "FFFFFF"
C_TOTAL_BG, C_TOTAL_FG = "1E1B4B", "FFFFFF"
C_TVA_BG, C_TVA_FG = "E0E7FF", "1E1B4B"
C_TTC_BG, C_TTC_FG = "4F46E5", "FFFFFF"
C_BORDER = "C7D2FE"


def _fill(color):
    return PatternFill("solid", fgColor=color)


def _font(bold=False, size=10, color="000000", italic=False):
    return Font(name="Calibri", bold=bold, size=size, color=color, italic=italic)


def _border():
    side = Side(style="thin", color=C_BORDER)
    return Border(left=side, right=side, top=side, bottom=side)


def _align(horizontal, vertical="center"):
    return Alignment(horizontal=horizontal, vertical=vertical, wrap_text=False)


def _num_fmt(currency):
    return '#,##0.00 "' + currency + '"'


def number(value):
    return 0.0 if value is None else float(value)


def generate(path, project_name, client_name, date, currency, tva_rate, rows):
    wb = Workbook()
    ws = wb.active
    ws.title = "Bordereau des Prix"
    for col, width in zip("ABCDEF", (6, 45, 10, 14, 18, 20)):
        ws.column_dimensions[col].width = width

    ws.merge_cells("A1:F1")
    ws["A1"] = "BORDEREAU DES PRIX"
    ws["A1"].font = _font(True, 18, C_HEADER_FG)
    ws["A1"].fill = _fill(C_HEADER_BG)
    ws["A1"].alignment = _align("center")
    ws.row_dimensions[1].height = 40

    for r, (label, value) in enumerate(
            [("Projet :", project_name), ("Client :", client_name), ("Date :", date)], start=2):
        ws.merge_cells(f"A{r}:B{r}")
        ws.merge_cells(f"C{r}:F{r}")
        ws[f"A{r}"] = label
        ws[f"A{r}"].font = _font(True, 10, C_SUBHDR_FG)
        ws[f"A{r}"].fill = _fill(C_SUBHDR_BG)
        ws[f"A{r}"].alignment = _align("right")
        ws[f"C{r}"] = value
        ws[f"C{r}"].font = _font(False, 10, C_SUBHDR_FG)
        ws[f"C{r}"].fill = _fill(C_SUBHDR_BG)
        ws[f"C{r}"].alignment = _align("left")
        ws.row_dimensions[r].height = 20

    headings = ["N\u00b0", "Désignation", "Unité", "Quantité", "Prix Unitaire", "Montant HT"]
    for col, heading in enumerate(headings, start=1):
        cell = ws.cell(row=6, column=col, value=heading)
        cell.font = _font(True, 10, C_HEADER_FG)
        cell.fill = _fill(C_HEADER_BG)
        cell.alignment = _align("center")
        cell.border = _border()
    ws.row_dimensions[6].height = 24

    money = _num_fmt(currency)
    total_ht = 0.0
    for i, row in enumerate(rows):
        r = 7 + i
        quantity = number(row.get("quantite"))
        unit_price = number(row.get("prix_unit"))
        amount = quantity * unit_price
        total_ht += amount
        fill = _fill(C_ROW_ODD if i % 2 == 0 else C_ROW_EVEN)
        values = [(i + 1, "center", None), (row.get("designation", ""), "left", None),
                  (row.get("unite", ""), "center", None), (quantity, "center", "#,##0.00"),
                  (unit_price, "right", money), (amount, "right", money)]
        for col, (value, horizontal, num_fmt) in enumerate(values, start=1):
            cell = ws.cell(row=r, column=col, value=value)
            cell.font = _font()
            cell.fill = fill
            cell.alignment = _align(horizontal)
            cell.border = _border()
            if num_fmt:
                cell.number_format = num_fmt
        ws.row_dimensions[r].height = 20

    tva = total_ht * tva_rate
    lines = [("Total HT", total_ht, C_TOTAL_BG, C_TOTAL_FG),
             ("TVA (%.0f%%)" % (tva_rate * 100), tva, C_TVA_BG, C_TVA_FG),
             ("Total TTC", total_ht + tva, C_TTC_BG, C_TTC_FG)]
    for r, (label, value, bg, fg) in enumerate(lines, start=8 + len(rows)):
        ws.merge_cells(f"A{r}:E{r}")
        ws[f"A{r}"] = label
        ws[f"A{r}"].font = _font(True, 11, fg)
        ws[f"A{r}"].fill = _fill(bg)
        ws[f"A{r}"].alignment = _align("right")
        ws[f"F{r}"] = value
        ws[f"F{r}"].font = _font(True, 11, fg)
        ws[f"F{r}"].fill = _fill(bg)
        ws[f"F{r}"].alignment = _align("right")
        ws[f"F{r}"].border = _border()
        ws[f"F{r}"].number_format = money
        ws.row_dimensions[r].height = 22

    footer = 13 + len(rows)
    ws.merge_cells(f"A{footer}:F{footer}")
    ws[f"A{footer}"] = f"Document généré le {date}  \u2014  {project_name}"
    ws[f"A{footer}"].font = _font(size=9, color="888888", italic=True)
    ws[f"A{footer}"].alignment = _align("center")
    ws.row_dimensions[footer].height = 16

    ws.freeze_panes = "A7"
    ws.page_setup.orientation = "landscape"
    ws.page_setup.fitToWidth = 1
    ws.page_setup.fitToHeight = 0
    ws.sheet_properties.pageSetUpPr.fitToPage = True
    ws.print_title_rows = "1:6"
    wb.save(path)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        project = json.load(f)
    try:
        rate = float(project.get("tva", "20")) / 100
    except ValueError:
        rate = 0.0
    generate(sys.argv[2], project.get("project_name", ""), project.get("client_name", ""),
             project.get("date", ""), project.get("currency", "MAD"), rate, project["rows"])


if __name__ == "__main__":
    main()
