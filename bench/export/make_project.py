"""Writes a sample project of N price rows, the same for every run.

Usage: /usr/bin/python3 make_project.py N PROJECT.json [ROWS.tsv]
ROWS.tsv, when asked for, holds the same rows for the bare libxlsxwriter program:
designation, unit, quantity and unit price, tab-separated, one row per line.
"""

import json
import random
import sys

WORKS = ["Terrassement en pleine masse", "Béton de propreté dosé à 150 kg/m³",
         "Béton armé pour semelles", "Maçonnerie en agglos de 20", "Enduit extérieur",
         "Chape ciment", "Carrelage grès cérame 60×60", "Peinture vinylique",
         "Étanchéité multicouche", "Menuiserie aluminium", "Faux plafond en plâtre",
         "Canalisation PVC Ø110"]
UNITS = ["m3", "m2", "ml", "U", "kg", "ens", "forfait"]


def rows(count):
    rng = random.Random(20260501)
    for i in range(count):
        yield {
            "designation": f"{WORKS[i % len(WORKS)]} — lot {i // 100 + 1}, poste {i + 1}",
            "unite": UNITS[rng.randrange(len(UNITS))],
            "quantite": round(rng.uniform(0.5, 500), 2),
            "prix_unit": round(rng.uniform(5, 25000), 2),
        }


def main():
    count, project_path = int(sys.argv[1]), sys.argv[2]
    project_rows = list(rows(count))
    project = {"project_name": "Projet de mesure", "client_name": "Client", "date": "01/05/2026",
               "currency": "MAD", "tva": "20", "rows": project_rows}
    with open(project_path, "w", encoding="utf-8") as f:
        json.dump(project, f, ensure_ascii=False, indent=2)
    if len(sys.argv) > 3:
        with open(sys.argv[3], "w", encoding="utf-8") as f:
            for row in project_rows:
                f.write(f"{row['designation']}\t{row['unite']}\t"
                        f"{row['quantite']!r}\t{row['prix_unit']!r}\n")


if __name__ == "__main__":
    main()
