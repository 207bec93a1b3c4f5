#pragma once

#include "formula/formula_value.h"
#include "import/import_plan.h"
#include "model/project.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bordereau {

/// A number to write into the buyer's sheet, or the new stored result of a formula cell.
struct CellWrite {
    std::uint32_t row = 0;    ///< the sheet's row number, from 1
    std::uint32_t column = 0; ///< from 0 (A)
    double value = 0.0;
    bool amount = false; ///< an amount, left as it is when its cell holds a formula
    std::string line;    ///< the line as a message names it: « ligne 9 (n° 1.1.02) »
    /// For a formula cell: the result to store, its formula kept; NotComputed stores none.
    std::optional<FormulaValue> result{};
    bool quantity = false; ///< the bidder's quantity
    /// Written over a date (a quantity cell the buyer formatted as one): the number takes a
    /// number format, so that it does not show as a date.
    bool over_date = false;
    bool total = false; ///< a total, adjustment, TVA or TTC the buyer wrote as a plain number
};

/// What pairing the project's price rows with the buyer's lines gives.
struct LineMatch {
    /// In the sheet's order: by row, then by column.
    std::vector<CellWrite> writes;
    std::size_t paired = 0;
    /// The project's rows paired but without a price, whose cells are left as they are.
    std::vector<std::string> unpriced;
    /// The buyer's price lines that no row of the project pairs with, left as they are.
    std::vector<std::string> unpaired;
};

/// Pairs each price row of `project` with a line of the buyer's sheet that `plan` reads: the
/// sheet row it was imported from (ligne_source) when recorded, else by its number and
/// designation when it has a number, else by its designation, in order. A paired line must
/// show the row's designation, number, unit and quantity (a bidder's quantity, an empty cell).
/// The unit price of each priced row is to be written, and its amount (quantity × unit price,
/// rounded as the project rounds it) where the sheet has an amount column; the bidder's
/// quantity in its cell; nothing in the cells of a row with a mention. Throws FillError naming
/// the row when a row has no line, or a line no longer matches its row, or the sheet has no
/// unit price column, or (for an imported project) a price line of the sheet is in no row and
/// was not set aside at import.
LineMatch match_lines(const ImportPlan& plan, const Project& project);

} // namespace bordereau
