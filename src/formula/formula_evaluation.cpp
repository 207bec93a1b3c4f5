/*
 * Computes the value of one parsed formula in a single pass over its nodes: each result is kept
 * under its node's index, and later nodes read the results of earlier ones. A reference stays an
 * area until it is used, so functions can walk its cells while operators ask for one value. Cell
 * values are read from entries_ as they stand, so the cells a formula refers to need their values
 * before it is evaluated. Errors and the not-computed state travel as ordinary values, and the
 * helpers pass them on or answer not computed where a result would be uncertain.
 */
#include "formula/formula_workbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bordereau {

namespace {

using Kind = FormulaValue::Kind;
using Op = FormulaNode::Operator;

// The cells of its areas a sum leaves out: none (SUM), the other SUBTOTALs' (SUBTOTAL 9), and
// also those of the rows hidden in the sheet (SUBTOTAL 109).
enum class LeftOut : unsigned char { Nothing, Subtotals, SubtotalsAndHiddenRows };

// What a node gives: a value, or cells of an area that functions read as a range.
struct Result {
    // Keeps its default for a reference, whose cells are read through `area`, and for a Missing
    // node.
    FormulaValue value;
    std::optional<std::uint32_t> area; // the area's index, for a reference
};

// Callers return the stopping value itself, not a new one, so the particular error reaches the
// formula's result unchanged.
bool stops(const FormulaValue& value) {
    return value.is(Kind::Error) || value.is(Kind::NotComputed);
}

// Spreadsheets count two numbers equal when they differ only past their 15th digit or so.
bool approx_equal(double a, double b) {
    // Needed for 0 against 0, where the strict comparison below would be 0 < 0 and so false.
    if (a == b)
        return true;
    // The tolerance is relative, about 3.6e-15 of the larger magnitude: 1 and 1 + 1e-15 are equal,
    // but a number other than 0 does not equal 0, however small.
    return std::fabs(a - b) < std::max(std::fabs(a), std::fabs(b)) * (1.0 / (1LL << 48));
}

// A sum that cancels to within the operands' precision is exactly 0, as in spreadsheets.
double approx_add(double a, double b) {
    // Only operands of opposite sign can cancel. With 0.1+0.2 already summed to
    // 0.30000000000000004, adding -0.3 gives 0 instead of about 5.6e-17.
    if (((a < 0.0 && b > 0.0) || (a > 0.0 && b < 0.0)) && approx_equal(a, -b))
        return 0.0;
    return a + b;
}

// Turns an overflow to infinity or a NaN into an error, so neither is stored as a number: 1e308 *
// 10 gives #NUM!.
FormulaValue finite(double value) {
    return std::isfinite(value) ? FormulaValue::of_number(value) : FormulaValue::error("#NUM!");
}

// A text read as a number only when every spreadsheet reads it so, whatever its language:
// digits with a sign. Other texts that hold digits are left not computed.
FormulaValue text_number(const std::string& text) {
    std::size_t i = (text.starts_with("-") || text.starts_with("+")) ? 1 : 0;
    // Starts false for an empty text or a lone sign, which therefore do not pass as numbers.
    bool digits = i < text.size();
    bool any_digit = false;
    for (std::size_t k = i; k < text.size(); ++k) {
        const bool digit = text[k] >= '0' && text[k] <= '9';
        digits = digits && digit;
        any_digit = any_digit || digit;
    }
    // Up to 15 digits fit a long long and convert to double exactly, so "+007" gives 7 with no
    // loss. Longer runs fall through to not computed.
    if (digits && text.size() - i <= 15) {
        const long long value = std::strtoll(text.c_str(), nullptr, 10);
        return FormulaValue::of_number(static_cast<double>(value));
    }
    // "1,5" or "12/03" might be a number or a date somewhere, so it is not computed; "abc" holds
    // no digit and is an error.
    if (text.empty() || any_digit)
        return FormulaValue::not_computed();
    return FormulaValue::error("#VALUE!");
}

// Booleans and empty cells give their number field, which counts as 1 or 0. Errors and
// not-computed values come back untouched, so callers test the outcome with stops() before reading
// its number.
FormulaValue as_number(const FormulaValue& value) {
    switch (value.kind) {
    case Kind::Number:
        return value;
    case Kind::Bool:
    case Kind::Empty:
        return FormulaValue::of_number(value.number);
    case Kind::Text:
        return text_number(value.text);
    default:
        return value;
    }
}

// Texts spreadsheets compare the same way whatever their language: ASCII letters and
// digits, compared without regard to case.
bool plain_ascii(const std::string& text) {
    // Accents and punctuation fail the test because their order depends on the language. An empty
    // text passes.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == ' ';
    });
}

