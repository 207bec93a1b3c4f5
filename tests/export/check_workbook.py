"""Reads a bordereau workbook back with openpyxl and compares it with the sheet that the
project described in CASE.json should give, rebuilt here from the layout rules.

Usage: /usr/bin/python3 check_workbook.py CASE.json WORKBOOK.xlsx
CASE.json holds project_name, client_name, date, currency, tva_rate and rows, and may hold
tva_label, the label the TVA line must show.
Prints every difference and exits 1 when there is one.
"""

import decimal
import json
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

import openpyxl

SHEET = "Bordereau des Prix"
NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}

HEADER_BG, HEADER_FG = "4F46E5", "FFFFFF"
SUBHDR_BG, SUBHDR_FG = "E0E7FF", "1E1B4B"
ROW_ODD, ROW_EVEN = "F5F5FF", "FFFFFF"
TOTAL = ("1E1B4B", "FFFFFF")
TVA = ("E0E7FF", "1E1B4B")
TTC = ("4F46E5", "FFFFFF")
BORDER = "C7D2FE"
PLAIN = "#,##0.00"
WIDTHS = {"A": 6, "B": 45, "C": 10, "D": 14, "E": 18, "F": 20}
HEADINGS = ["N\u00b0", "Désignation", "Unité", "Quantité", "Prix Unitaire", "Montant HT"]


def style(bold, size, color, fill, border, horizontal, num_fmt="General", italic=False):
    return {
        "font": ("Calibri", float(size), bold, italic, "FF" + color),
        "fill": None if fill is None else "FF" + fill,
        "border": border,
        "align": horizontal and (horizontal, "center", False),
        "num_fmt": num_fmt,
    }


def currency_format(currency):
    if '"' not in currency:
        return '#,##0.00 "' + currency + '"'
    # Each character after a backslash shows as itself.
    return "#,##0.00 " + "".join("\\" + c for c in currency)


def tva_label(rate):
    """The percentage as the decimal its double stands for at 15 significant digits,
    rounded half away from zero to two decimals, trailing zeros and -0's sign dropped."""
    with decimal.localcontext() as context:
        context.prec = 400
        percent = decimal.Decimal("%.15g" % (rate * 100)).quantize(
            decimal.Decimal("0.01"), rounding=decimal.ROUND_HALF_UP)
        text = format(percent, "f")
    text = text.rstrip("0").rstrip(".")
    return "TVA (" + ("0" if text == "-0" else text) + "%)"


def read_number(value):
    # Python's float() reads texts by the program's number rules: blanks around,
    # single underscores between digits, inf and nan.
    return 0.0 if value is None else float(value)


def held(value):
    """A designation or unit as the sheet should show it: (value, kind)."""
    if value is None:
        return None, None
    if isinstance(value, bool):
        return ("true" if value else "false"), "s"
    if isinstance(value, (int, float)):
        try:
            number = float(value)
        except OverflowError:
            return str(value), "s"
        if number != number or number in (float("inf"), float("-inf")):
            return repr(number), "s"
        return number, "n"
    return value, ("s" if value != "" else None)


