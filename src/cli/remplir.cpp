#include "cli/commands.h"
#include "cli/sheet_options.h"
#include "cli/terminal_text.h"

#include "fill/buyer_file.h"
#include "model/project_file.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace bordereau::cli {

int run_remplir(Arguments args) {
    std::vector<std::string_view> rest;
    const std::optional<SheetOptions> options = read_sheet_options(args, rest);
    if (!options)
        return usage_error();
    std::vector<std::string_view> files;
    std::optional<std::string_view> output;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == "-o" && i + 1 < rest.size() && !output)
            output = rest[++i];
        else if (!looks_like_option(rest[i]))
            files.push_back(rest[i]);
        else
            return usage_error();
    }
    if (files.size() != 2 || !output)
        return usage_error();

    const Project project = read_project(std::string(files[1]));
    const FillSummary summary = fill_buyer_file(
        std::string(files[0]), project, std::string(*output), options->choice, options->columns);
    bool reported = true;
    for (const std::string& line : fill_summary_lines(summary))
        reported = print_line(stdout, line) && reported;
    reported = print_line(stdout, "Fichier rempli écrit : " + std::string(*output)) && reported;
    return reported && std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace bordereau::cli
