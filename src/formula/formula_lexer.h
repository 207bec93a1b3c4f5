#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace bordereau {

/// One token of a formula as a spreadsheet stores it: Excel's A1 style (`SUM(D2:D9)`,
/// `'Lot 1'!F12`) or OpenFormula's (`of:=SUM([.D2:.D9])`, `[$'Lot 1'.F12]`).
struct FormulaToken {
    enum class Kind : unsigned char {
        Number,    ///< 12, 1.5, 2E-3
        Text,      ///< "…", its inner text still with doubled quotes
        Cell,      ///< A1, $B$2: see cell
        Sheet,     ///< the sheet before `!`, quotes kept ('It''s')
        Bracketed, ///< OpenFormula's [.A1] or [Sheet.A1:.B2], brackets left out
        Function,  ///< a name followed by `(`
        Name,      ///< any other name, TRUE and FALSE included
        Error,     ///< #REF!, #N/A …
        Operator,  ///< + - * / ^ & = <> < > <= >= % :
        Open,
        Close,
        Separator, ///< `,` or `;`
        Bad,       ///< a character no formula holds
    };

    /// A cell reference: column from 0, row from 1, and which parts are absolute ($).
    struct CellRef {
        std::uint32_t column = 0;
        std::uint32_t row = 0;
        bool column_absolute = false;
        bool row_absolute = false;
    };

    Kind kind = Kind::Bad;
    std::string_view text; ///< as written (for Text and Bracketed, the inside only)
    std::size_t begin = 0; ///< where the token starts in the formula
    std::size_t end = 0;   ///< where it ends (quotes and brackets included)
    CellRef cell;
};

/// The highest column (XFD) and row a reference may name.
inline constexpr std::uint32_t kFormulaMaxColumns = 16384;
inline constexpr std::uint32_t kFormulaMaxRows = 1048576;

/// The formula's body, without OpenFormula's "of:" and the leading "=".
std::string_view formula_body(std::string_view formula);

/// The tokens of `body` (see formula_body), blanks left out.
std::vector<FormulaToken> formula_tokens(std::string_view body);

/// `text` read as an A1 cell reference ($ allowed), or false.
bool read_cell_reference(std::string_view text, FormulaToken::CellRef& cell);

} // namespace bordereau
