#!/usr/bin/python3
"""Gives a project (as scripts/make-sample writes it) contract terms, STATEMENTS monthly
statements and, on every price row, a cumulative per statement rising to its quantity, one
row in ten billed by percentage and one in fifty corrected downwards once; the same for the
same input.

Usage: bench/progress/add_statements.py IN.json OUT.json [STATEMENTS]
"""

import json
import random
import sys


def main():
    source, target = sys.argv[1], sys.argv[2]
    statements = int(sys.argv[3]) if len(sys.argv) > 3 else 12
    with open(source, encoding="utf-8") as file:
        project = json.load(file)
    draw = random.Random(28)
    project["marche"] = {"retenue_garantie": 0.1, "plafond_retenue": 0.07, "avance": 100000.0,
                         "avance_debut": 0.0, "avance_fin": 0.8}
    project["situations"] = [{"date": f"28/{month:02d}/2027", "penalites": 0.0}
                             for month in range(1, statements + 1)]
    for index, row in enumerate(project["rows"]):
        if "section" in row and "quantite" not in row:
            continue
        done = sorted(draw.random() for _ in range(statements))
        if index % 10 == 0:
            row["avancement"] = [round(share, 2) for share in done]
            continue
        quantity = float(row.get("quantite", 1) or 1)
        cumulative = [round(quantity * share, 2) for share in done]
        if index % 50 == 1 and statements > 2:
            cumulative[statements // 2] = cumulative[statements // 2 - 1] * 0.9
        row["executes"] = cumulative
    with open(target, "w", encoding="utf-8") as file:
        json.dump(project, file, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
