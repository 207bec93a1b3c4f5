#include "cli/commands.h"
#include "cli/sheet_options.h"
#include "cli/terminal_text.h"

#include "import/import_plan.h"
#include "model/project_file.h"
#include "json/json_writer.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace bordereau::cli {

int run_importer(Arguments args) {
    // --feuille and --colonnes take a value; what remains is read as the other commands' are.
    std::vector<std::string_view> rest;
    const std::optional<SheetOptions> options = read_sheet_options(args, rest);
    if (!options)
        return usage_error();
    const std::optional<InputAndOutput> files = input_and_output(rest);
    if (!files)
        return usage_error();

    const ImportResult result = import_spreadsheet(files->input, options->choice, options->columns);

    // The project goes to standard output when no file is named, as normaliser's does; the
    // summary then goes to standard error, so that the two never mix.
    std::FILE* report = files->output ? stdout : stderr;
    if (files->output) {
        save_project(*files->output, result.project);
    } else {
        bool written = true;
        write_project_json(result.project, kNativeNewline, [&written](std::string_view piece) {
            written = written && std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
        });
        written = written && std::fflush(stdout) == 0;
        if (!written) {
            std::fputs("Impossible d'écrire le projet sur la sortie standard.\n", stderr);
            return 1;
        }
    }
    bool reported = true;
    for (const std::string& line : summary_lines(result.summary))
        reported = print_line(report, line) && reported;
    if (files->output)
        reported = print_line(report, "Projet écrit : " + *files->output) && reported;
    return reported && std::fflush(report) == 0 ? 0 : 1;
}

} // namespace bordereau::cli