// Gives -1, 0 or 1. Case is folded on both sides, so "Total" equals "TOTAL", and a text that is
// the start of the other comes first: "ab" before "ABC".
int ascii_compare(const std::string& a, const std::string& b) {
    const std::size_t size = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < size; ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i]))
            return lower(a[i]) < lower(b[i]) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The order of kinds when a comparison mixes them: numbers, then texts, then booleans.
int rank(Kind kind) {
    // The last rank is for booleans; compare() has replaced empty values by then, and evaluate()
    // keeps errors from reaching it.
    return kind == Kind::Number ? 0 : kind == Kind::Text ? 1 : 2;
}

// The operands are taken by value because an empty one is replaced before the comparison.
FormulaValue compare(Op op, FormulaValue a, FormulaValue b) {
    // An empty cell compares as the other side's empty value.
    if (a.is(Kind::Empty))
        a = b.is(Kind::Text)   ? FormulaValue::of_text({})
            : b.is(Kind::Bool) ? FormulaValue::of_bool(false)
                               : FormulaValue::of_number(0.0);
    // When both sides are empty, `a` has already become the number 0, so `b` becomes 0 too and
    // they compare equal.
    if (b.is(Kind::Empty))
        b = a.is(Kind::Text)   ? FormulaValue::of_text({})
            : a.is(Kind::Bool) ? FormulaValue::of_bool(false)
                               : FormulaValue::of_number(0.0);
    int order = 0;
    // Different kinds are ordered by kind alone, whatever they hold: 100 is less than the text
    // "5", and FALSE is greater than "z".
    if (a.kind != b.kind) {
        order = rank(a.kind) < rank(b.kind) ? -1 : 1;
    } else if (a.is(Kind::Text)) {
        // Identical texts are settled first, so two equal accented texts still compare, while two
        // different ones are not computed.
        if (a.text == b.text)
            order = 0;
        else if (plain_ascii(a.text) && plain_ascii(b.text))
            order = ascii_compare(a.text, b.text);
        else
            return FormulaValue::not_computed();
    } else {
        // Booleans come here too, compared through their numbers, so FALSE is less than TRUE.
        order = approx_equal(a.number, b.number) ? 0 : (a.number < b.number ? -1 : 1);
    }
    switch (op) {
    case Op::Eq:
        return FormulaValue::of_bool(order == 0);
    case Op::Ne:
        return FormulaValue::of_bool(order != 0);
    case Op::Lt:
        return FormulaValue::of_bool(order < 0);
    case Op::Le:
        return FormulaValue::of_bool(order <= 0);
    case Op::Gt:
        return FormulaValue::of_bool(order > 0);
    default:
        return FormulaValue::of_bool(order >= 0);
    }
}

FormulaValue concatenated(const FormulaValue& a, const FormulaValue& b) {
    std::string text;
    for (const FormulaValue* side : {&a, &b}) {
        switch (side->kind) {
        case Kind::Text:
            text += side->text;
            break;
        case Kind::Number: {
            // Beyond these bounds spreadsheets switch to forms that differ between them.
            const double magnitude = std::fabs(side->number);
            // Zero is let through explicitly, since its magnitude lies below the lower bound;
            // 0.00001 is not computed.
            if (magnitude != 0.0 && (magnitude < 1e-4 || magnitude >= 1e15))
                return FormulaValue::not_computed();
            text += general_number_text(side->number);
            break;
        }
        case Kind::Empty:
            break;
        default:
            // A boolean reads TRUE or VRAI as the spreadsheet's language goes.
            return FormulaValue::not_computed();
        }
    }
    return FormulaValue::of_text(std::move(text));
}

