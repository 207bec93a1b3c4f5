#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau::cli {

/// Each subcommand takes the arguments after its name and returns the exit code:
/// 0 success, 1 refused input or failed write (French message on standard error),
/// 2 wrong usage.
using Arguments = std::span<const std::string_view>;

int run_verifier(Arguments args);
/// Lists what is wrong with a project before it is submitted, one line each on standard
/// output, "Aucune anomalie." when nothing is; 1 when something is.
int run_controler(Arguments args);
int run_normaliser(Arguments args);
/// Imports a buyer's price list: FICHIER [-o PROJET.json] [--feuille NOM|N] [--colonnes …].
int run_importer(Arguments args);
/// Runs run_importer from the bordereau-import module (see document_module.h).
int run_importer_module(Arguments args);
/// Fills the buyer's workbook with a project's prices: ACHETEUR PROJET.json -o OFFRE
/// [--feuille NOM|N] [--colonnes …].
int run_remplir(Arguments args);
/// Runs run_remplir from the bordereau-fill module.
int run_remplir_module(Arguments args);
/// bordereau-cli controler's check of the buyer's file: ACHETEUR PROJET; prints each fault
/// of the buyer's totals (buyer_file_findings); 0 when there is none, 1 when there are.
int run_buyer_check(Arguments args);
/// Runs run_buyer_check from the bordereau-fill module.
int run_buyer_check_module(Arguments args);
/// Sets unit prices by the buyer's numbers: PROJET.json [N°=PRIX …] [--depuis LISTE.csv|.tsv];
/// prints each change and rewrites the project atomically; refused whole, nothing written,
/// when one price is (set_prices_by_number).
int run_prix(Arguments args);
/// Runs run_prix from the bordereau-import module, whose readers read the list and figures.
int run_prix_module(Arguments args);
/// Prepares the offer in one folder: PROJET.json -o DOSSIER [--documents bpu,dqe,bpde]
/// [--pdf|--xlsx] [--acheteur FICHIER] [--malgre-avertissements]. Checks the project (and the
/// buyer's file), then writes the filled buyer's file, the documents and the check's summary,
/// all or none; 1 without writing when a document would be refused or, unless told to go on,
/// when the check finds anything.
int run_offre(Arguments args);
/// Runs run_bibliotheque from the bordereau-library module.
int run_bibliotheque_module(Arguments args);
/// Lists each price row's build-up figures: PROJET.json [--json] [--appliquer -o SORTIE.json],
/// the last writing the project with every such row priced at its derived price.
int run_sous_detail(Arguments args);

/// Prints the recap of a progress statement: PROJET.json --situation N [--json].
int run_situation(Arguments args);
/// Prints MONTANT [DEVISE] in French words, the currency MAD by default.
int run_en_lettres(Arguments args);

/// The price library: ajouter, chercher, proposer, exporter, importer, each with an optional
/// --bibliotheque FICHIER or a PostgreSQL server's URL.
int run_bibliotheque(Arguments args);

/// Prints the usage text on standard error and returns 2.
int usage_error();
/// Prints the usage text to `stream`.
void print_usage(std::FILE* stream);

/// A command's input file, its optional `-o OUTPUT` and the flags it was given, in any order.
struct InputAndOutput {
    std::string input;
    std::optional<std::string> output;
    std::vector<std::string_view> flags;

    bool has(std::string_view flag) const;
};

/// Reads `INPUT [-o OUTPUT]` and any of `flags`, each at most once; nothing when the
/// arguments say anything else.
std::optional<InputAndOutput> input_and_output(Arguments args, Arguments flags = {});

/// An argument such as "--inconnu": a usage error rather than a file name ("-" alone is a name).
inline bool looks_like_option(std::string_view arg) {
    return arg.size() > 1 && arg[0] == '-';
}

} // namespace bordereau::cli
