"""Writes a project's rows again with section rows among them: a lot before every LOT_ROWS price
rows and a chapter before every CHAPTER_ROWS within a lot (not at its start), the price rows
unchanged.

Usage: /usr/bin/python3 add_sections.py IN.json OUT.json [LOT_ROWS CHAPTER_ROWS]
"""

import json
import sys


def main():
    if len(sys.argv) not in (3, 5):
        sys.exit(__doc__.strip())
    lot_rows, chapter_rows = (int(n) for n in sys.argv[3:5]) if len(sys.argv) == 5 else (250, 50)
    with open(sys.argv[1], encoding="utf-8") as f:
        project = json.load(f)
    rows = []
    for i, row in enumerate(project["rows"]):
        if i % lot_rows == 0:
            rows.append({"designation": f"LOT {i // lot_rows + 1} — OUVRAGES", "section": 1})
        elif i % chapter_rows == 0:
            rows.append({"designation": f"{i % lot_rows // chapter_rows}. CHAPITRE", "section": 2})
        rows.append(row)
    project["rows"] = rows
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        json.dump(project, f, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
