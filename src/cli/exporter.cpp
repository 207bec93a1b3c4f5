#include "cli/exporter.h"

#include "cli/terminal_text.h"
#include "export/excel_generator.h"
#include "export/workbook_name.h"
#include "model/project_file.h"
#include "model/totals.h"

#include <cstdio>
#include <optional>

namespace bordereau::cli {

int run_exporter(Arguments args) {
    std::optional<std::string> input;
    std::optional<std::string> output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size() && !output) {
            output = std::string(args[++i]);
        } else if (!input && !looks_like_option(args[i])) {
            input = std::string(args[i]);
        } else {
            return usage_error();
        }
    }
    if (!input) {
        return usage_error();
    }

    const Project project = read_project(*input);
    const std::string path = output ? *output : proposed_workbook_name(project.project_name);
    generate_bordereau(path, project.project_name, project.client_name, project.date,
                       project.currency, tva_rate(project.tva), project.rows);
    if (print_line(stdout, "Fichier généré : " + path) && std::fflush(stdout) == 0)
        return 0;
    std::fputs("Le classeur est écrit, mais la sortie standard n'a pas pu l'annoncer.\n", stderr);
    return 1;
}

} // namespace bordereau::cli
