#!/usr/bin/python3
"""Writes the school offer trial into FOLDER:

- ecole.xlsx: the buyer's bordereau (BPDE) of a primary school, 56 price lines in five lots,
  amounts as =D*E, a sub-total per lot and the TOTAL HT / TVA 20 % / TOTAL TTC formulas;
- passe_*.json: the bidder's past projects, priced, which the price library learns;
- plan.json: what the estimator knows: each line's price (typed, or taken from the library),
  and for each line the library should propose for, whether its article is right for the work.

Usage: /usr/bin/python3 make_school_trial.py FOLDER
"""

import json
import sys
from pathlib import Path

import openpyxl

# (number, designation, unit, quantity, price the estimator wants, library article), the
# article being (designation, price, right) when the library has one to propose.
LOTS = [
    ("LOT N° 1 : GROS ŒUVRE", [
        ("1.1", "TERRASSEMENTS", [
            ("1.1.01", "Décapage de la terre végétale sur 20 cm d'épaisseur", "m²", 850, 12,
             ("Décapage de la terre végétale sur 20 cm d'épaisseur", 12, True)),
            ("1.1.02", "Fouilles en pleine masse en terrain ordinaire", "m³", 420, 45,
             ("Fouilles en pleine masse en terrain ordinaire", 45, True)),
            ("1.1.03", "Fouilles en rigole ou en tranchée pour semelles", "m³", 180, 60,
             ("Fouilles en rigole pour semelles", 60, True)),
            # Right, yet sharing too few words to be taken unasked.
            ("1.1.04", "Remblai compacté provenant des fouilles", "m³", 300, 30,
             ("Remblai provenant des fouilles, arrosé et damé", 30, True)),
            ("1.1.05", "Évacuation des terres excédentaires à la décharge publique", "m³", 240,
             35, None),
            ("1.1.06", "Hérisson en tout-venant de carrière", "m²", 520, 65, None),
            ("1.1.07", "Film polyane sous dallage", "m²", 520, 12.5, None),
        ]),
        ("1.2", "BÉTON ARMÉ", [
            ("1.2.01", "Béton de propreté dosé à 150 kg/m³", "m³", 18, 900,
             ("Béton de propreté dosé à 150 kg/m³", 900, True)),
            ("1.2.02", "Béton armé pour semelles isolées sous poteaux, y compris amorces "
             "d'élévation", "m³", 45, 2250,
             ("Béton armé pour semelles isolées sous poteaux, y compris amorces d'élévation",
              2250, True)),
            ("1.2.03", "Béton armé pour longrines", "m³", 22, 2400,
             ("Béton armé pour longrines", 2400, True)),
            # Only the semelles article holds all four words; the poteaux one scores higher.
            ("1.2.04", "Béton armé pour poteaux en élévation", "m³", 16, 2950,
             ("Béton armé pour poteaux", 2950, True)),
            ("1.2.05", "Béton armé pour poutres et chaînages", "m³", 20, 2900,
             ("Béton armé pour poutres et chaînages", 2900, True)),
            ("1.2.06", "Béton armé pour dalles", "m³", 38, 2700,
             ("Béton armé pour dalles et planchers", 2700, True)),
            ("1.2.07", "Plancher en corps creux 16+4", "m²", 640, 320, None),
            ("1.2.08", "Dallage en béton armé de 12 cm sur hérisson", "m²", 520, 210, None),
        ]),
        ("1.3", "MAÇONNERIE - ENDUITS", [
            ("1.3.01", "Maçonnerie en agglomérés pleins de 20 cm", "m²", 180, 210,
             ("Maçonnerie en agglomérés creux de 20 cm", 150, False)),
            ("1.3.02", "Maçonnerie en agglomérés creux de 10 cm pour cloisons", "m²", 260, 110,
             ("Maçonnerie en agglomérés creux de 10 cm pour cloisons", 110, True)),
            ("1.3.03", "Mur de clôture en agglomérés, hauteur 2,40 m", "ml", 120, 980,
             ("Mur de clôture en agglomérés, hauteur 2,00 m", 850, False)),
            ("1.3.04", "Enduit intérieur au mortier de ciment", "m²", 1450, 55,
             ("Enduit intérieur au mortier de ciment", 55, True)),
            ("1.3.05", "Enduit extérieur au mortier de ciment", "m²", 680, 70,
             ("Enduit extérieur au mortier de ciment", 70, True)),
            ("1.3.06", "Chape de ciment lissée", "m²", 600, 45, None),
            ("1.3.07", "Appuis de fenêtres en béton préfabriqué", "ml", 64, 120, None),
        ]),
    ]),
    ("LOT N° 2 : ÉTANCHÉITÉ", [
        (None, None, [
            ("2.01", "Forme de pente en béton léger", "m²", 560, 60,
             ("Forme de pente en béton léger", 60, True)),
            ("2.02", "Étanchéité multicouche sur terrasse non accessible", "m²", 560, 165,
             ("Étanchéité multicouche pour terrasse non accessible", 165, True)),
            ("2.03", "Protection lourde en gravillons roulés", "m²", 560, 35, None),
            ("2.04", "Relevés d'étanchéité", "ml", 140, 75,
             ("Relevés d'étanchéité y compris solin", 75, True)),
            ("2.05", "Descentes d'eaux pluviales en PVC Ø 100", "ml", 72, 85,
             ("Descentes d'eaux pluviales en PVC Ø 100", 85, True)),
            ("2.06", "Gargouilles en PVC", "u", 8, 150, None),
        ]),
    ]),
    ("LOT N° 3 : MENUISERIE - REVÊTEMENTS", [
        (None, None, [
            ("3.01", "Carrelage en granito 30x30 pour salles de classe", "m²", 620, 180,
             ("Carrelage en granito 30x30 pour salles de classe", 180, True)),
            ("3.02", "Plinthes en granito", "ml", 480, 35, ("Plinthes en granito", 35, True)),
            ("3.03", "Faïence murale 20x20 pour sanitaires", "m²", 96, 190,
             ("Faïence murale 20x20 pour sanitaires", 190, True)),
            ("3.04", "Porte en bois isoplane 0,90 x 2,10 m", "u", 14, 2600,
             ("Porte en bois isoplane 0,80 x 2,10 m", 2400, False)),
            ("3.05", "Fenêtre en aluminium 1,20 x 1,20 m", "u", 24, 2800,
             ("Fenêtre en aluminium 1,20 x 1,20 m", 2800, True)),
            ("3.06", "Portail métallique à deux vantaux", "u", 2, 6500, None),
            ("3.07", "Grille de protection en fer forgé", "m²", 35, 650, None),
            ("3.08", "Tableau mural en ardoise pour salle de classe", "u", 12, 1800, None),
            ("3.09", "Seuils en marbre", "ml", 30, 180, None),
        ]),
    ]),
    ("LOT N° 4 : ÉLECTRICITÉ", [
        (None, None, [
            ("4.01", "Câble U1000 R2V 4x16 mm²", "ml", 85, 140,
             ("Câble U1000 R2V 4x10 mm²", 95, False)),
            ("4.02", "Câble U1000 R2V 3x2,5 mm²", "ml", 600, 18,
             ("Câble U1000 R2V 3x2,5 mm²", 18, True)),
            ("4.03", "Point lumineux simple allumage", "u", 48, 280,
             ("Point lumineux simple allumage", 280, True)),
            ("4.04", "Prise de courant 2P+T 16 A", "u", 40, 230,
             ("Prise de courant 2P+T 16 A", 230, True)),
            ("4.05", "Réglette étanche LED 2x18 W", "u", 48, 420,
             ("Réglette étanche LED 2x18 W", 420, True)),
            ("4.06", "Tableau divisionnaire équipé", "ens", 1, 9500, None),
            ("4.07", "Mise à la terre par piquet en cuivre", "ens", 1, 3500, None),
            ("4.08", "Hublot étanche pour sanitaires", "u", 10, 250, None),
            ("4.09", "Sonnerie de fin de cours", "u", 2, 650, None),
        ]),
    ]),
    ("LOT N° 5 : PLOMBERIE - PEINTURE", [
        (None, None, [
            ("5.01", "Lavabo en porcelaine vitrifiée avec robinetterie", "u", 12, 950,
             ("Lavabo en porcelaine vitrifiée avec robinetterie", 950, True)),
            ("5.02", "WC à la turque en porcelaine", "u", 10, 1100,
             ("WC à la turque en porcelaine", 1100, True)),
            ("5.03", "Conduite en PEHD Ø 25", "ml", 150, 28, None),
            ("5.04", "Regard de visite 60x60", "u", 6, 1200, None),
            ("5.05", "Fosse septique en béton armé", "ens", 1, 18000, None),
            ("5.06", "Peinture vinylique sur murs intérieurs", "m²", 1450, 25,
             ("Peinture vinylique sur murs intérieurs", 25, True)),
            ("5.07", "Peinture à l'huile sur menuiseries bois", "m²", 180, 45,
             ("Peinture à l'huile sur menuiseries bois", 45, True)),
            ("5.08", "Peinture glycérophtalique sur ferronnerie", "m²", 70, 55, None),
            ("5.09", "Badigeon à la chaux sur murs de clôture", "m²", 300, 15.5, None),
            ("5.10", "Robinet de puisage en laiton", "u", 8, 180, None),
        ]),
    ]),
]

