#!/usr/bin/python3
"""Makes a 10,000-line buyer's workbook whose amounts, lot sub-totals, total, TVA and TTC are
formulas, imports and prices it, then runs fill_bench on it: the fill's time (goal 1 s) and
the share of it the formulas take (goal 20 %), printed in one run.

usage: fill_bench.py CLI FILL_BENCH [RUNS]
"""
import json
import subprocess
import sys
import tempfile
from pathlib import Path

import xlsxwriter


def workbook(path):
    wb = xlsxwriter.Workbook(str(path))
    ws = wb.add_worksheet("BPU")
    ws.write_row(0, 0, ["Objet : Bench"])
    ws.write_row(2, 0, ["N° prix", "Désignation des ouvrages", "Unité", "Quantité",
                        "P.U. HT (en chiffres)", "Montant HT"])
    row = 3
    subtotals = []
    for lot in range(10):
        ws.write_row(row, 0, ["LOT %d - OUVRAGES %d" % (lot + 1, lot + 1)])
        row += 1
        first = row + 1
        for line in range(1000):
            ws.write_row(row, 0, ["%d.%04d" % (lot + 1, line + 1),
                                  "Béton armé dosé à 350 kg/m³ pour ouvrage n° %d" % line,
                                  "m³", 12.5 + line])
            ws.write_formula(row, 5, "=D%d*E%d" % (row + 1, row + 1), None, 0)
            row += 1
        ws.write_row(row, 1, ["Sous-total lot %d" % (lot + 1)])
        ws.write_formula(row, 5, "=SUBTOTAL(9,F%d:F%d)" % (first, row), None, 0)
        subtotals.append("F%d" % (row + 1))
        row += 1
    ws.write_row(row, 1, ["Total HT"])
    ws.write_formula(row, 5, "=" + "+".join(subtotals), None, 0)
    ws.write_row(row + 1, 1, ["TVA 20 %"])
    ws.write_formula(row + 1, 5, "=F%d*0.2" % (row + 1), None, 0)
    ws.write_row(row + 2, 1, ["Total TTC"])
    ws.write_formula(row + 2, 5, "=F%d+F%d" % (row + 1, row + 2), None, 0)
    wb.close()


def main():
    cli, bench = sys.argv[1], sys.argv[2]
    runs = sys.argv[3] if len(sys.argv) > 3 else "5"
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        buyer, project = folder / "bpu.xlsx", folder / "bpu.json"
        workbook(buyer)
        subprocess.run([cli, "importer", str(buyer), "-o", str(project)], check=True,
                       stdout=subprocess.DEVNULL)
        data = json.loads(project.read_text(encoding="utf-8"))
        for k, row in enumerate(r for r in data["rows"] if "section" not in r):
            row["prix_unit"] = 10 + k % 97 * 1.25
        project.write_text(json.dumps(data, ensure_ascii=False), encoding="utf-8")
        print("Fill of 10,000 lines (10 lots, amounts and totals as formulas), median of %s "
              "runs:" % runs)
        subprocess.run([bench, str(buyer), str(project), str(folder / "offre.xlsx"), runs],
                       check=True)


if __name__ == "__main__":
    main()