def expected_sheet(case):
    """Cell -> (value, kind, style); row -> height; merged ranges."""
    rows = case["rows"]
    rate = case["tva_rate"]
    money = currency_format(case["currency"])
    cells, heights, merged = {}, {1: 40, 2: 20, 3: 20, 4: 20, 6: 24}, set()

    def text(ref, value, st):
        cells[ref] = (value if value != "" else None, "s" if value != "" else None, st)

    text("A1", "BORDEREAU DES PRIX", style(True, 18, HEADER_FG, HEADER_BG, False, "center"))
    merged.add("A1:F1")
    info = [("Projet :", case["project_name"]), ("Client :", case["client_name"]),
            ("Date :", case["date"])]
    for r, (label, value) in enumerate(info, start=2):
        text(f"A{r}", label, style(True, 10, SUBHDR_FG, SUBHDR_BG, False, "right"))
        text(f"C{r}", value, style(False, 10, SUBHDR_FG, SUBHDR_BG, False, "left"))
        merged.update({f"A{r}:B{r}", f"C{r}:F{r}"})
    for col, heading in zip("ABCDEF", HEADINGS):
        text(f"{col}6", heading, style(True, 10, HEADER_FG, HEADER_BG, True, "center"))

    total_ht = 0.0
    for i, row in enumerate(rows):
        r = 7 + i
        heights[r] = 20
        fill = ROW_ODD if i % 2 == 0 else ROW_EVEN
        quantity = read_number(row.get("quantite"))
        unit_price = read_number(row.get("prix_unit"))
        amount = quantity * unit_price
        total_ht += amount

        def st(horizontal, num_fmt="General"):
            return style(False, 10, "000000", fill, True, horizontal, num_fmt)

        cells[f"A{r}"] = (i + 1, "n", st("center"))
        cells[f"B{r}"] = (*held(row.get("designation")), st("left"))
        cells[f"C{r}"] = (*held(row.get("unite")), st("center"))
        cells[f"D{r}"] = (quantity, "n", st("center", PLAIN))
        cells[f"E{r}"] = (unit_price, "n", st("right", money))
        cells[f"F{r}"] = (amount, "n", st("right", money))

    tva = total_ht * rate
    lines = [("Total HT", total_ht, TOTAL), (tva_label(rate), tva, TVA),
             ("Total TTC", total_ht + tva, TTC)]
    for r, (label, value, (bg, fg)) in enumerate(lines, start=8 + len(rows)):
        heights[r] = 22
        text(f"A{r}", label, style(True, 11, fg, bg, False, "right"))
        cells[f"F{r}"] = (value, "n", style(True, 11, fg, bg, True, "right", money))
        merged.add(f"A{r}:E{r}")

    footer = 13 + len(rows)
    heights[footer] = 16
    text(f"A{footer}", "Document généré le " + case["date"] + "  \u2014  " + case["project_name"],
         style(False, 9, "888888", None, False, "center", italic=True))
    merged.add(f"A{footer}:F{footer}")
    return cells, heights, merged, footer


def unescape(text):
    """The text that Excel shows for an OOXML string with _xHHHH_ escapes."""
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text)


def same_number(expected, actual):
    # libxlsxwriter writes numbers with %.16G: one digit short of a full round trip.
    return isinstance(actual, (int, float)) and not isinstance(actual, bool) and \
        float("%.16G" % expected) == actual


def actual_style(cell):
    border = cell.border
    sides = [border.left, border.right, border.top, border.bottom]
    if all(s.style == "thin" and s.color is not None and s.color.rgb == "FF" + BORDER
           for s in sides):
        has_border = True
    elif all(s.style is None for s in sides):
        has_border = False
    else:
        has_border = "mixed"
    font = cell.font
    fill = cell.fill
    if fill.patternType == "solid":
        fill_color = fill.fgColor.rgb
    else:
        fill_color = None if fill.patternType is None else "pattern " + fill.patternType
    align = cell.alignment
    return {
        "font": (font.name, font.sz, bool(font.b), bool(font.i),
                 font.color.rgb if font.color is not None else None),
        "fill": fill_color,
        "border": has_border,
        "align": (align.horizontal, align.vertical, bool(align.wrap_text)),
        # Readers decode a format code's _xHHHH_ escapes as a text's.
        "num_fmt": unescape(cell.number_format),
    }


