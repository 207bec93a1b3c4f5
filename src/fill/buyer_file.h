#pragma once

#include "import/import_plan.h"
#include "import/sheet_readers.h"
#include "model/project.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace bordereau {

/// What filling the buyer's file did, for the user to check.
struct FillSummary {
    std::string file_name;
    std::string sheet_name;
    std::size_t paired_lines = 0;
    std::size_t prices = 0;
    std::size_t amounts = 0;
    std::size_t quantities = 0; ///< the bidder's, written in the buyer's empty quantity cells
    /// The buyer's totals, adjustments, TVA and TTC written as plain numbers, given the
    /// project's figures (see plain_total_writes).
    std::size_t totals = 0;
    /// Amount cells left as they were because they hold a formula: their stored results, and
    /// those of every formula that depends on a written cell, are computed anew.
    std::size_t amount_formulas = 0;
    /// Lines paired but without a price in the project, and the buyer's price lines that no
    /// row of the project pairs with: left as they were.
    std::vector<std::string> unpriced;
    std::vector<std::string> unpaired;
    /// The file is not the one the project was imported from (their SHA-256 differ).
    bool other_file = false;
};

/// Writes to `output` a copy of the buyer's workbook `buyer` (.xlsx or .ods) in which the unit
/// price of each of the project's price rows is written in the line that shows it, and its
/// amount where the amount cell holds a value or nothing (never over a formula); each formula
/// that depends on a written cell stores its new result (none when it cannot be computed), so
/// that a reader that does not compute shows the right amounts; every other part of the file
/// is kept, and an .xlsx also asks for its formulas to be computed on opening. The sheet is
/// `choice`, else the one the project was imported from, else the first visible one; its lines are
/// read as the import reads them, with the columns of `overrides`. Throws FillError (a line missing
/// or changed, see match_lines; the output being the buyer's file or of another kind) or
/// ImportError before anything is written, ProjectError when the output cannot be written (written
/// atomically).
FillSummary fill_buyer_file(const std::filesystem::path& buyer, const Project& project,
                            const std::filesystem::path& output, SheetChoice choice = {},
                            const ColumnMapping& overrides = {});

/// The summary as French lines for a terminal or a dialog.
std::vector<std::string> fill_summary_lines(const FillSummary& summary);

} // namespace bordereau
