#include "cli/commands.h"
#include "cli/exporter.h"
#include "cli/output_guard.h"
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

struct Command {
    std::string_view name;
    int (*run)(Arguments);
};

constexpr Command kCommands[] = {
    {"verifier", run_verifier},       {"controler", run_controler},
    {"en-lettres", run_en_lettres},   {"normaliser", run_normaliser},
    {"exporter", run_exporter},       {"importer", run_importer_module},
    {"remplir", run_remplir_module},  {"bibliotheque", run_bibliotheque_module},
    {"prix", run_prix_module},        {"offre", run_offre},
    {"sous-detail", run_sous_detail}, {"situation", run_situation},
};

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty())
        return usage_error();
    if (args[0] == "--help" || args[0] == "-h") {
        print_usage(stdout);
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
            // Before anything is read: a refused command leaves every file as it was.
            if (const auto refusal = written_over_input(command.name, Arguments(args).subspan(1))) {
                print_line(stderr, *refusal);
                return 1;
            }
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