// The left operand is converted and tested first, so its error wins over one on the right. A text
// operand counts when text_number reads it: "3" + 1 gives 4.
FormulaValue arithmetic(Op op, const FormulaValue& left, const FormulaValue& right) {
    FormulaValue a = as_number(left);
    if (stops(a))
        return a;
    FormulaValue b = as_number(right);
    if (stops(b))
        return b;
    const double x = a.number;
    const double y = b.number;
    switch (op) {
    case Op::Add:
        return finite(approx_add(x, y));
    case Op::Sub:
        // Goes through approx_add so that a difference of nearly equal numbers also becomes
        // exactly 0.
        return finite(approx_add(x, -y));
    case Op::Mul:
        return finite(x * y);
    case Op::Div:
        return y == 0.0 ? FormulaValue::error("#DIV/0!") : finite(x / y);
    default:
        // What is left is the power. A base of 0 is handled before std::pow, which gives 1 for 0^0
        // and infinity for 0^-1; here these are not computed and #DIV/0!.
        if (x == 0.0 && y <= 0.0)
            return y == 0.0 ? FormulaValue::not_computed() : FormulaValue::error("#DIV/0!");
        // A negative base has a real power here only for whole exponents: (-8)^0.5 is #NUM!, while
        // (-8)^2 goes on to 64.
        if (x < 0.0 && y != std::trunc(y))
            return FormulaValue::error("#NUM!");
        return finite(std::pow(x, y));
    }
}

enum class Rounding { Nearest, Up, Down };

// Rounds as spreadsheets do: on the number's decimal form to 15 significant digits, so that
// 2.675 rounds to 2.68 though the double below it is 2.67499…; halves away from zero.
double rounded(double value, int digits, Rounding how) {
    // Keeps the scale at 1e15 or below, where powers of ten are exact doubles.
    digits = std::clamp(digits, -15, 15);
    const double scale = std::pow(10.0, std::abs(digits));
    // Negative digits divide by a whole power of ten rather than multiply by a fraction such as
    // 0.01, which has no exact double.
    double scaled = digits >= 0 ? value * scale : value / scale;
    char buffer[64];
    // Printing 15 digits and reading them back drops the binary noise: 1.005 * 100 is
    // 100.49999999999999, becomes 100.5, rounds to 101 and gives 1.01.
    std::snprintf(buffer, sizeof buffer, "%.15g", scaled);
    scaled = std::strtod(buffer, nullptr);
    switch (how) {
    case Rounding::Nearest:
        scaled = std::round(scaled);
        break;
    case Rounding::Up:
        // Up means away from zero, so negatives take the floor. For 1234 and -2 digits, 12.34
        // becomes 13 and the result is 1300; -2.1 with 0 digits gives -3.
        scaled = scaled < 0 ? std::floor(scaled) : std::ceil(scaled);
        break;
    case Rounding::Down:
        scaled = std::trunc(scaled);
        break;
    }
    return digits >= 0 ? scaled / scale : scaled * scale;
}

} // namespace

