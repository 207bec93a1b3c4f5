"""Writes the rows of a project file as the bare libxlsxwriter program reads them:
designation, unit, quantity and unit price, tab-separated, one row per line.

Usage: /usr/bin/python3 project_to_tsv.py PROJECT.json ROWS.tsv
"""

import json
import sys


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        rows = json.load(f)["rows"]
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        for row in rows:
            quantity = float(row.get("quantite", 0))
            unit_price = float(row.get("prix_unit", 0))
            out.write(f"{row.get('designation', '')}\t{row.get('unite', '')}\t"
                      f"{quantity!r}\t{unit_price!r}\n")


if __name__ == "__main__":
    main()
