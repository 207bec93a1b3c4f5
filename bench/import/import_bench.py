#!/usr/bin/python3
"""Times `bordereau-cli importer` on a 10,000-line workbook, and on one in a buyer's DPGF shape
(goal: 1 s each), and prints its peak memory, and that of the hostile workbooks of the tests,
against ten times the file plus 50 MB;
then times `bordereau-cli remplir` filling the same workbook with the imported project's
prices (goal: 1 s) and prints its peak memory.

usage: import_bench.py CLI [RUNS]
"""
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import json

import xlsxwriter

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "import"))
import make_workbooks  # noqa: E402

MB = 1024 * 1024


def ten_thousand_lines(path, constant_memory):
    wb = xlsxwriter.Workbook(str(path), {"constant_memory": constant_memory})
    ws = wb.add_worksheet("BPU")
    ws.write_row(0, 0, ["Objet : Bench"])
    ws.write_row(2, 0, make_workbooks.HEADING)
    row = 3
    for lot in range(10):
        ws.write_row(row, 0, ["LOT %d - OUVRAGES %d" % (lot + 1, lot + 1)])
        row += 1
        for line in range(1000):
            ws.write_row(row, 0, ["%d.%04d" % (lot + 1, line + 1),
                                  "Béton armé dosé à 350 kg/m³ pour ouvrage n° %d" % line,
                                  "m³", 12.5 + line, "1 234,50"])
            ws.write_formula(row, 5, "=D%d*E%d" % (row + 1, row + 1), None, 0)
            row += 1
        ws.write_row(row, 1, ["Sous-total lot %d" % (lot + 1)])
        row += 1
    wb.close()


def ten_thousand_dpgf_lines(path):
    """The same count in a buyer's DPGF shape: a cover sheet first, price numbers in a column
    without a heading, the economist's quantities beside the bidder's empty ones, rounded amount
    formulas, a mention now and then, and a prorata after the total HT."""
    wb = xlsxwriter.Workbook(str(path), {"constant_memory": True})
    cover = wb.add_worksheet("Page de garde")
    cover.write_row(0, 0, ["Objet : Bench"])
    ws = wb.add_worksheet("DPGF")
    ws.write_row(0, 0, [None, "Désignation des ouvrages", "U", "Quantité économiste",
                        "Quantité entreprise", "Prix unitaire", "Montant"])
    row = 1
    for lot in range(10):
        ws.write_row(row, 0, ["%d" % (lot + 1), "OUVRAGES %d" % (lot + 1)])
        ws.write_formula(row, 4, "=D%d" % row, None, 0)
        row += 1
        for line in range(1000):
            ws.write_row(row, 0, ["%d.%d.%d" % (lot + 1, line // 100 + 1, line % 100 + 1),
                                  "Béton armé dosé à 350 kg/m³ pour ouvrage n° %d" % line,
                                  "m³", 12.5 + line])
            if line % 50 == 0:
                ws.write(row, 5, "PM")
            ws.write_formula(row, 6, "=ROUND(E%d*F%d,2)" % (row + 1, row + 1), None, 0)
            row += 1
    ws.write_row(row, 1, ["Total HT"])
    ws.write_formula(row, 6, "=SUM(G2:G%d)" % row, None, 0)
    ws.write_row(row + 1, 1, ["Prorata 1,5 %"])
    ws.write_formula(row + 1, 6, "=G%d*0.015" % (row + 1), None, 0)
    wb.close()


def run(cli, path, output, command=("importer",)):
    start = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-f", "%M %U %S", cli, command[0], str(path)] +
                            [str(a) for a in command[1:]] + ["-o", str(output)],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    peak, user, system = result.stderr.strip().splitlines()[-1].split()
    run.cpu = float(user) + float(system)  # the time spent computing, whatever else runs
    return result.returncode, elapsed, int(peak)


def main():
    cli = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        output = folder / "out.json"
        print("Import of 10,000 lines (10 lots), median of %d runs:" % runs)
        fills = []
        for name, constant in (("shared strings", False), ("inline strings", True)):
            path = folder / ("bench-%s.xlsx" % name.split()[0])
            ten_thousand_lines(path, constant)
            results = [run(cli, path, output) for _ in range(runs)]
            assert all(code == 0 for code, _, _ in results), "import failed"
            median = statistics.median(elapsed for _, elapsed, _ in results)
            peak = max(kib for _, _, kib in results) / 1024
            print("  %-15s %8.3f s (goal 1 s: %s)   peak %6.1f MB" %
                  (name, median, "ok" if median <= 1 else "MISSED", peak))
            fills.append((name, path))
        path = folder / "bench-dpgf.xlsx"
        ten_thousand_dpgf_lines(path)
        results = [run(cli, path, output) for _ in range(runs)]
        assert all(code == 0 for code, _, _ in results), "import failed"
        median = statistics.median(elapsed for _, elapsed, _ in results)
        peak = max(kib for _, _, kib in results) / 1024
        print("  %-15s %8.3f s (goal 1 s: %s)   peak %6.1f MB" %
              ("DPGF shape", median, "ok" if median <= 1 else "MISSED", peak))

        print("Fill of the same workbooks with every line priced, median of %d runs:" % runs)
        for name, path in fills:
            project = folder / "priced.json"
            assert run(cli, path, project)[0] == 0, "import failed"
            data = json.loads(project.read_text(encoding="utf-8"))
            for k, row in enumerate(r for r in data["rows"] if "section" not in r):
                row["prix_unit"] = 10 + k % 97 * 1.25
            project.write_text(json.dumps(data, ensure_ascii=False), encoding="utf-8")
            offer = folder / "offre.xlsx"
            results, cpu = [], []
            for _ in range(runs):
                results.append(run(cli, path, offer, ("remplir", project)))
                cpu.append(run.cpu)
            assert all(code == 0 for code, _, _ in results), "fill failed"
            median = statistics.median(elapsed for _, elapsed, _ in results)
            peak = max(kib for _, _, kib in results) / 1024
            bound = 10 * path.stat().st_size / MB + 50
            print("  %-15s %8.3f s (goal 1 s: %s, CPU %.3f s)   peak %6.1f MB / bound %6.1f MB %s"
                  % (name, median, "ok" if median <= 1 else "MISSED", statistics.median(cpu),
                     peak, bound, "ok" if peak <= bound else "OVER"))

        make_workbooks.with_openpyxl(folder / "openpyxl.xlsx")
        make_workbooks.hostile(folder)
        print("Hostile workbooks: exit code, time, peak memory against 10 × file + 50 MB:")
        for name in ("million-rows.xlsx", "big-cell.xlsx", "bomb.xlsx", "repeated.ods",
                     "dtd.xlsx"):
            path = folder / name
            code, elapsed, kib = run(cli, path, output)
            bound = 10 * path.stat().st_size / MB + 50
            print("  %-18s exit %d %7.2f s   peak %6.1f MB / bound %6.1f MB %s" %
                  (name, code, elapsed, kib / 1024, bound, "ok" if kib / 1024 <= bound else "OVER"))


if __name__ == "__main__":
    main()
