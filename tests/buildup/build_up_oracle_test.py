"""Checks the sous-détail of bordereau-cli against an independent computation in decimal.

Usage: build_up_oracle_test.py BORDEREAU_CLI

The déboursé sec, K and the derived price of every build-up are computed here from the
project file's own decimal texts, exactly (Python's decimal), and compared with what
`sous-detail --json` gives; then `--appliquer`, `controler`'s findings, the refusals and
the project file round trip of "coefficient_vente".
"""

import json
import os
import random
import subprocess
import sys
import tempfile
from decimal import ROUND_HALF_UP, Decimal, getcontext

getcontext().prec = 50
CLI = sys.argv[1]
CENTIME = Decimal("0.01")
K_PLACES = Decimal("0.0001")
failures = []


def fail(where, what):
    failures.append(f"{where}: {what}")


def half_up(value, places):
    return value.quantize(places, rounding=ROUND_HALF_UP)


def oracle_k(coefficient):
    if coefficient is None:
        return Decimal(1)
    if "k" in coefficient:
        return half_up(coefficient["k"], K_PLACES)
    exact = (1 + coefficient.get("frais_chantier", 0)) / (
        1 - coefficient.get("frais_generaux", 0) - coefficient.get("benefice_aleas", 0))
    return half_up(exact, K_PLACES)


def oracle_line(line):
    if line.get("prix") is None:
        return Decimal(0)
    return half_up(line["quantite"] * (1 + line.get("perte", 0)) * line["prix"], CENTIME)


def oracle_figures(row, k):
    ds = sum((oracle_line(line) for line in row["sous_detail"]), Decimal(0))
    return ds, half_up(ds * k, CENTIME)


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True)


def project(rows, coefficient=None):
    document = {"project_name": "Essai", "client_name": "Client", "date": "01/05/2026",
                "currency": "MAD", "tva": "20"}
    if coefficient is not None:
        document["coefficient_vente"] = coefficient
    document["rows"] = rows
    return document


def as_floats(value):
    """The document with its decimals as floats, which json writes as their shortest text:
    the decimal's own for the few digits used here."""
    if isinstance(value, Decimal):
        return float(value)
    if isinstance(value, dict):
        return {key: as_floats(item) for key, item in value.items()}
    if isinstance(value, list):
        return [as_floats(item) for item in value]
    return value


def write(folder, name, document):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as out:
        out.write(json.dumps(as_floats(document), ensure_ascii=False, indent=2))
    return path


def priced(designation, lines, prix_unit=1, **others):
    return {"designation": designation, "unite": "m³", "quantite": 1, "prix_unit": prix_unit,
            **others, "sous_detail": lines}


def line(nature, quantite, prix=None, perte=None, **others):
    made = {"nature": nature, "designation": f"{nature} {quantite}", "unite": "h",
            "quantite": Decimal(quantite)}
    if prix is not None:
        made["prix"] = Decimal(prix)
    if perte is not None:
        made["perte"] = Decimal(perte)
    made.update(others)
    return made


# Each case: a name, the selling coefficient, the rows.
TIES = [
    priced("perte", [line("MAT", "1.05", "85.40", "0.03"), line("MO", "0.8", "45")]),
    priced("demi-centime 0.5 × 2.01", [line("MO", "0.5", "2.01")]),
    priced("demi-centime 3 × 0.335", [line("MAT", "3", "0.335")]),
    priced("demi-centime par la perte", [line("MAT", "1", "0.67", "0.5")]),
    priced("vide", []),
    priced("sans prix et négative", [line("MATL", "2", None), line("DIV", "-0.5", "10.01"),
                                     line("ST", "1", "99.99", note="gardé")]),
    {"designation": "Lot", "section": 1},
    {"designation": "Sans sous-détail", "unite": "U", "quantite": 2, "prix_unit": 7},
]
DS_TIES = [priced("DS 0.30 × 1.35 = 0.405", [line("MO", "1", "0.3")]),
           priced("DS 0.70 × 1.35 = 0.945", [line("TR", "1", "0.7")]),
           priced("DS 10.01", [line("MO", "0.5", "2.01"), line("MAT", "1", "9")])]
PARTS = {"frais_chantier": Decimal("0.08"), "frais_generaux": Decimal("0.12"),
         "benefice_aleas": Decimal("0.08")}
CASES = [
    ("sans coefficient", None, TIES),
    ("composantes, K = 1,35", PARTS, TIES + DS_TIES),
    ("composantes, K périodique", {"frais_chantier": Decimal("0.1"),
                                   "frais_generaux": Decimal("0.15"),
                                   "benefice_aleas": Decimal("0.07")}, TIES + DS_TIES),
    ("K donné, demi à la 4e décimale", {"k": Decimal("1.23465")}, TIES + DS_TIES),
]


