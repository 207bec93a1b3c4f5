"""Prints every cell of a workbook's first sheet that holds a value, one per line, read with
openpyxl: row and column (from 1), then the value as JSON (a text or a number).

Usage: /usr/bin/python3 read_sheet.py WORKBOOK.xlsx
"""

import json
import sys

import openpyxl


def main():
    sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                print(f"{cell.row}\t{cell.column}\t{json.dumps(cell.value, ensure_ascii=False)}")


if __name__ == "__main__":
    main()
