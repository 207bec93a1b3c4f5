#!/usr/bin/python3
"""bordereau-cli offre on an imported, priced 60-line buyer's bordereau (goal 1 s): the check,
the buyer's file filled, the BPU and the DQE in PDF and the summary, timed over a few runs; the
median and the slowest are printed.

usage: offer_bench.py CLI [RUNS]
"""
import json
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import openpyxl


def buyer_workbook(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "BPU"
    ws.append(["N°", "Désignation", "Unité", "Quantité", "Prix unitaire HT", "Montant HT"])
    first = ws.max_row + 1
    for k in range(60):
        if k % 12 == 0:
            ws.append([str(k // 12 + 1), f"LOT {k // 12 + 1} - OUVRAGES"])
        r = ws.max_row + 1
        ws.append([f"{k // 12 + 1}.{k % 12 + 1:02}",
                   f"Béton armé dosé à 350 kg/m³ pour ouvrage scolaire n° {k + 1}", "m³",
                   1.5 + k, None, f"=D{r}*E{r}"])
    last = ws.max_row
    ws.append([None, "Total HT", None, None, None, f"=SUM(F{first}:F{last})"])
    ws.append([None, "TVA 20 %", None, None, None, f"=F{last + 1}*20%"])
    ws.append([None, "Total TTC", None, None, None, f"=F{last + 1}+F{last + 2}"])
    wb.save(path)


def main():
    cli = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        buyer, project = folder / "ecole.xlsx", folder / "ecole.json"
        buyer_workbook(buyer)
        subprocess.run([cli, "importer", str(buyer), "-o", str(project)], check=True,
                       stdout=subprocess.DEVNULL)
        data = json.loads(project.read_text(encoding="utf-8"))
        data.update(project_name="Groupe scolaire", client_name="Commune", date="18/12/2026",
                    soumissionnaire="Atlas BTP")
        project.write_text(json.dumps(data, ensure_ascii=False), encoding="utf-8")
        prices = [f"{r['numero']}={120 + k * 7.5}" for k, r in
                  enumerate(r for r in data["rows"] if "section" not in r)]
        subprocess.run([cli, "prix", str(project), *prices], check=True,
                       stdout=subprocess.DEVNULL)
        times = []
        for run in range(runs):
            start = time.perf_counter()
            subprocess.run([cli, "offre", str(project), "-o", str(folder / f"offre{run}")],
                           check=True, stdout=subprocess.DEVNULL)
            times.append(time.perf_counter() - start)
    print(f"offre, 60 lignes importées et chiffrées : médiane {statistics.median(times):.3f} s, "
          f"pire {max(times):.3f} s sur {runs} (objectif 1 s)")


if __name__ == "__main__":
    main()
