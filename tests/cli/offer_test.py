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


def buyer_workbook(path, lines=60):
    """A buyer's bordereau of `lines` lines in lots, amounts and totals as formulas, and the
    "Arrêté" sentence already written."""
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "BPU"
    ws.append(["N°", "Désignation", "Unité", "Quantité", "Prix unitaire HT", "Montant HT"])
    first = ws.max_row + 1
    for k in range(lines):
        if k % 12 == 0:
            ws.append([str(k // 12 + 1), f"LOT {k // 12 + 1}"])
        r = ws.max_row + 1
        ws.append([f"{k // 12 + 1}.{k % 12 + 1:02}", f"Ouvrage scolaire {k + 1}", "m2", 1.5 + k,
                   None, f"=D{r}*E{r}"])
    last = ws.max_row
    ws.append([None, "Total HT", None, None, None, f"=SUM(F{first}:F{last})"])
    ws.append([None, "TVA 20 %", None, None, None, f"=F{last + 1}*20%"])
    ws.append([None, "Total TTC", None, None, None, f"=F{last + 1}+F{last + 2}"])
    wb.save(path)


def imported_priced(cli, work, name="ecole"):
    """The buyer's file, its project imported beside it with a heading and every line priced
    by `prix`; returns (buyer, project)."""
    buyer, project = work / f"{name}.xlsx", work / f"{name}.json"
    buyer_workbook(buyer)
    if run(cli, "importer", buyer, "-o", project).returncode != 0:
        fail("offre", "import refused")
    data = json.loads(project.read_text(encoding="utf-8"))
    data.update(project_name="Groupe scolaire", client_name="Commune", date="18/12/2026",
                soumissionnaire="Atlas BTP")
    project.write_text(json.dumps(data, ensure_ascii=False), encoding="utf-8")
    pairs = [f"{r['numero']}={100 + k},50" for k, r in
             enumerate(r for r in data["rows"] if "section" not in r)]
    if run(cli, "prix", project, *pairs).returncode != 0:
        fail("offre", "prix refused")
    return buyer, project


def listing(folder):
    return sorted(p.name for p in folder.iterdir()) if folder.exists() else None


def check_offre(cli):
    import openpyxl
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        buyer, project = imported_priced(cli, work)
        out = work / "offre"
        names = ["bpu_Groupe_scolaire.pdf", "controle_Groupe_scolaire.txt",
                 "dqe_Groupe_scolaire.pdf", "ecole_offre.xlsx"]
        result = run(cli, "offre", project, "-o", out)
        if result.returncode != 0 or listing(out) != names or \
                result.stdout.splitlines() != [f"Fichier écrit : {out / n}" for n in
                                               (names[3], names[0], names[2], names[1])]:
            fail("offre", f"exit {result.returncode}: {result.stdout} {result.stderr} "
                          f"{listing(out)}")
            return
        sheet = openpyxl.load_workbook(out / "ecole_offre.xlsx")["BPU"]
        if sheet["E3"].value != 100.5 or sheet["E4"].value != 101.5:
            fail("offre filled", f"E3 {sheet['E3'].value}, E4 {sheet['E4'].value}")
        bpu = run("pdftotext", "-layout", out / names[0], "-").stdout
        dqe = run("pdftotext", "-layout", out / names[2], "-").stdout
        if "Ouvrage scolaire 60" not in bpu or "cent" not in bpu or "Soumissionnaire" not in dqe:
            fail("offre documents", f"{bpu[:300]!r} {dqe[:300]!r}")
        summary = (out / names[1]).read_text(encoding="utf-8")
        for words in ("Contrôle de l'offre : Groupe scolaire", "ecole_offre.xlsx",
                      "Prix unitaires écrits : 60", "Aucune anomalie."):
            if words not in summary:
                fail("offre summary", f"{words!r} not in {summary!r}")

        # The workbooks, over the earlier offer; only the BPDE.
        result = run(cli, "offre", project, "-o", out, "--xlsx", "--documents", "bpde")
        if result.returncode != 0 or "bordereau_Groupe_scolaire.xlsx" not in listing(out) or \
                [n for n in listing(out) if n.startswith(".")]:
            fail("offre --xlsx", f"exit {result.returncode}: {result.stderr} {listing(out)}")

        # A warning stops it, nothing written, unless the bidder goes on knowingly.
        data = json.loads(project.read_text(encoding="utf-8"))
        data["soumissionnaire"] = ""
        data["rows"][1].pop("prix_unit")
        project.write_text(json.dumps(data, ensure_ascii=False), encoding="utf-8")
        fresh = work / "nouvelle"
        result = run(cli, "offre", project, "-o", fresh)
        warnings = ["N° 1.01 : prix unitaire absent.", "En-tête : « Soumissionnaire » est vide."]
        if result.returncode != 1 or result.stdout.splitlines() != warnings or \
                "--malgre-avertissements" not in result.stderr or fresh.exists():
            fail("offre warned", f"exit {result.returncode}: {result.stdout} {result.stderr}")
        result = run(cli, "offre", project, "-o", fresh, "--malgre-avertissements")
        summary = (fresh / names[1]).read_text(encoding="utf-8") if fresh.exists() else ""
        if result.returncode != 0 or not all(w in summary for w in warnings):
            fail("offre despite warnings", f"exit {result.returncode}: {result.stderr} {summary}")

        # A fill that would be refused (a line changed) leaves the folder as it was.
        data["rows"][2]["designation"] = "Autre ouvrage"
        project.write_text(json.dumps(data, ensure_ascii=False), encoding="utf-8")
        before = listing(out)
        result = run(cli, "offre", project, "-o", out, "--malgre-avertissements")
        if result.returncode != 1 or listing(out) != before or not result.stderr:
            fail("offre fill refused", f"exit {result.returncode}: {result.stderr} {listing(out)}")

        # The buyer's file neither beside the project nor named.
        buyer.rename(work / "ailleurs.xlsx")
        result = run(cli, "offre", project, "-o", fresh / "x")
        if result.returncode != 1 or "--acheteur" not in result.stderr or (fresh / "x").exists():
            fail("offre without buyer", f"exit {result.returncode}: {result.stderr}")

        # A document the workbook cannot hold: refused for --xlsx, written as a PDF.
        long = work / "long.json"
        long.write_text(json.dumps({"project_name": "Long", "rows": [
            {"designation": "é" * 32768, "unite": "m", "quantite": 1, "prix_unit": 2}]}),
            encoding="utf-8")
        result = run(cli, "offre", long, "-o", work / "long", "--xlsx")
        if result.returncode != 1 or not result.stdout.startswith("Export bpu, dqe : ") or \
                (work / "long").exists():
            fail("offre refused", f"exit {result.returncode}: {result.stdout} {result.stderr}")
        if run(cli, "offre", long, "-o", work / "long").returncode != 0:
            fail("offre long pdf", "refused")

        # An output that is an input, by its name in the folder.
        inside = work / "dedans"
        inside.mkdir()
        named = inside / "controle_Long.txt"
        named.write_bytes(long.read_bytes())
        result = run(cli, "offre", named, "-o", inside)
        if result.returncode != 1 or "Écriture refusée" not in result.stderr or \
                listing(inside) != ["controle_Long.txt"]:
            fail("offre over its input", f"exit {result.returncode}: {result.stderr}")
        for args in ([long], [long, "-o"], [long, "-o", out, "--documents", "bpu,bpu"],
                     [long, "-o", out, "--documents", "devis"], [long, "-o", out, "--pdf", "--xlsx"]):
            result = run(cli, "offre", *args)
            if result.returncode != 2 or "bordereau-cli offre" not in result.stderr:
                fail(f"offre {args}", f"exit {result.returncode}")


def main():
    cli, group = os.path.abspath(sys.argv[1]), sys.argv[2]
    {"prix": check_prix, "offre": check_offre}[group](cli)
    for line in failures:
        print("FAIL", line)
    print(f"{group}: {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