def read_xml(path):
    """The workbook part, the sheet's cells (reference -> (type, raw value, inline text)) and
    the shared strings, read from the file itself: openpyxl decodes _xHHHH_ escapes only in part."""
    with zipfile.ZipFile(path) as archive:
        workbook = ET.fromstring(archive.read("xl/workbook.xml"))
        rels = ET.fromstring(archive.read("xl/_rels/workbook.xml.rels"))
        sheet = workbook.find("m:sheets/m:sheet", NS)
        rel_id = sheet.get("{http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships}id")
        target = next(r.get("Target") for r in rels if r.get("Id") == rel_id)
        member = target[1:] if target.startswith("/") else "xl/" + target
        worksheet = ET.fromstring(archive.read(member))
        strings = [] if "xl/sharedStrings.xml" not in archive.namelist() else [
            "".join(t.text or "" for t in si.iter(f"{{{NS['m']}}}t"))
            for si in ET.fromstring(archive.read("xl/sharedStrings.xml"))]
    cells = {c.get("r"): (c.get("t"), c.findtext("m:v", None, NS), inline_text(c))
             for c in worksheet.iter(f"{{{NS['m']}}}c")}
    return workbook, worksheet, cells, strings


def inline_text(cell):
    """The raw text of an inline string cell (its <is> runs), None for any other cell."""
    holder = cell.find("m:is", NS)
    if holder is None:
        return None
    return "".join(t.text or "" for t in holder.iter(f"{{{NS['m']}}}t"))


def check(case, path):
    faults = []

    def expect(what, expected, actual):
        if expected != actual:
            faults.append(f"{what}: expected {expected!r}, got {actual!r}")

    cells, heights, merged, footer = expected_sheet(case)
    if case.get("tva_label"):
        expect("TVA label of the case table", case["tva_label"], tva_label(case["tva_rate"]))
    wb = openpyxl.load_workbook(path)
    expect("sheets", [SHEET], wb.sheetnames)
    ws = wb[SHEET]

    workbook_xml, worksheet_xml, present, strings = read_xml(path)
    expect("cells present in the file", sorted(cells), sorted(present))
    for ref, (kind, value, inline) in present.items():
        if kind not in (None, "n", "s", "inlineStr"):
            faults.append(f"{ref}: cell type {kind!r}; texts must be shared or inline strings")
        if (kind == "inlineStr") != (inline is not None) or (inline is not None and value):
            faults.append(f"{ref}: an inline string must hold its text in <is> alone")
    if worksheet_xml.find(".//m:f", NS) is not None:
        faults.append("the sheet holds a formula")

    for ref, (value, kind, st) in cells.items():
        cell = ws[ref]
        actual = cell.value
        if kind == "n":
            if not same_number(value, actual):
                faults.append(f"{ref}: expected number {value!r}, got {actual!r}")
        elif kind == "s":
            kind_in_file, index, inline = present.get(ref, (None, None, None))
            if cell.data_type != "s" or kind_in_file not in ("s", "inlineStr"):
                faults.append(f"{ref}: expected text {value!r}, got {actual!r}")
            else:
                raw = inline if kind_in_file == "inlineStr" else strings[int(index)]
                expect(f"{ref} text", value, unescape(raw))
        else:
            expect(f"{ref} value", None, actual)
        expect(f"{ref} style", st, actual_style(cell))

    for r in range(1, footer + 2):
        expect(f"row {r} height", heights.get(r), ws.row_dimensions[r].height)
    for col, width in WIDTHS.items():
        expect(f"column {col} width", float(width), ws.column_dimensions[col].width)
    expect("merged ranges", sorted(merged), sorted(str(r) for r in ws.merged_cells.ranges))
    expect("frozen panes", "A7", ws.freeze_panes)
    expect("orientation", "landscape", ws.page_setup.orientation)
    expect("fit to page", True, ws.sheet_properties.pageSetUpPr.fitToPage)
    # An absent fitToWidth means the format's default of 1.
    expect("pages wide", 1, ws.page_setup.fitToWidth or 1)
    expect("pages tall", 0, ws.page_setup.fitToHeight)
    names = [(n.get("name"), n.get("localSheetId"), n.text)
             for n in workbook_xml.iter(f"{{{NS['m']}}}definedName")]
    expect("defined names", [("_xlnm.Print_Titles", "0", f"'{SHEET}'!$1:$6")], names)
    return faults


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        case = json.load(f)
    faults = check(case, sys.argv[2])
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