// Returns the value and leaves entries_ unwritten, so putting it in the entry is up to the caller.
FormulaValue FormulaWorkbook::evaluate(std::uint32_t entry) {
    const ParsedFormula& formula = parsed(entry).parsed;
    if (!formula.computable)
        return FormulaValue::not_computed();
    const std::uint32_t own = entries_[entry].at.sheet;
    // One slot per node, sized once: the loop and the lambdas hold references into this vector,
    // which growing it would invalidate.
    std::vector<Result> results(formula.nodes.size());

    // The single cell of an area as a value; a larger area where a value is wanted is left
    // not computed rather than intersected with the formula's row.
    const auto value_of = [&](const Result& result) -> FormulaValue {
        if (!result.area)
            return result.value;
        const FormulaArea& area = formula.areas[*result.area];
        const std::optional<std::uint32_t> sheet = area_sheet(area, own);
        if (!sheet || !area.single())
            return FormulaValue::not_computed();
        const std::optional<std::uint32_t> cell =
            find(FormulaCell{*sheet, area.first_row, area.first_column});
        // A cell with no entry reads as an empty value, not as an error.
        return cell ? entries_[*cell].value : FormulaValue{};
    };
    // Calls `take(value, from_area)` with each value an argument gives, but the cells a
    // SUBTOTAL leaves out; false when it stopped.
    const auto each_value = [&](const Result& result, LeftOut left_out, auto&& take) {
        // A value that came from no area is passed with false, which is how callers apply
        // different rules to direct arguments and to cells.
        if (!result.area)
            return take(result.value, false);
        const FormulaArea& area = formula.areas[*result.area];
        const std::optional<std::uint32_t> sheet = area_sheet(area, own);
        if (!sheet)
            return take(FormulaValue::not_computed(), true);
        // The walk goes on to the area's other cells after `take` has refused one, so this flag
        // keeps later cells from being taken and the first stop from being overwritten.
        bool going = true;
        each_cell(*sheet, area, [&](std::uint32_t cell) {
            const bool out = (left_out != LeftOut::Nothing && entries_[cell].subtotal) ||
                             (left_out == LeftOut::SubtotalsAndHiddenRows &&
                              sheets_[*sheet].hidden_rows.count(entries_[cell].at.row) > 0);
            if (going && !out)
                going = take(entries_[cell].value, true);
        });
        return going;
    };

    // Numbers of the arguments as SUM reads them: numbers and booleans given directly, texts
    // given directly when they read as numbers, and only the numbers of areas.
    const auto numbers = [&](const FormulaNode& call, std::uint32_t first, LeftOut left_out,
                             FormulaValue& stop, auto&& take) {
        for (std::uint32_t k = first; k < call.count; ++k) {
            const Result& argument = results[formula.arguments[call.index + k]];
            const bool going =
                each_value(argument, left_out, [&](const FormulaValue& value, bool from_area) {
                    // The first error or not-computed value in argument order ends the reading and
                    // is handed back through `stop`.
                    if (stops(value)) {
                        stop = value;
                        return false;
                    }
                    // The test is on the reference, not on the content: with the text "3" in A1,
                    // SUM(A1) gives 0, while SUM("3";TRUE) gives 4.
                    if (from_area) {
                        if (value.is(Kind::Number))
                            take(value.number);
                        return true;
                    }
                    // An omitted argument is an empty value and so counts as 0, which matters for
                    // PRODUCT and MIN.
                    const FormulaValue number = as_number(value);
                    if (stops(number)) {
                        stop = number;
                        return false;
                    }
                    take(number.number);
                    return true;
                });
            if (!going)
                return false;
        }
        return true;
    };

    // A call's arguments are consecutive entries of formula.arguments starting at node.index, and
    // each entry is the index of a node already evaluated.
    const auto call = [&](const FormulaNode& node) -> FormulaValue {
        const auto argument = [&](std::uint32_t k) -> const Result& {
            return results[formula.arguments[node.index + k]];
        };
        const auto scalar = [&](std::uint32_t k) { return value_of(argument(k)); };
        FormulaValue stop;
        switch (node.function) {
        case FormulaFunction::Sum:
        case FormulaFunction::Subtotal: {
            std::uint32_t first = 0;
            const bool subtotal = node.function == FormulaFunction::Subtotal;
            LeftOut left_out = LeftOut::Nothing;
            if (subtotal) {
                FormulaValue kind = as_number(scalar(0));
                if (stops(kind))
                    return kind;
                // Only the sums, with (9) and without (109) the rows hidden in the sheet.
                if (node.count < 2 || (kind.number != 9.0 && kind.number != 109.0))
                    return FormulaValue::not_computed();
                left_out =
                    kind.number == 9.0 ? LeftOut::Subtotals : LeftOut::SubtotalsAndHiddenRows;
                // The values to sum must be references, as direct values belong to no row:
                // SUBTOTAL(9;5) is not computed.
                for (std::uint32_t k = 1; k < node.count; ++k) {
                    if (!argument(k).area)
                        return FormulaValue::not_computed();
                }
                // Skips the argument that chose the kind of subtotal, which must not be added to
                // the sum.
                first = 1;
            }
            double sum = 0.0;
            // Each step uses approx_add, so 0.1, 0.2 and -0.3 sum to exactly 0; the total is
            // checked for overflow only at the end.
            if (!numbers(node, first, left_out, stop,
                         [&](double value) { sum = approx_add(sum, value); }))
                return stop;
            return finite(sum);
        }
        case FormulaFunction::Product: {
            double product = 1.0;
            // Tells a product of no numbers, which is 0, from the starting value 1.
            bool any = false;
            if (!numbers(node, 0, LeftOut::Nothing, stop, [&](double value) {
                    product *= value;
                    any = true;
                }))
                return stop;
            return finite(any ? product : 0.0);
        }
        case FormulaFunction::Min:
        case FormulaFunction::Max: {
            const bool min = node.function == FormulaFunction::Min;
            // Unset until a number is seen, so MAX(-3;-1) gives -1 rather than a starting 0. With
            // no numbers at all the result is 0.
            std::optional<double> best;
            if (!numbers(node, 0, LeftOut::Nothing, stop, [&](double value) {
                    if (!best || (min ? value < *best : value > *best))
                        best = value;
                }))
                return stop;
            return FormulaValue::of_number(best.value_or(0.0));
        }
        case FormulaFunction::Round:
        case FormulaFunction::RoundUp:
        case FormulaFunction::RoundDown: {
            if (node.count < 1 || node.count > 2)
                return FormulaValue::not_computed();
            FormulaValue value = as_number(scalar(0));
            if (stops(value))
                return value;
            // With one argument the value is rounded to a whole number.
            FormulaValue digits = FormulaValue::of_number(0.0);
            if (node.count == 2)
                digits = as_number(scalar(1));
            if (stops(digits))
                return digits;
            const Rounding how = node.function == FormulaFunction::Round     ? Rounding::Nearest
                                 : node.function == FormulaFunction::RoundUp ? Rounding::Up
                                                                             : Rounding::Down;
            // A fractional digit count is cut toward zero: 2.7 rounds to 2 decimals.
            return finite(rounded(value.number, static_cast<int>(std::trunc(digits.number)), how));
        }
        case FormulaFunction::Abs: {
            if (node.count != 1)
                return FormulaValue::not_computed();
            FormulaValue value = as_number(scalar(0));
            return stops(value) ? value : FormulaValue::of_number(std::fabs(value.number));
        }
        case FormulaFunction::If: {
            if (node.count < 1 || node.count > 3)
                return FormulaValue::not_computed();
            // Both branches have been evaluated by now, but only the chosen one is looked at, so
            // an error in the other is ignored: IF(TRUE;1;1/0) gives 1.
            FormulaValue test = scalar(0);
            if (stops(test))
                return test;
            if (test.is(Kind::Text))
                return FormulaValue::error("#VALUE!");
            const bool yes = test.number != 0.0;
            // A false test with no third argument gives FALSE itself, not 0 or an empty value.
            if (!yes && node.count < 3)
                return FormulaValue::of_bool(false);
            FormulaValue chosen = scalar(yes ? 1 : 2);
            // A branch left empty, IF(A1;;1), gives 0; an empty cell gives 0 too.
            return chosen.is(Kind::Empty) ? FormulaValue::of_number(0.0) : chosen;
        }
        case FormulaFunction::And:
        case FormulaFunction::Or: {
            const bool all = node.function == FormulaFunction::And;
            // AND starts true and OR starts false, so the first value decides and later ones can
            // only turn it the other way.
            bool result = all;
            bool any = false;
            for (std::uint32_t k = 0; k < node.count; ++k) {
                const bool going = each_value(
                    argument(k), LeftOut::Nothing, [&](const FormulaValue& value, bool from_area) {
                        // Reading goes on after the outcome is settled, so a later error still
                        // wins: AND(FALSE;1/0) gives #DIV/0!.
                        if (stops(value)) {
                            stop = value;
                            return false;
                        }
                        if (value.is(Kind::Text) && !from_area) {
                            stop = FormulaValue::error("#VALUE!");
                            return false;
                        }
                        // Texts and empty cells inside areas are passed over, but an omitted
                        // argument counts as false.
                        if (value.is(Kind::Number) || value.is(Kind::Bool) ||
                            (value.is(Kind::Empty) && !from_area)) {
                            any = true;
                            result =
                                all ? result && value.number != 0.0 : result || value.number != 0.0;
                        }
                        return true;
                    });
                if (!going)
                    return stop;
            }
            // An area with no number or boolean in it leaves nothing to decide on, which is an
            // error rather than TRUE or FALSE.
            return any ? FormulaValue::of_bool(result) : FormulaValue::error("#VALUE!");
        }
        case FormulaFunction::IsBlank: {
            if (node.count != 1)
                return FormulaValue::not_computed();
            const Result& tested = argument(0);
            // An omitted argument has an empty value too, so its node's kind is looked up and the
            // answer for it is FALSE.
            if (!tested.area)
                return FormulaValue::of_bool(tested.value.is(Kind::Empty) &&
                                             formula.nodes[formula.arguments[node.index]].kind !=
                                                 FormulaNode::Kind::Missing);
            const FormulaArea& area = formula.areas[*tested.area];
            const std::optional<std::uint32_t> sheet = area_sheet(area, own);
            if (!sheet || !area.single())
                return FormulaValue::not_computed();
            const std::optional<std::uint32_t> cell =
                find(FormulaCell{*sheet, area.first_row, area.first_column});
            // A cell that holds a formula is not blank even when its value is empty; a cell with
            // no entry is.
            return FormulaValue::of_bool(!cell || (entries_[*cell].formula == kNoFormula &&
                                                   entries_[*cell].value.is(Kind::Empty)));
        }
        case FormulaFunction::True:
        case FormulaFunction::False:
            if (node.count != 0)
                return FormulaValue::not_computed();
            return FormulaValue::of_bool(node.function == FormulaFunction::True);
        }
        return FormulaValue::not_computed();
    };

    // Operands must come before the nodes that use them, as a slot not yet filled would read as an
    // empty value.
    for (std::size_t i = 0; i < formula.nodes.size(); ++i) {
        const FormulaNode& node = formula.nodes[i];
        Result& result = results[i];
        // The meaning of node.index depends on the kind: a place in texts, areas or arguments, or
        // the index of an operand node.
        switch (node.kind) {
        case FormulaNode::Kind::Number:
        case FormulaNode::Kind::Bool:
            result.value = node.kind == FormulaNode::Kind::Bool
                               ? FormulaValue::of_bool(node.number != 0.0)
                               : FormulaValue::of_number(node.number);
            break;
        case FormulaNode::Kind::Text:
            result.value = FormulaValue::of_text(formula.texts[node.index]);
            break;
        case FormulaNode::Kind::Error:
            result.value = FormulaValue::error(formula.texts[node.index]);
            break;
        case FormulaNode::Kind::Missing:
            break;
        case FormulaNode::Kind::Reference:
            // The area is only recorded here; its cells are read when an operator or function asks
            // for them.
            result.area = node.index;
            break;
        case FormulaNode::Kind::Negate:
        case FormulaNode::Kind::Percent: {
            // Texts and empty cells are converted as for arithmetic, so -"3" is -3 and 5% is 0.05.
            FormulaValue operand = as_number(value_of(results[node.index]));
            result.value = stops(operand) ? operand
                           : node.kind == FormulaNode::Kind::Negate
                               ? FormulaValue::of_number(-operand.number)
                               : FormulaValue::of_number(operand.number / 100.0);
            break;
        }
        case FormulaNode::Kind::Binary: {
            const FormulaValue left = value_of(results[node.index]);
            const FormulaValue right = value_of(results[node.right]);
            // Settled before the operators are told apart, so they need not handle these kinds.
            // Between two errors the left one is kept.
            if (stops(left) || stops(right)) {
                // Not computed wins: an error it hides could be anything.
                result.value = left.is(Kind::NotComputed) || right.is(Kind::NotComputed)
                                   ? FormulaValue::not_computed()
                                   : (stops(left) ? left : right);
            } else if (node.op == Op::Concat) {
                result.value = concatenated(left, right);
            } else if (node.op >= Op::Eq) {
                // Relies on the enum placing the comparisons from Eq on and the arithmetic
                // operators before it; an operator added after them would be compared instead of
                // calculated.
                result.value = compare(node.op, left, right);
            } else {
                result.value = arithmetic(node.op, left, right);
            }
            break;
        }
        case FormulaNode::Kind::Call:
            result.value = call(node);
            break;
        }
    }
    // The last node is the root of the formula, so there must be at least one. Reading it as a
    // value makes a formula that is just a larger area not computed.
    FormulaValue last = value_of(results.back());
    // A formula that shows an empty cell shows 0.
    return last.is(Kind::Empty) ? FormulaValue::of_number(0.0) : last;
}

} // namespace bordereau
