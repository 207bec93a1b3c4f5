/*
 * Copies a sheet's values and formulas into a formula workbook on construction, so that a cell's
 * number can later be asked for by its row index in the table.
 */
#include "import/sheet_formulas.h"

#include <cmath>
#include <utility>

namespace bordereau {

SheetFormulas::SheetFormulas(const SheetTable& table, std::string sheet_name) : table_(table) {
    const std::uint32_t sheet = workbook_.add_sheet(std::move(sheet_name));
    for (std::size_t i = 0; i < table.row_count(); ++i) {
        if (table.row(i).hidden)
            workbook_.hide_row(sheet, table.row(i).number);
        for (const SheetCell& cell : table.cells(i)) {
            // Keeps its default value for an empty text, which is also how a formula with no
            // stored result arrives.
            FormulaValue stored;
            // A date is a text by kind, so its flag is tested first to give formulas the day count
            // instead of the text.
            if (cell.kind == SheetCell::Kind::Number || cell.date)
                stored = FormulaValue::of_number(cell.number);
            else if (cell.kind == SheetCell::Kind::Bool)
                stored = FormulaValue::of_bool(cell.number != 0.0);
            else if (!table.text(cell.text).empty())
                stored = FormulaValue::of_text(table.text(cell.text));
            workbook_.add_cell(FormulaCell{sheet, table.row(i).number, cell.column},
                               std::move(stored),
                               SheetTable::has_formula(cell) ? table.formula(cell) : std::string());
        }
    }
}

std::optional<double> SheetFormulas::number(std::size_t row, std::uint32_t column) {
    // Sheet 0 is the single one the constructor adds; cells were registered under the sheet's row
    // numbers, hence the conversion from the index.
    const FormulaValue& value = workbook_.value(FormulaCell{0, table_.row(row).number, column});
    if (!value.is(FormulaValue::Kind::Number) || !std::isfinite(value.number))
        return std::nullopt;
    return value.number;
}

} // namespace bordereau
