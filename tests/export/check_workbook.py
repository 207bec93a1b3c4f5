"""Reads a bordereau workbook back with openpyxl and compares it with the sheet that the
project described in CASE.json should give, rebuilt here from the layout rules.

Usage: /usr/bin/python3 check_workbook.py CASE.json WORKBOOK.xlsx
CASE.json holds project_name, client_name, date, currency, tva_rate and rows, and may hold
tva_label, the label the TVA line must show, arrondi_centime (amounts rounded to the centime)
and arrete_line (the line the sheet must show under the totals). Rows may be section rows
({"designation": title, "section": 1 for a lot or 2 for a chapter}, their titles texts).
Wrapped texts are measured here with Carlito's own advance widths, read from the font file.
Prints every difference and exits 1 when there is one.
"""

import decimal
import json
import math
import re
import struct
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


CARLITO = "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf"
PAPER_A4 = 9
PAGE_FOOTER = "Page &P / &N"
# Excel gives a line of Calibri 10 12.75 points; a row must hold every line of its text, and
# a row far taller than its lines would waste the page.
LINE_POINTS = 12.75
MAX_ROW = 409


def carlito_advances():
    """Code point -> advance width in ems, from the font's cmap (format 4) and hmtx tables."""
    with open(CARLITO, "rb") as f:
        data = f.read()
    tables = {}
    for i in range(struct.unpack(">H", data[4:6])[0]):
        tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag.decode()] = offset
    units = struct.unpack(">H", data[tables["head"] + 18:tables["head"] + 20])[0]
    metrics = struct.unpack(">H", data[tables["hhea"] + 34:tables["hhea"] + 36])[0]
    hmtx = tables["hmtx"]
    advances = [struct.unpack(">H", data[hmtx + 4 * g:hmtx + 4 * g + 2])[0] for g in range(metrics)]
    cmap = tables["cmap"]
    widths = {}
    for i in range(struct.unpack(">H", data[cmap + 2:cmap + 4])[0]):
        platform, _, offset = struct.unpack(">HHI", data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
        sub = cmap + offset
        if platform != 3 or struct.unpack(">H", data[sub:sub + 2])[0] != 4:
            continue
        twice = struct.unpack(">H", data[sub + 6:sub + 8])[0]
        count = twice // 2

        def array(at, kind="H"):
            return struct.unpack(">%d%s" % (count, kind), data[at:at + twice])
        ends, starts = array(sub + 14), array(sub + 16 + twice)
        deltas, ranges_at = array(sub + 16 + 2 * twice, "h"), sub + 16 + 3 * twice
        ranges = array(ranges_at)
        for k in range(count):
            for c in range(starts[k], min(ends[k], 0xFFFE) + 1):
                if ranges[k] == 0:
                    glyph = (c + deltas[k]) & 0xFFFF
                else:
                    at = ranges_at + 2 * k + ranges[k] + 2 * (c - starts[k])
                    glyph = struct.unpack(">H", data[at:at + 2])[0]
                    glyph = glyph and (glyph + deltas[k]) & 0xFFFF
                widths[c] = advances[min(glyph, metrics - 1)] / units
    return widths


ADVANCES = carlito_advances()


def text_lines(text, width, margin, points=10):
    """Lines of `text` wrapped at blanks in a column `width` wide (Calibri of `points`), with
    each character made `margin` times wider; characters Carlito lacks, and control characters,
    which readers show in ways of their own, count one em."""
    usable = (width * 7 + 5 - 4) / (points * 96 / 72)  # in ems
    lines = 0
    for paragraph in re.split("\r\n|\r|\n", text):
        lines += 1
        x = 0.0
        for n, word in enumerate(paragraph.split(" ")):
            w = sum(ADVANCES.get(ord(c), 1.0) if c >= " " else 1.0 for c in word) * margin
            blank = ADVANCES[32] * margin if n > 0 else 0.0
            if x > 0 and x + blank + w > usable:
                lines += 1
                x = 0.0
                blank = 0.0
            while w > usable:  # a word wider than a line is cut
                lines += 1
                w -= usable
            x += blank + w
    return lines


def wrap_plan(text, width, points=10):
    """(must wrap, lines it needs, most lines a generous count may give) for a text."""
    needed = text_lines(text, width, 1.0, points)
    generous = text_lines(text, width, 1.2, points)
    return needed > 1 or bool(re.search("[\r\n]", text)), needed, generous


def style(bold, size, color, fill, border, horizontal, num_fmt="General", italic=False,
          wrap=False):
    return {
        "font": ("Calibri", float(size), bold, italic, "FF" + color),
        "fill": None if fill is None else "FF" + fill,
        "border": border,
        "align": horizontal and (horizontal, "center", wrap),
        "num_fmt": num_fmt,
    }


def shown(amount, places):
    """The amount as a spreadsheet shows it with `places` decimals: its 15 significant
    digits, then halves away from zero."""
    return decimal.Decimal("%.14e" % amount).quantize(
        decimal.Decimal(1).scaleb(-places), rounding=decimal.ROUND_HALF_UP,
        context=decimal.Context(prec=400))


def figure_width(value, currency, points, bold):
    """The column width an amount needs in the currency format, as shown (1,234.50 MAD), by
    Carlito's advances alone: what a spreadsheet needs not to show ###."""
    text = f"{shown(value, 2):,.2f} {currency}"
    ems = sum(ADVANCES.get(ord(c), 1.0) for c in text) * (1.05 if bold else 1.0)
    return (ems * points * 96 / 72 + 4 - 5) / 7


def cents(amount):
    """The amount rounded to the centime as a spreadsheet shows it."""
    if not math.isfinite(amount):
        return amount
    return float(shown(amount, 2))


def quantity_format(quantity):
    """A quantity shows a third decimal when it has one that is not zero."""
    third = math.isfinite(quantity) and shown(quantity, 3) % decimal.Decimal("0.01") != 0
    return "#,##0.00#" if third else PLAIN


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


def section_level(row):
    """1 for a lot's row, 2 for a chapter's, 0 for a price row: a "section" of 1 or 2 (not
    true) and neither a quantity nor a unit price."""
    level = row.get("section") if isinstance(row, dict) else None
    if isinstance(level, bool) or not isinstance(level, (int, float)) or level not in (1, 2) \
            or "quantite" in row or "prix_unit" in row:
        return 0
    return int(level)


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
    # An empty project text has no row: its label alone would read as a blank to fill in.
    info = [(label, value) for label, value in
            (("Projet :", case["project_name"]), ("Client :", case["client_name"]),
             ("Date :", case["date"])) if value != ""]
    heading_row = len(info) + 3
    first = heading_row + 1
    cells, heights, merged = {}, {1: 40, heading_row: 24}, set()
    sizes = {}  # row -> (height on one line, font points) of rows of bold texts
    styled_as = {}  # a merged cell -> the first cell of its range, whose format it must have
    rounding = case.get("arrondi_centime", False)
    wraps = {}  # cell -> (must wrap, lines needed, most lines)

    def text(ref, value, st):
        cells[ref] = (value if value != "" else None, "s" if value != "" else None, st)

    text("A1", "BORDEREAU DES PRIX", style(True, 18, HEADER_FG, HEADER_BG, False, "center"))
    merged.add("A1:F1")
    for r, (label, value) in enumerate(info, start=2):
        heights[r] = 20
        text(f"A{r}", label, style(True, 10, SUBHDR_FG, SUBHDR_BG, False, "right"))
        text(f"C{r}", value, style(False, 10, SUBHDR_FG, SUBHDR_BG, False, "left"))
        merged.update({f"A{r}:B{r}", f"C{r}:F{r}"})
    for col, heading in zip("ABCDEF", HEADINGS):
        text(f"{col}{heading_row}", heading, style(True, 10, HEADER_FG, HEADER_BG, True, "center"))

    total_ht = 0.0
    r = first
    number = 0
    opened = []  # [level, title, subtotal] of the open lot and chapter, innermost last
    lots = []  # (title, subtotal) of every lot, in order

    def band(cols, value, st, points):
        """A bold text merged over columns `cols` of row r, every cell styled, with the
        row's height and wrapping as its lines ask."""
        first, last = cols[0], cols[-1]
        merged.add(f"{first}{r}:{last}{r}")
        width = sum(WIDTHS[c] for c in cols) + 5 * (len(cols) - 1) / 7
        plan = wrap_plan(value, width, points)
        for c in cols:
            shown = c == first and value != ""
            cells[f"{c}{r}"] = (value if shown else None, "s" if shown else None, st)
            if c != first:
                styled_as[f"{c}{r}"] = f"{first}{r}"
        wraps[f"{first}{r}"] = plan
        sizes[r] = (20, points)
        heights[r] = None

    def close(level):
        """Subtotal rows of the open sections of `level` or deeper, innermost first."""
        nonlocal r
        while opened and opened[-1][0] >= level:
            kind, title, subtotal = opened.pop()
            points, fill = (11, SUBHDR_BG) if kind == 1 else (10, None)
            band("ABCDE", "Sous-total " + title,
                 style(True, points, SUBHDR_FG, fill, True, "right"), points)
            cells[f"F{r}"] = (subtotal, "n", style(True, points, SUBHDR_FG, fill, True, "right",
                                                   money))
            if kind == 1:
                lots.append((title, subtotal))
            r += 1

    for row in rows:
        kind = section_level(row)
        if kind:
            close(kind)
            title = row.get("designation", "")
            points, fill = (11, SUBHDR_BG) if kind == 1 else (10, None)
            cells[f"A{r}"] = (None, None, style(True, points, SUBHDR_FG, fill, True, "center"))
            band("BCDEF", title, style(True, points, SUBHDR_FG, fill, True, "left"), points)
            opened.append([kind, title, 0.0])
            r += 1
            continue
        number += 1
        fill = ROW_ODD if number % 2 == 1 else ROW_EVEN
        quantity = read_number(row.get("quantite"))
        unit_price = read_number(row.get("prix_unit"))
        if rounding:
            # The price is rounded first, so that the printed row multiplies out.
            unit_price = cents(unit_price)
            amount = cents(quantity * unit_price)
        else:
            amount = quantity * unit_price
        total_ht += amount
        for section in opened:
            section[2] += amount

        def st(horizontal, num_fmt="General"):
            return style(False, 10, "000000", fill, True, horizontal, num_fmt)

        cells[f"A{r}"] = (number, "n", st("center"))
        cells[f"B{r}"] = (*held(row.get("designation")), st("left"))
        cells[f"C{r}"] = (*held(row.get("unite")), st("center"))
        cells[f"D{r}"] = (quantity, "n", st("center", quantity_format(quantity)))
        cells[f"E{r}"] = (unit_price, "n", st("right", money))
        cells[f"F{r}"] = (amount, "n", st("right", money))
        for col, width in (("B", WIDTHS["B"]), ("C", WIDTHS["C"])):
            value, kind, _ = cells[f"{col}{r}"]
            if kind == "s":
                wraps[f"{col}{r}"] = wrap_plan(value, width)
        heights[r] = None  # from the row's texts, see check_heights
        r += 1
    close(1)

    if len(lots) >= 2:
        r += 1
        heights[r] = 22
        text(f"A{r}", "Récapitulatif", style(True, 11, SUBHDR_FG, SUBHDR_BG, False, "center"))
        merged.add(f"A{r}:F{r}")
        for title, subtotal in lots:
            r += 1
            text(f"A{r}", title, style(True, 11, SUBHDR_FG, ROW_ODD, False, "right"))
            merged.add(f"A{r}:E{r}")
            wraps[f"A{r}"] = wrap_plan(title, sum(WIDTHS[c] for c in "ABCDE") + 20 / 7, 11)
            sizes[r] = (22, 11)
            heights[r] = None
            cells[f"F{r}"] = (subtotal, "n", style(True, 11, SUBHDR_FG, ROW_ODD, True, "right",
                                                   money))
        r += 1
    listed = r - first  # the rows above the blank row before the totals

    tva = total_ht * rate
    if rounding:
        tva = cents(tva)
    lines = [("Total HT", total_ht, TOTAL), (tva_label(rate), tva, TVA),
             ("Total TTC", total_ht + tva, TTC)]
    for r, (label, value, (bg, fg)) in enumerate(lines, start=first + 1 + listed):
        heights[r] = 22
        text(f"A{r}", label, style(True, 11, fg, bg, False, "right"))
        cells[f"F{r}"] = (value, "n", style(True, 11, fg, bg, True, "right", money))
        merged.add(f"A{r}:E{r}")

    if case.get("arrete_line"):
        r = first + 5 + listed
        text(f"A{r}", case["arrete_line"],
             style(False, 10, "000000", None, False, "left", wrap=True))
        merged.add(f"A{r}:F{r}")
        wraps[f"A{r}"] = (True,) + wrap_plan(case["arrete_line"], sum(WIDTHS.values()) + 25 / 7)[1:]
        heights[r] = None

    footer = first + 6 + listed
    heights[footer] = 16
    said = ["Document généré le " + case["date"]] if case["date"] else []
    said += [case["project_name"]] if case["project_name"] else []
    text(f"A{footer}", "  \u2014  ".join(said),
         style(False, 9, "888888", None, False, "center", italic=True))
    merged.add(f"A{footer}:F{footer}")
    return cells, heights, sizes, merged, footer, wraps, styled_as, heading_row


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
    """The workbook part, the sheet's cells (reference -> (type, raw value, inline text, format
    index)) and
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
    cells = {c.get("r"): (c.get("t"), c.findtext("m:v", None, NS), inline_text(c), c.get("s"))
             for c in worksheet.iter(f"{{{NS['m']}}}c")}
    return workbook, worksheet, cells, strings


def inline_text(cell):
    """The raw text of an inline string cell (its <is> runs), None for any other cell."""
    holder = cell.find("m:is", NS)
    if holder is None:
        return None
    return "".join(t.text or "" for t in holder.iter(f"{{{NS['m']}}}t"))


def check_height(r, actual, cells, faults, single=20, points=10):
    """A row of texts: `single` points when none wraps; else tall enough for every line of its
    wrapped texts (of `points`), up to the tallest row a sheet has, and no taller than a
    generous count."""
    wrapped = [(needed, most) for (_, needed, most), wrap in cells if wrap]
    if not wrapped:
        if actual != single:
            faults.append(f"row {r} height: expected {single} for texts on one line, "
                          f"got {actual!r}")
        return
    scale = points / 10
    low = min(MAX_ROW, max(n for n, _ in wrapped) * LINE_POINTS * scale + 2)
    high = min(MAX_ROW, max(single, max(m for _, m in wrapped) * 13 * scale + 7))
    if actual is None or not low <= actual <= high:
        faults.append(f"row {r} height: expected {low} to {high} for "
                      f"{max(n for n, _ in wrapped)} lines, got {actual!r}")


def check(case, path):
    faults = []

    def expect(what, expected, actual):
        if expected != actual:
            faults.append(f"{what}: expected {expected!r}, got {actual!r}")

    cells, heights, sizes, merged, footer, wraps, styled_as, heading_row = expected_sheet(case)
    if case.get("tva_label"):
        expect("TVA label of the case table", case["tva_label"], tva_label(case["tva_rate"]))
    wb = openpyxl.load_workbook(path)
    expect("sheets", [SHEET], wb.sheetnames)
    ws = wb[SHEET]

    workbook_xml, worksheet_xml, present, strings = read_xml(path)
    expect("cells present in the file", sorted(cells), sorted(present))
    for ref, (kind, value, inline, _) in present.items():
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
            kind_in_file, index, inline, _ = present.get(ref, (None, None, None, None))
            if cell.data_type != "s" or kind_in_file not in ("s", "inlineStr"):
                faults.append(f"{ref}: expected text {value!r}, got {actual!r}")
            else:
                raw = inline if kind_in_file == "inlineStr" else strings[int(index)]
                expect(f"{ref} text", value, unescape(raw))
        else:
            expect(f"{ref} value", None, actual)
        if ref in styled_as:
            # openpyxl gives the cells of a merged range styles of its own making: the file's
            # format index is compared instead.
            expect(f"{ref} format", present.get(styled_as[ref], (None,) * 4)[3],
                   present.get(ref, (None,) * 4)[3])
            continue
        got = actual_style(cell)
        if ref in wraps:
            must, _, most = wraps[ref]
            # A text that nearly fills its line may be wrapped or not: the writer counts widths
            # generously so as never to cut one.
            may = must or most > 1
            wrapped = got["align"][2]
            if (must and not wrapped) or (wrapped and not may):
                faults.append(f"{ref}: wrapped {wrapped}, must {must}, may {may}")
            st = dict(st, align=st["align"][:2] + (wrapped,))
        expect(f"{ref} style", st, got)

    for r in range(1, footer + 2):
        actual = ws.row_dimensions[r].height
        if r in heights and heights[r] is None:
            check_height(r, actual, [(plan, ws[ref].alignment.wrap_text)
                                     for ref, plan in wraps.items()
                                     if int(ref[1:]) == r], faults, *sizes.get(r, (20, 10)))
        else:
            expect(f"row {r} height", heights.get(r), actual)
    for col, width in WIDTHS.items():
        actual = ws.column_dimensions[col].width
        if col not in "EF":
            expect(f"column {col} width", float(width), actual)
            continue
        # Amounts are never shown as ###: their columns widen when one would not fit, and
        # only then, no wider than the widest needs.
        needed = [figure_width(value, case["currency"], st["font"][1], st["font"][2])
                  for ref, (value, kind, st) in cells.items()
                  if ref[0] == col and kind == "n" and st["num_fmt"] != PLAIN]
        widest = max(needed, default=0.0)
        if actual < widest:
            faults.append(f"column {col} width {actual} cannot show an amount {widest:.2f} wide")
        if actual != float(width) and not (actual > width and widest > width * 0.95
                                           and actual <= widest * 1.1 + 1):
            faults.append(f"column {col} width {actual}: expected {width}, or just what its "
                          f"widest amount needs ({widest:.2f})")
    expect("merged ranges", sorted(merged), sorted(str(r) for r in ws.merged_cells.ranges))
    expect("frozen panes", f"A{heading_row + 1}", ws.freeze_panes)
    expect("orientation", "landscape", ws.page_setup.orientation)
    expect("fit to page", True, ws.sheet_properties.pageSetUpPr.fitToPage)
    # An absent fitToWidth means the format's default of 1.
    expect("pages wide", 1, ws.page_setup.fitToWidth or 1)
    expect("pages tall", 0, ws.page_setup.fitToHeight)
    expect("paper", PAPER_A4, ws.page_setup.paperSize)
    expect("printed page footer", PAGE_FOOTER, ws.oddFooter.center.text)
    names = [(n.get("name"), n.get("localSheetId"), n.text)
             for n in workbook_xml.iter(f"{{{NS['m']}}}definedName")]
    expect("defined names", [("_xlnm.Print_Titles", "0", f"'{SHEET}'!$1:${heading_row}")], names)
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
