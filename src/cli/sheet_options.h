#pragma once

#include "cli/commands.h"
#include "import/import_plan.h"
#include "import/sheet_readers.h"

#include <optional>
#include <string_view>
#include <vector>

namespace bordereau::cli {

/// The options that say where a spreadsheet's lines are: --feuille NOM|N and --colonnes ….
struct SheetOptions {
    SheetChoice choice;
    ColumnMapping columns;
};

/// Takes --feuille and --colonnes (each once, with its value) out of `args`, leaving the
/// other arguments in `rest`. Nothing when an option is repeated or lacks its value, or when
/// the columns do not read (their message is then printed on standard error).
std::optional<SheetOptions> read_sheet_options(Arguments args, std::vector<std::string_view>& rest);

} // namespace bordereau::cli
