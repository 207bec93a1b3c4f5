"""Checks bordereau-cli situation --json against a computation of its own, in decimal
arithmetic from the project file's text, for every statement of the fixtures; then checks that
the fixtures hold the cases that matter (first statement, the advance's thresholds crossed,
the retention capped, over-runs, a negative period after a correction, rows billed by
percentage, missing entries repeating the one before)."""

import json
import subprocess
import sys
from decimal import ROUND_HALF_UP, Decimal
from pathlib import Path

CENT = Decimal("0.01")
KEYS = ["travaux_ht", "tva", "ttc", "retenue", "avance_remboursee", "penalites",
        "net_cumule", "precedent", "a_payer"]


def cents(value):
    return value.quantize(CENT, rounding=ROUND_HALF_UP)


def is_section(row):
    return row.get("section") in (1, 2) and "quantite" not in row and "prix_unit" not in row


def line_amount(row, quantity, rounded):
    if is_section(row) or isinstance(row.get("mention"), str) and row["mention"]:
        return Decimal(0)
    price = Decimal(row.get("prix_unit", 0))
    return cents(quantity * cents(price)) if rounded else quantity * price


def contract_totals(project):
    rounded = project.get("arrondi_centime", False)
    ht = sum((line_amount(r, Decimal(r.get("quantite", 0)), rounded) for r in project["rows"]),
             Decimal(0))
    return with_tva(project, ht, rounded)


def with_tva(project, ht, rounded):
    running = ht
    for adjustment in project.get("ajustements", []):
        amount = running * Decimal(adjustment["taux"])
        running += cents(amount) if rounded else amount
    tva = running * Decimal(project["tva"]) / 100
    tva = cents(tva) if rounded else tva
    return {"ht": ht, "ttc": running + tva, "tva": tva}


def cumulative(entries, n):
    value = Decimal(0)
    for k in range(min(n, len(entries))):
        if entries[k] is not None:
            value = Decimal(entries[k])
    return value


def row_cumulative_amount(row, n):
    if "executes" in row:
        return line_amount(row, cumulative(row["executes"], n), True)
    if "avancement" in row:
        return cents(cumulative(row["avancement"], n) *
                     line_amount(row, Decimal(row.get("quantite", 0)), True))
    return Decimal(0)


def net_parts(project, contract, n):
    terms = project.get("marche", {})
    ht = sum((row_cumulative_amount(r, n) for r in project["rows"]), Decimal(0))
    totals = with_tva(project, ht, True)
    retention = cents(Decimal(terms.get("retenue_garantie", 0)) * totals["ttc"])
    if "plafond_retenue" in terms:
        retention = min(retention, cents(Decimal(terms["plafond_retenue"]) * contract["ttc"]))
    advance = Decimal(0)
    if "avance" in terms:
        start = Decimal(terms.get("avance_debut", 0))
        end = Decimal(terms.get("avance_fin", "0.80"))
        share = ht / contract["ht"] if contract["ht"] else Decimal(0)
        advance = cents(Decimal(terms["avance"]) *
                        min(max((share - start) / (end - start), Decimal(0)), Decimal(1)))
    penalties = sum((Decimal(s.get("penalites", 0)) for s in project["situations"][:n]),
                    Decimal(0))
    net = totals["ttc"] - retention - advance - penalties
    return {"travaux_ht": ht, "tva": totals["tva"], "ttc": totals["ttc"], "retenue": retention,
            "avance_remboursee": advance, "penalites": penalties, "net_cumule": net}


def expected_recap(project, n):
    contract = contract_totals(project)
    recap = net_parts(project, contract, n)
    recap["precedent"] = net_parts(project, contract, n - 1)["net_cumule"] if n > 1 else Decimal(0)
    recap["a_payer"] = recap["net_cumule"] - recap["precedent"]
    return recap


def program_recap(cli, path, n):
    done = subprocess.run([cli, "situation", str(path), "--situation", str(n), "--json"],
                          capture_output=True, text=True, check=True)
    return json.loads(done.stdout, parse_float=Decimal, parse_int=Decimal)


def period(project, number, n):
    row = next(r for r in project["rows"] if r.get("numero") == number)
    return row_cumulative_amount(row, n) - row_cumulative_amount(row, n - 1)


def main():
    cli, data = sys.argv[1], Path(sys.argv[2])
    failures = []
    projects = {}
    # Then the example projects given after the folder.
    for path in sorted(data.glob("marche_*.json")) + [Path(extra) for extra in sys.argv[3:]]:
        project = json.loads(path.read_text(encoding="utf-8"), parse_float=Decimal,
                             parse_int=Decimal)
        projects[path.stem] = project
        for n in range(1, len(project["situations"]) + 1):
            got = program_recap(cli, path, n)
            want = expected_recap(project, n)
            if got["situation"] != n:
                failures.append(f"{path.name} situation {n}: numéro {got['situation']}")
            for key in KEYS:
                if got[key] != cents(want[key]):
                    failures.append(f"{path.name} situation {n}: {key} = {got[key]}, "
                                    f"attendu {cents(want[key])}")

    maroc, france = projects["marche_maroc"], projects["marche_france"]
    recap = {(name, n): expected_recap(p, n) for name, p in projects.items()
             for n in range(1, len(p["situations"]) + 1)}
    contract = contract_totals(maroc)
    cases = [
        ("la première situation ne déduit rien de précédent",
         recap["marche_maroc", 1]["precedent"] == 0 and recap["marche_maroc", 1]["a_payer"] > 0),
        ("avant le seuil, rien n'est remboursé de l'avance",
         recap["marche_maroc", 1]["avance_remboursee"] == 0),
        ("la situation 2 franchit le début du remboursement",
         0 < recap["marche_maroc", 2]["avance_remboursee"] < 60000),
        ("la situation 4 dépasse la fin du remboursement",
         recap["marche_maroc", 4]["avance_remboursee"] == 60000),
        ("la retenue atteint son plafond à la situation 4",
         recap["marche_maroc", 4]["retenue"] == cents(Decimal("0.07") * contract["ttc"])
         and recap["marche_maroc", 3]["retenue"] < recap["marche_maroc", 4]["retenue"]),
        ("une correction donne une période négative",
         period(maroc, "1.2", 3) < 0),
        ("un dépassement de quantité est facturé",
         cumulative(maroc["rows"][1]["executes"], 5) > maroc["rows"][1]["quantite"]),
        ("une entrée manquante répète la précédente",
         period(maroc, "1.1", 3) == 0 and period(maroc, "2.2", 2) == 0),
        ("une ligne au pourcentage suit son arrondi", period(maroc, "2.2", 1) == Decimal("6416.67")),
        ("le remboursement français commence à 65 %",
         recap["marche_france", 1]["avance_remboursee"] == 0
         and 0 < recap["marche_france", 2]["avance_remboursee"] < 4000),
        ("les pénalités se cumulent",
         recap["marche_maroc", 5]["penalites"] == Decimal("4000.5")),
    ]
    for name, holds in cases:
        if not holds:
            failures.append("cas non couvert : " + name)
    for failure in failures:
        print(failure)
    print(f"{len(recap)} situations comparées, {len(cases)} cas")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
