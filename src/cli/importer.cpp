#include "cli/commands.h"
#include "cli/terminal_text.h"

#include "import/import_error.h"
#include "import/import_plan.h"
#include "model/project_file.h"
#include "json/json_writer.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace bordereau::cli {

namespace {

// A sheet given as a number (from 1) counts the visible sheets; anything else is a name.
SheetChoice sheet_choice(std::string_view given) {
    SheetChoice choice;
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), number);
    if (error == std::errc() && end == given.data() + given.size() && number > 0)
        choice.number = number;
    else
        choice.name = std::string(given);
    return choice;
}

} // namespace

int run_importer(Arguments args) {
    // --feuille and --colonnes take a value; what remains is read as the other commands' are.
    std::vector<std::string_view> rest;
    std::optional<std::string_view> sheet;
    std::optional<std::string_view> columns;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::optional<std::string_view>* option = args[i] == "--feuille"    ? &sheet
                                                  : args[i] == "--colonnes" ? &columns
                                                                            : nullptr;
        if (option == nullptr) {
            rest.push_back(args[i]);
            continue;
        }
        if (option->has_value() || i + 1 >= args.size())
            return usage_error();
        *option = args[++i];
    }
    const std::optional<InputAndOutput> files = input_and_output(rest);
    if (!files)
        return usage_error();

    ColumnMapping overrides;
    if (columns) {
        try {
            overrides = parse_column_mapping(*columns);
        } catch (const ImportError& error) {
            print_line(stderr, error.what());
            return usage_error();
        }
    }
    const ImportResult result =
        import_spreadsheet(files->input, sheet ? sheet_choice(*sheet) : SheetChoice{}, overrides);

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
