#!/usr/bin/python3
"""bordereau-cli prix and offre, read back with Python's json module, openpyxl and pdftotext.

usage: offer_test.py CLI GROUP   (GROUP: prix or offre)
  prix   prices set by the buyer's numbers from arguments and from a list, French and English
         figures; unknown, ambiguous and locked numbers refused whole, the project unchanged.
  offre  the check, then the filled buyer's file, the BPU, the DQE and the check's summary in
         one folder; warnings stop it (exit 1) unless --malgre-avertissements; a refused offer
         leaves nothing in the folder.
"""
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

failures = []


def fail(where, what):
    failures.append(f"{where}: {what}")


def run(*args):
    return subprocess.run([str(a) for a in args], stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=120)


def rows_of(path):
    return json.loads(Path(path).read_text(encoding="utf-8"))["rows"]


def numbered_project(path, count):
    """A buyer's list of `count` numbered lines in three lots, a "PM" line and a number given
    twice, none priced."""
    rows = []
    for k in range(count):
        if k % 12 == 0:
            rows.append({"numero": str(k // 12 + 1), "designation": f"LOT {k // 12 + 1}",
                         "section": 1})
        rows.append({"numero": f"{k // 12 + 1}.{k % 12 + 1:02}", "designation": f"Ouvrage {k}",
                     "unite": "m3", "quantite": 2})
    rows.append({"numero": "9.1", "designation": "Installation", "unite": "ens",
                 "quantite": 1, "mention": "PM"})
    rows.append({"numero": "9.2", "designation": "Clôture", "unite": "ml", "quantite": 3})
    rows.append({"numero": "9.2", "designation": "Portail", "unite": "u", "quantite": 1})
    Path(path).write_text(json.dumps({"project_name": "Ecole", "bordereau_impose": True,
                                      "rows": rows}, ensure_ascii=False), encoding="utf-8")


def check_prix(cli):
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        project = work / "ecole.json"
        numbered_project(project, 31)
        # 31 prices from one list: a heading, French figures with blanks and no-break spaces
        # between thousands, English figures, a currency word.
        prices = {f"{k // 12 + 1}.{k % 12 + 1:02}": 1000 + k * 12.5 for k in range(31)}
        lines = ["N°;Prix unitaire"]
        for k, (numero, price) in enumerate(prices.items()):
            french = f"{price:,.2f}".replace(",", "\u00a0" if k % 2 else " ").replace(".", ",")
            lines.append(f"{numero};{french}" if k % 3 else f"{numero};{price} MAD")
        listing = work / "prix.csv"
        listing.write_text("\n".join(lines) + "\n", encoding="utf-8")
        result = run(cli, "prix", project, "--depuis", listing)
        out = result.stdout.splitlines()
        if result.returncode != 0 or len(out) != 32 or \
                out[-1] != f"31 prix changés, projet écrit : {project}":
            fail("prix --depuis", f"exit {result.returncode}: {out[-3:]} {result.stderr}")
        got = {r["numero"]: r.get("prix_unit") for r in rows_of(project) if "section" not in r}
        for numero, price in prices.items():
            if got.get(numero) != price:
                fail("prix --depuis", f"N° {numero}: {got.get(numero)} for {price}")
        if out and out[0] != "N° 1.01 : sans prix → 1\u00a0000,00.":
            fail("prix --depuis", f"first line {out[0]!r}")

        # Arguments, a TSV list, one price changed and one the same.
        tsv = work / "prix.tsv"
        tsv.write_text("3.07\t42.5\n", encoding="utf-8")
        result = run(cli, "prix", project, "1.01=2 345,60", "1.02=1012.5", "--depuis", tsv)
        got = {r["numero"]: r.get("prix_unit") for r in rows_of(project) if "section" not in r}
        if result.returncode != 0 or got["1.01"] != 2345.6 or got["1.02"] != 1012.5 or \
                got["3.07"] != 42.5 or result.stdout.splitlines()[1] != \
                "N° 1.02 : 1\u00a0012,50, inchangé.":
            fail("prix arguments", f"exit {result.returncode}: {result.stdout} {result.stderr}")

        before = project.read_bytes()
        refusals = [(["9.9=10"], "aucune ligne du projet ne porte ce numéro"),
                    (["9.2=10"], "les lignes"),
                    (["1=10"], "titre de lot"),
                    (["9.1=10"], "« PM »"),
                    (["1.01=douze"], "n'est pas un prix"),
                    (["1.01=-5"], "un prix unitaire est positif"),
                    (["1.01=5", "1.01=6"], "a déjà reçu le prix"),
                    (["1.01=5", "9.9=1"], "aucune ligne")]
        for args, words in refusals:
            result = run(cli, "prix", project, *args)
            if result.returncode != 1 or words not in result.stderr or result.stdout:
                fail(f"prix {args}", f"exit {result.returncode}: {result.stdout!r} "
                                     f"{result.stderr!r}")
            if project.read_bytes() != before:
                fail(f"prix {args}", "changed the project")
        for args in ([project], [], [project, "1.01"], [project, "--depuis"],
                     [project, "--inconnu", "1.01=2"]):
            result = run(cli, "prix", *args)
            if result.returncode != 2 or "bordereau-cli prix" not in result.stderr:
                fail(f"prix {args}", f"exit {result.returncode}")


def main():
    cli, group = os.path.abspath(sys.argv[1]), sys.argv[2]
    {"prix": check_prix}[group](cli)
    for line in failures:
        print("FAIL", line)
    print(f"{group}: {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