# Articles of the past projects that no line of the school asks for: a library holds more than
# one job needs, and they give the scoring common words to weigh.
OTHER_ARTICLES = [
    ("Béton armé pour voiles", "m³", 2850),
    ("Béton armé pour escaliers", "m³", 3100),
    ("Béton cyclopéen pour gros béton", "m³", 850),
    ("Fouilles en puits", "m³", 95),
    ("Maçonnerie en briques creuses de 8 cm", "m²", 95),
    ("Enduit au plâtre sur plafonds", "m²", 40),
    ("Carrelage en grès cérame 60x60", "m²", 260),
    ("Peinture vinylique sur plafonds", "m²", 22),
    ("Câble U1000 R2V 3x1,5 mm²", "ml", 14),
    ("Lustrerie décorative", "u", 1500),
]

BIDDER = "Atlas Bâtiment SARL"

HEADING = ["N° prix", "Désignation des ouvrages", "Unité", "Quantité",
           "Prix unitaire HT (en chiffres)", "Montant HT"]


def price_lines():
    for _, chapters in LOTS:
        for _, _, lines in chapters:
            yield from lines


def write_buyer(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "BPDE"
    sheet.append(["Appel d'offres ouvert n° 07/2026"])
    sheet.append(["Objet : Construction d'une école primaire de douze classes"])
    sheet.append(["Maître d'ouvrage : Commune d'Aït Melloul"])
    sheet.append([])
    sheet.append(HEADING)
    sub_totals = []
    for lot, chapters in LOTS:
        sheet.append([None, lot])
        first = sheet.max_row + 1
        for number, title, lines in chapters:
            if number is not None:
                sheet.append([number, title])
            for numero, designation, unit, quantity, _, _ in lines:
                row = sheet.max_row + 1
                sheet.append([numero, designation, unit, quantity, None, f"=D{row}*E{row}"])
        last = sheet.max_row
        sheet.append([None, "Sous-total " + lot.split(" : ")[0], None, None, None,
                      f"=SUM(F{first}:F{last})"])
        sub_totals.append(sheet.max_row)
    ht = sheet.max_row + 1
    sheet.append([None, "TOTAL HT", None, None, None, "+".join(f"F{r}" for r in sub_totals)
                  .join(["=", ""])])
    sheet.append([None, "TVA 20 %", None, None, None, f"=F{ht}*0.2"])
    sheet.append([None, "TOTAL TTC", None, None, None, f"=F{ht}+F{ht + 1}"])
    for column, width in zip("ABCDEF", (10, 60, 8, 10, 16, 16)):
        sheet.column_dimensions[column].width = width
    book.save(path)


def project(name, date, rows):
    return {"project_name": name, "client_name": "Commune", "date": date, "currency": "MAD",
            "tva": "20", "soumissionnaire": BIDDER, "rows": rows}


def row(designation, unit, quantity, price):
    return {"designation": designation, "unite": unit, "quantite": quantity, "prix_unit": price}


def write_past_projects(folder):
    """Two past jobs: the school's articles split between them, with the other articles."""
    articles = [(line[5][0], line[2], line[5][1]) for line in price_lines() if line[5]]
    articles += OTHER_ARTICLES
    halves = (articles[0::2], articles[1::2])
    for index, (name, date) in enumerate((("Collège Al Massira", "12/03/2026"),
                                          ("Dispensaire rural", "02/09/2026"))):
        rows = [row(designation, unit, 10, price) for designation, unit, price in halves[index]]
        (folder / f"passe_{index + 1}.json").write_text(
            json.dumps(project(name, date, rows), ensure_ascii=False, indent=1),
            encoding="utf-8")


def write_plan(path):
    lines = []
    for numero, designation, unit, quantity, price, article in price_lines():
        line = {"numero": numero, "designation": designation, "unite": unit,
                "quantite": quantity, "prix": price}
        if article:
            line["article"] = article[0]
            line["juste"] = article[2]
        lines.append(line)
    path.write_text(json.dumps({"lignes": lines}, ensure_ascii=False, indent=1), encoding="utf-8")


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    write_buyer(folder / "ecole.xlsx")
    write_past_projects(folder)
    write_plan(folder / "plan.json")


if __name__ == "__main__":
    main()
