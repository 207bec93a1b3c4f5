#include "exporter.h"

#include "excel_generator.h"
#include "project_file.h"
#include "totals.h"

#include <cstdio>
#include <optional>

namespace bordereau::cli {

std::string proposed_workbook_name(std::string_view project_name) {
    std::string name = "bordereau_";
    for (char c : project_name) {
        // The name comes from the file: a folder separator in it must not send the
        // workbook out of the current folder.
        name += (c == ' ' || c == '/' || c == '\\') ? '_' : c;
    }
    return name + ".xlsx";
}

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
    std::printf("Fichier généré : %s\n", path.c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace bordereau::cli
