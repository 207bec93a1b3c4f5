"""Prints the cells of a bordereau workbook's one sheet as a JSON object, read with openpyxl:
{"sheets": [names], "cells": {"A1": value, ...}}, numbers as numbers and texts as texts.

Usage: /usr/bin/python3 workbook_cells.py WORKBOOK.xlsx
"""

import json
import sys

import openpyxl


def main():
    book = openpyxl.load_workbook(sys.argv[1])
    sheet = book.worksheets[0]
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                cells[cell.coordinate] = cell.value
    json.dump({"sheets": book.sheetnames, "cells": cells}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
