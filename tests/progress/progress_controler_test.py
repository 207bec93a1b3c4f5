"""bordereau-cli controler on progress statements: each small project, the lines it prints
and its exit code (warnings alone do not fail the check)."""

import json
import os
import subprocess
import sys
import tempfile



def project(situations, rows, marche=None):
    text = {"tva": "20", "arrondi_centime": True, "situations": situations, "rows": rows}
    if marche is not None:
        text["marche"] = marche
    return text


def row(**members):
    line = {"designation": "Fouilles", "unite": "m³", "quantite": 100, "prix_unit": 10}
    line.update(members)
    return line


TWO = [{"date": "31/01/2027"}, {"date": "28/02/2027"}]

CASES = [
    ("cumul en baisse", project(TWO, [row(executes=[40, 30])]), 1,
     ["Ligne 1 : le cumul baisse de 40,00 à la situation 1 à 30,00 à la situation 2."]),
    ("pourcentage en baisse", project(TWO, [row(avancement=[0.5, 0.25])]), 1,
     ["Ligne 1 : le cumul baisse de 0,50 à la situation 1 à 0,25 à la situation 2."]),
    ("dépassement, un avertissement seul", project(TWO, [row(executes=[120, None])]), 0,
     ["Attention : Ligne 1 : le cumul de la situation 1 (120,00) dépasse la quantité du "
      "marché (100,00)."]),
    ("dates à rebours",
     project([{"date": "28/02/2027"}, {"date": "31/01/2027"}], [row(executes=[1, 2])]), 1,
     ["Situation 2 : sa date (31/01/2027) précède celle de la situation précédente."]),
    ("date illisible", project([{"date": "fin janvier"}], [row()]), 1,
     ["Situation 1 : la date « fin janvier » ne se lit pas comme JJ/MM/AAAA."]),
    ("les deux membres", project(TWO, [row(executes=[1], avancement=[0.1])]), 1,
     ["Ligne 1 : « executes » et « avancement » ne vont pas ensemble ; une ligne se facture "
      "soit en quantité, soit en pourcentage."]),
    ("rien à redire", project(TWO, [row(executes=[10, None])],
                              {"retenue_garantie": 0.1, "avance": 100}), 0,
     ["Aucune anomalie."]),
]

# Refused as the file is read: controler says why, as every command does, and fails.
REFUSED = [
    ("retenue hors bornes", project(TWO, [row()], {"retenue_garantie": 1.5}),
     "Le membre « marche.retenue_garantie » vaut 1.5 : une part entre 0 et 1 est attendue "
     "(0.10 pour 10 %)."),
    ("avance hors bornes", project(TWO, [row()], {"avance": 10, "avance_fin": 1.2}),
     "Le membre « marche.avance_fin » vaut 1.2 : une part entre 0 et 1 est attendue "
     "(0.10 pour 10 %)."),
]


def run(cli, folder, name, text):
    path = os.path.join(folder, name.replace(" ", "_") + ".json")
    with open(path, "w", encoding="utf-8") as file:
        json.dump(text, file, ensure_ascii=False)
    return subprocess.run([cli, "controler", path], capture_output=True, text=True), path


def main():
    cli = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for name, text, code, lines in CASES:
            done, _ = run(cli, folder, name, text)
            expected = "".join(line + "\n" for line in lines)
            if done.returncode != code or done.stdout != expected or done.stderr:
                failures.append(f"{name}: exit {done.returncode} (attendu {code}), "
                                f"sortie {done.stdout!r} (attendu {expected!r}), {done.stderr!r}")
        for name, text, reason in REFUSED:
            done, path = run(cli, folder, name, text)
            expected = f"Le fichier « {path} » est refusé. {reason}\n"
            if done.returncode != 1 or done.stderr != expected:
                failures.append(f"{name}: exit {done.returncode}, erreur {done.stderr!r} "
                                f"(attendu {expected!r})")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