def random_case(seed):
    draw = random.Random(seed)
    natures = ["MO", "MAT", "MATL", "TR", "ST", "DIV"]
    rows = []
    for n in range(300):
        lines = []
        for _ in range(draw.randint(0, 8)):
            lines.append(line(draw.choice(natures),
                              f"{draw.randint(0, 50000) / 1000:.3f}",
                              f"{draw.randint(1, 500000) / 100:.2f}",
                              f"{draw.randint(0, 15) / 100:.2f}" if draw.random() < 0.4 else None))
        rows.append(priced(f"aléatoire {n}", lines))
    coefficient = {"frais_chantier": Decimal(draw.randint(0, 20)) / 100,
                   "frais_generaux": Decimal(draw.randint(0, 25)) / 100,
                   "benefice_aleas": Decimal(draw.randint(0, 15)) / 100}
    return (f"aléatoire {seed}", coefficient, rows)


def check_listing(folder):
    for name, coefficient, rows in CASES + [random_case(seed) for seed in (1, 2, 3)]:
        path = write(folder, "cas.json", project(rows, coefficient))
        done = run("sous-detail", path, "--json")
        if done.returncode != 0:
            fail(name, f"code {done.returncode}: {done.stderr}")
            continue
        listed = json.loads(done.stdout, parse_float=Decimal)
        k = oracle_k(coefficient)
        expected = []
        for index, row in enumerate(rows):
            if "sous_detail" in row:
                ds, derived = oracle_figures(row, k)
                expected.append((index + 1, ds, k, derived, Decimal(row["prix_unit"])))
        got = [(item["ligne"], item["debourse_sec"], item["k"], item["prix_derive"],
                item["prix_unit"]) for item in listed]
        if len(got) != len(expected):
            fail(name, f"{len(got)} lignes listées, {len(expected)} attendues")
        for want, have in zip(expected, got):
            if want != have:
                fail(name, f"ligne {want[0]}: attendu {want[1:]}, obtenu {have[1:]}")
        check_applied(folder, name, path, rows, k)


def check_applied(folder, name, path, rows, k):
    output = os.path.join(folder, "applique.json")
    done = run("sous-detail", path, "--appliquer", "-o", output)
    if done.returncode != 0:
        fail(name + " --appliquer", done.stderr)
        return
    with open(output, encoding="utf-8") as source:
        written = json.load(source, parse_float=Decimal)
    with open(path, encoding="utf-8") as source:
        read = json.load(source, parse_float=Decimal)
    for before, after in zip(read["rows"], written["rows"]):
        if "sous_detail" in before:
            want = oracle_figures(before, k)[1]
            if after.get("prix_unit") != want:
                fail(name + " --appliquer", f"{before['designation']}: {after.get('prix_unit')}"
                     f" au lieu de {want}")
            before = {**before, "prix_unit": after.get("prix_unit")}
        if before != after:
            fail(name + " --appliquer", f"ligne changée au-delà du prix : {after}")
    again = run("sous-detail", output)
    if again.returncode != 0 or not again.stdout.rstrip().endswith(
            "; 0 prix unitaire(s) différent(s) du prix dérivé."):
        fail(name + " --appliquer", "prix encore différents : " + again.stdout[-200:])


def check_findings(folder):
    rows = [
        priced("Juste", [line("MO", "2", "10")], prix_unit=Decimal("19")),
        priced("Écart", [line("MO", "2", "10")], prix_unit=Decimal("25"), numero="1.2"),
        priced("Incomplet", [line("MAT", "1", None), line("MO", "-1", "5")],
               prix_unit=Decimal("-4.75")),
        priced("Illisible", [{"nature": "XX", "quantite": 1}]),
    ]
    path = write(folder, "controle.json", project(rows, {"k": Decimal("0.95")}))
    done = run("controler", path)
    want = [
        "Ligne 3 : prix unitaire négatif (-4,75).",
        "N° 1.2 : prix unitaire 25,00 différent du prix du sous-détail 19,00 (déboursé sec "
        "20,00 × K 0,9500).",
        "Ligne 3 : sous-détail, ressource 1 « MAT 1 » sans prix.",
        "Ligne 3 : sous-détail, ressource 2 « MO -1 » : quantité négative (-1,00).",
        "Ligne 4, sous-détail, ressource 1 : la nature « XX » n'est pas MO, MAT, MATL, TR, ST "
        "ou DIV.",
        "Coefficient de vente : K = 0,9500 ne dépasse pas 1, les prix du sous-détail ne "
        "couvrent pas leur déboursé sec.",
    ]
    got = done.stdout.splitlines()
    if done.returncode != 1 or got != want:
        fail("controler", f"code {done.returncode}, lignes :\n" + "\n".join(got))


