#include "cli/sheet_options.h"

#include "cli/terminal_text.h"
#include "import/import_error.h"

#include <charconv>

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

std::optional<SheetOptions> read_sheet_options(Arguments args,
                                               std::vector<std::string_view>& rest) {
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
            return std::nullopt;
        *option = args[++i];
    }
    SheetOptions options;
    if (sheet)
        options.choice = sheet_choice(*sheet);
    if (columns) {
        try {
            options.columns = parse_column_mapping(*columns);
        } catch (const ImportError& error) {
            print_line(stderr, error.what());
            return std::nullopt;
        }
    }
    return options;
}

} // namespace bordereau::cli
