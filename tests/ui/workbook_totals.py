#!/usr/bin/python3
"""Prints, as JSON, the figures a bordereau workbook's first sheet gives on the lines labelled
TOTAL HT and TOTAL TTC, recomputed from its formulas with openpyxl, without the values the
writer may have cached: {"ht": …, "ttc": …}.

Reads the formulas a buyer's bordereau holds: +, -, *, / of cells and numbers, and SUM over a
range.

Usage: /usr/bin/python3 workbook_totals.py WORKBOOK.xlsx
"""

import json
import re
import sys

import openpyxl
from openpyxl.utils import range_boundaries

TOKEN = re.compile(r"\s*(SUM\(([A-Z]+\d+:[A-Z]+\d+)\)|[A-Z]+\d+|\d+(?:\.\d+)?|[-+*/()])")


def value(sheet, coordinate, seen):
    if coordinate in seen:
        raise ValueError(f"circular reference at {coordinate}")
    cell = sheet[coordinate].value
    if isinstance(cell, str) and cell.startswith("="):
        return evaluate(sheet, cell[1:], seen | {coordinate})
    if cell is None or cell == "":
        return 0.0
    if isinstance(cell, (int, float)):
        return float(cell)
    raise ValueError(f"{coordinate} holds the text {cell!r} where a number is read")


def evaluate(sheet, formula, seen):
    tokens = []
    at = 0
    while at < len(formula):
        match = TOKEN.match(formula, at)
        if not match:
            raise ValueError(f"formula not read: {formula!r}")
        tokens.append(match)
        at = match.end()
    position = 0

    def atom():
        nonlocal position
        token = tokens[position]
        position += 1
        text = token.group(1)
        if token.group(2):
            low_col, low_row, high_col, high_row = range_boundaries(token.group(2))
            return sum(value(sheet, sheet.cell(r, c).coordinate, seen)
                       for r in range(low_row, high_row + 1)
                       for c in range(low_col, high_col + 1))
        if text == "(":
            result = expression()
            position += 1
            return result
        if text == "-":
            return -atom()
        if text[0].isalpha():
            return value(sheet, text, seen)
        return float(text)

    def term():
        nonlocal position
        result = atom()
        while position < len(tokens) and tokens[position].group(1) in "*/":
            operator = tokens[position].group(1)
            position += 1
            right = atom()
            result = result * right if operator == "*" else result / right
        return result

    def expression():
        nonlocal position
        result = term()
        while position < len(tokens) and tokens[position].group(1) in "+-":
            operator = tokens[position].group(1)
            position += 1
            right = term()
            result = result + right if operator == "+" else result - right
        return result

    return expression()


def main():
    sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
    totals = {}
    for row in sheet.iter_rows():
        labels = [str(cell.value).strip().upper() for cell in row if isinstance(cell.value, str)]
        for label, key in (("TOTAL HT", "ht"), ("TOTAL TTC", "ttc")):
            if label in labels:
                last = max(cell.column for cell in row if cell.value is not None)
                totals[key] = value(sheet, sheet.cell(row[0].row, last).coordinate, frozenset())
    json.dump(totals, sys.stdout)


if __name__ == "__main__":
    main()
