"""The attachement and décompte read back, the workbook with openpyxl and the PDF with
pdftotext: the same figures as bordereau-cli situation --json and as the decimal computation
of statement_oracle_test.py."""

import subprocess
import sys
import tempfile
from decimal import Decimal
from pathlib import Path

import openpyxl

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import statement_oracle_test as oracle  # noqa: E402  (found beside this file)

CASES = [("marche_maroc.json", 3, "Situation n° 3 du 31/03/2027"),
         ("marche_france.json", 2, "Situation n° 2 du 31/05/2027")]

# The recap's labels and the --json member each shows, with its sign in the documents.
RECAP = [("Travaux exécutés HT", "travaux_ht", 1), ("Total TTC", "ttc", 1),
         ("Retenue de garantie", "retenue", -1), ("Remboursement de l'avance",
                                                  "avance_remboursee", -1),
         ("Pénalités", "penalites", -1), ("Net cumulé", "net_cumule", 1),
         ("Situations précédentes", "precedent", -1), ("Montant à payer", "a_payer", 1)]


def french(amount):
    whole, cents = f"{amount:.2f}".split(".")
    sign = "-" if whole.startswith("-") else ""
    digits = whole.lstrip("-")
    groups = []
    while digits:
        groups.insert(0, digits[-3:])
        digits = digits[:-3]
    return sign + " ".join(groups) + "," + cents


def run(*args):
    return subprocess.run(list(args), capture_output=True, text=True, check=True).stdout


def sheet_rows(path):
    return list(openpyxl.load_workbook(path).active.iter_rows(values_only=True))


def check_decompte(cli, project_path, n, subtitle, folder, failures):
    project = oracle.json.loads(project_path.read_text(encoding="utf-8"),
                                parse_float=Decimal, parse_int=Decimal)
    recap = oracle.program_recap(cli, project_path, n)
    words = run(cli, "en-lettres", str(recap["a_payer"]), project["currency"]).strip()
    name = f"{project_path.stem} {n}"
    xlsx, pdf = folder / "d.xlsx", folder / "d.pdf"
    for target in (xlsx, pdf):
        run(cli, "exporter", str(project_path), "--document", "decompte", "--situation", str(n),
            "-o", str(target))

    rows = sheet_rows(xlsx)
    if rows[1][0] != subtitle:
        failures.append(f"{name} classeur : en-tête {rows[1][0]!r}")
    by_label = {row[0]: row[9] for row in rows if isinstance(row[0], str) and row[9] is not None}
    for label, key, sign in RECAP:
        if Decimal(str(by_label.get(label))) != sign * recap[key]:
            failures.append(f"{name} classeur : {label} = {by_label.get(label)}, "
                            f"attendu {sign * recap[key]}")
    priced = [row for row in rows if row[3] is not None and row[0] != "N°"]
    cumulated = sum(Decimal(str(row[10])) for row in priced)
    if cumulated != recap["travaux_ht"]:
        failures.append(f"{name} classeur : montants cumulés {cumulated}")
    for row in priced:
        want = oracle.row_cumulative_amount(
            next(r for r in project["rows"] if r.get("numero") == row[0]), n)
        if Decimal(str(row[10])) != oracle.cents(want):
            failures.append(f"{name} classeur : ligne {row[0]} cumul {row[10]}, attendu {want}")
    if not any(isinstance(row[0], str) and words in row[0] for row in rows):
        failures.append(f"{name} classeur : montant en lettres absent ({words})")

    text = " ".join(run("pdftotext", "-layout", str(pdf), "-").replace("\u00a0", " ").split())
    for expected in [subtitle, words] + [
            f"{label} {french(sign * recap[key])} {project['currency']}"
            for label, key, sign in RECAP]:
        if expected not in text:
            failures.append(f"{name} PDF : « {expected} » absent")


def check_attachement(cli, project_path, n, folder, failures):
    project = oracle.json.loads(project_path.read_text(encoding="utf-8"),
                                parse_float=Decimal, parse_int=Decimal)
    xlsx = folder / "a.xlsx"
    run(cli, "exporter", str(project_path), "--document", "attachement", "--situation", str(n),
        "-o", str(xlsx))
    for row in sheet_rows(xlsx):
        line = next((r for r in project["rows"] if r.get("numero") == row[0]), None)
        if row[0] is None or line is None:
            continue
        entries = line.get("executes", line.get("avancement", []))
        want = [oracle.cumulative(entries, n - 1), oracle.cumulative(entries, n)]
        got = [Decimal(str(row[4])), Decimal(str(row[6]))]
        if [round(v, 6) for v in got] != [round(v, 6) for v in want]:
            failures.append(f"{project_path.stem} attachement ligne {row[0]} : {got}, "
                            f"attendu {want}")


def main():
    cli, data = sys.argv[1], Path(sys.argv[2])
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for file, n, subtitle in CASES:
            check_decompte(cli, data / file, n, subtitle, Path(folder), failures)
            check_attachement(cli, data / file, n, Path(folder), failures)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
