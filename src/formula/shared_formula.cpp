/*
 * Rewrites a formula by walking its tokens and replacing just the cell references, with the text
 * between them copied byte for byte, so =A1*$B$2 moved down one row becomes =A2*$B$2.
 */
#include "formula/shared_formula.h"

#include "formula/column_letters.h"
#include "formula/formula_lexer.h"

namespace bordereau {

std::string shifted_formula(std::string_view formula, int rows, int columns) {
    const std::string_view body = formula_body(formula);
    // The prefix that formula_body leaves out is put back unchanged; token positions count from
    // the start of `body`, not of `formula`.
    const std::size_t offset = formula.size() - body.size();
    std::string out(formula.substr(0, offset));
    std::size_t copied = 0;
    for (const FormulaToken& token : formula_tokens(body)) {
        if (token.kind != FormulaToken::Kind::Cell)
            continue;
        out.append(body.substr(copied, token.begin - copied));
        copied = token.end;
        const FormulaToken::CellRef& cell = token.cell;
        const long long column =
            static_cast<long long>(cell.column) + (cell.column_absolute ? 0 : columns);
        const long long row = static_cast<long long>(cell.row) + (cell.row_absolute ? 0 : rows);
        // Columns count from 0 and rows from 1, hence the two lower bounds. The sums are signed
        // 64-bit so that a move past the first row or column gives a number below the bound
        // instead of wrapping.
        if (column < 0 || column >= kFormulaMaxColumns || row < 1 || row > kFormulaMaxRows) {
            out += "#REF!";
            continue;
        }
        if (cell.column_absolute)
            out += '$';
        out += column_letters(static_cast<std::uint32_t>(column));
        if (cell.row_absolute)
            out += '$';
        out += std::to_string(row);
    }
    out.append(body.substr(copied));
    return out;
}

} // namespace bordereau