def check_refusals(folder):
    refused_rows = [
        ("nature", [{"nature": "mo", "quantite": 1}],
         "Ligne 1, sous-détail, ressource 1 : la nature « mo » n'est pas MO, MAT, MATL, TR, "
         "ST ou DIV."),
        ("quantité texte", [{"nature": "MO", "quantite": "1"}],
         "Ligne 1, sous-détail, ressource 1 : la quantité « 1 » n'est pas un nombre fini."),
        ("quantité absente", [{"nature": "MO", "prix": 3}],
         "Ligne 1, sous-détail, ressource 1 : la quantité est absente."),
        ("perte négative", [line("MAT", "1", "2", "-0.1")],
         "Ligne 1, sous-détail, ressource 1 : la perte ne peut pas être négative (0.05 pour "
         "5 %)."),
        ("pas une liste", {"nature": "MO"},
         "Ligne 1 : le sous-détail doit être une liste de ressources."),
        ("désignation", [{"nature": "MO", "quantite": 1, "designation": 4}],
         "Ligne 1, sous-détail, ressource 1 : la désignation doit être un texte."),
    ]
    for name, build_up, message in refused_rows:
        path = write(folder, "refus.json", project([priced("X", build_up)]))
        done = run("sous-detail", path)
        if done.returncode != 1 or done.stderr.strip() != message or done.stdout:
            fail("refus " + name, f"code {done.returncode}, {done.stderr!r}")
    member = "Le membre « coefficient_vente »"
    refused_coefficients = [
        ("deux formes", {"k": 1.3, "frais_chantier": 0.1},
         member + " donne à la fois « k » et ses composantes : l'un ou l'autre."),
        ("taux négatif", {"frais_chantier": -0.1},
         member + ", « frais_chantier » : le taux ne peut pas être négatif."),
        ("100 % du prix", {"frais_generaux": 0.6, "benefice_aleas": 0.4},
         member + " : frais_generaux + benefice_aleas doit rester sous 1 (100 % du prix de "
         "vente)."),
        ("k nul", {"k": 0}, member + ", « k » : le coefficient doit être positif."),
        ("k texte", {"k": "1.3"}, member + ", « k » : nombre fini attendu."),
        ("inconnu", {"marge": 0.1}, member + ", « marge » : membre inconnu"),
        ("vide", {}, member + " ne donne ni « k » ni ses composantes"),
        ("pas un objet", 1.35, member + " doit être un objet"),
    ]
    for name, coefficient, message in refused_coefficients:
        path = write(folder, "refus.json", project([], coefficient))
        for command in ("sous-detail", "verifier", "normaliser"):
            done = run(command, path)
            if (done.returncode != 1 or not done.stderr.startswith("Le fichier ")
                    or message not in done.stderr):
                fail(f"refus {name} ({command})", f"code {done.returncode}, {done.stderr!r}")


def check_round_trip(folder):
    for coefficient in (PARTS, {"k": Decimal("1.35")}):
        path = write(folder, "aller.json", project([priced("A", [line("MO", "1", "2")])],
                                                    coefficient))
        first = run("normaliser", path)
        second_path = os.path.join(folder, "retour.json")
        with open(second_path, "w", encoding="utf-8") as out:
            out.write(first.stdout)
        second = run("normaliser", second_path)
        written = json.loads(first.stdout, parse_float=Decimal)
        if (first.returncode != 0 or second.stdout != first.stdout
                or written.get("coefficient_vente") != coefficient
                or list(written)[:6] != ["project_name", "client_name", "date", "currency", "tva",
                                         "coefficient_vente"]):
            fail("aller-retour", first.stdout[:400] + first.stderr)


def check_usage(folder):
    path = write(folder, "usage.json", project(TIES))
    for args in (["--appliquer"], ["-o", os.path.join(folder, "x.json")], ["--json", "--json"]):
        done = run("sous-detail", path, *args)
        if done.returncode != 2 or done.stdout:
            fail("usage " + " ".join(args), f"code {done.returncode}")
    with open(path, "rb") as source:
        before = source.read()
    done = run("sous-detail", path, "--appliquer", "-o", os.path.join(folder, ".", "usage.json"))
    with open(path, "rb") as source:
        unchanged = source.read() == before
    if done.returncode != 1 or "Écriture refusée" not in done.stderr or not unchanged:
        fail("sortie = entrée", f"code {done.returncode}, {done.stderr!r}")


with tempfile.TemporaryDirectory() as work:
    check_listing(work)
    check_findings(work)
    check_refusals(work)
    check_round_trip(work)
    check_usage(work)

for failure in failures[:20]:
    print(failure)
sys.exit(1 if failures else 0)
