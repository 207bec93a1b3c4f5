#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// A rectangle of cells a formula names: rows from 1 and columns from 0, both ends included,
/// on the sheet `sheet` (empty for the formula's own sheet).
struct FormulaArea {
    std::string sheet;
    std::uint32_t first_row = 0, last_row = 0;
    std::uint32_t first_column = 0, last_column = 0;

    bool single() const { return first_row == last_row && first_column == last_column; }
};

/// The functions this program computes; any other makes its formula not computed.
enum class FormulaFunction : unsigned char {
    Sum,
    Subtotal,
    Round,
    RoundUp,
    RoundDown,
    If,
    And,
    Or,
    IsBlank,
    Product,
    Abs,
    Min,
    Max,
    True,
    False,
};

/// One node of a formula's tree; the nodes a node uses come before it in ParsedFormula::nodes.
struct FormulaNode {
    enum class Kind : unsigned char {
        Number,
        Text,
        Bool,
        Error,
        Missing,   ///< an argument left empty: SUM(1;;2)
        Reference, ///< area: index in ParsedFormula::areas
        Negate,
        Percent,
        Binary, ///< op, left, right
        Call,   ///< function, first argument in ParsedFormula::arguments, count
    };
    enum class Operator : unsigned char { Add, Sub, Mul, Div, Pow, Concat, Eq, Ne, Lt, Le, Gt, Ge };

    Kind kind = Kind::Number;
    Operator op = Operator::Add;
    FormulaFunction function = FormulaFunction::Sum;
    double number = 0.0;
    std::uint32_t index = 0; ///< text, area, operand or first argument, as the kind says
    std::uint32_t right = 0;
    std::uint32_t count = 0;
};

/// A formula read once: its tree and the areas it names. A formula that cannot be read or
/// uses what is not computed (a name, an unknown function, a reference to another file) is
/// not `computable`, and then holds no nodes.
struct ParsedFormula {
    bool computable = false;
    std::vector<FormulaNode> nodes; ///< the root last
    std::vector<FormulaArea> areas;
    std::vector<std::string> texts;
    std::vector<std::uint32_t> arguments; ///< node indexes of the calls' arguments
};

/// The deepest nesting of parentheses and calls read; deeper formulas are not computed.
inline constexpr int kMaxFormulaDepth = 100;

/// Reads a formula in an .xlsx's syntax ("SUM(D2:D9)", "'Lot 1'!F12") or an .ods's
/// ("of:=SUM([.D2:.D9];1)", "[$'Lot 1'.F12]"); a leading "=" is allowed.
ParsedFormula parse_formula(std::string_view formula);

} // namespace bordereau
