#include "cli/commands.h"
#include "cli/exporter.h"
#include "cli/terminal_text.h"

#include "json/errors.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace bordereau::cli {

namespace {

constexpr const char* kVersion = "bordereau-cli " BORDEREAU_VERSION;

constexpr const char* kUsage =
    "Usage :\n"
    "  bordereau-cli verifier PROJET.json\n"
    "      Lit et vérifie le projet, puis affiche ses totaux HT, TVA et TTC.\n"
    "  bordereau-cli en-lettres MONTANT [DEVISE]\n"
    "      Écrit le montant en toutes lettres (devise MAD par défaut), comme la ligne\n"
    "      « Arrêté … à la somme de » du bordereau.\n"
    "  bordereau-cli normaliser PROJET.json [-o SORTIE.json]\n"
    "      Réécrit le projet tel que la fenêtre l'enregistre (sur la sortie standard,\n"
    "      ou dans SORTIE.json).\n"
    "  bordereau-cli exporter PROJET.json [-o SORTIE.xlsx | -o SORTIE.pdf] [--pdf]\n"
    "      Génère le bordereau Excel (par défaut bordereau_<nom du projet>.xlsx ici),\n"
    "      ou en PDF avec --pdf ou un nom de sortie en .pdf.\n"
    "  bordereau-cli bibliotheque [--bibliotheque FICHIER] SOUS-COMMANDE\n"
    "      La bibliothèque de prix, qui apprend des projets :\n"
    "        ajouter PROJET.json…           apprend les prix des projets\n"
    "        chercher TEXTE [--unite U] [--json]\n"
    "        proposer PROJET.json [-o SORTIE.json]\n"
    "                                       propose un prix aux lignes qui n'en ont pas\n"
    "        exporter [-o FICHIER.jsonl]    une ligne JSON par prix\n"
    "        importer FICHIER.jsonl         ajoute les prix qu'elle ne connaît pas\n"
    "  bordereau-cli --help | --version\n"
    "\n"
    "Codes de sortie : 0 succès, 1 fichier refusé ou écriture impossible, 2 usage incorrect.\n";

struct Command {
    std::string_view name;
    int (*run)(Arguments);
};

constexpr Command kCommands[] = {
    {"verifier", run_verifier}, {"en-lettres", run_en_lettres},     {"normaliser", run_normaliser},
    {"exporter", run_exporter}, {"bibliotheque", run_bibliotheque},
};

} // namespace

bool InputAndOutput::has(std::string_view flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

std::optional<InputAndOutput> input_and_output(Arguments args, Arguments flags) {
    InputAndOutput read;
    bool has_input = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool known_flag = std::find(flags.begin(), flags.end(), args[i]) != flags.end();
        if (args[i] == "-o" && i + 1 < args.size() && !read.output)
            read.output = std::string(args[++i]);
        else if (known_flag && !read.has(args[i]))
            read.flags.push_back(args[i]);
        else if (!has_input && !looks_like_option(args[i]))
            read.input = std::string(args[i]), has_input = true;
        else
            return std::nullopt;
    }
    if (!has_input)
        return std::nullopt;
    return read;
}

int usage_error() {
    std::fputs(kUsage, stderr);
    return 2;
}

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty())
        return usage_error();
    if (args[0] == "--help" || args[0] == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args[0] == "--version") {
        std::puts(kVersion);
        return 0;
    }
    for (const Command& command : kCommands) {
        if (args[0] != command.name)
            continue;
        try {
            return command.run(Arguments(args).subspan(1));
        } catch (const UserError& error) {
            print_line(stderr, error.what());
        } catch (const std::bad_alloc&) {
            print_line(stderr, "La mémoire disponible ne suffit pas.");
        } catch (const std::exception& error) {
            print_line(stderr, std::string("Erreur interne du programme (") + error.what() + ").");
        }
        return 1;
    }
    return usage_error();
}

} // namespace bordereau::cli

int main(int argc, char** argv) {
    return bordereau::cli::main(argc, argv);
}
