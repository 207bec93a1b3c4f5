#pragma once

#include <string>

namespace bordereau {

/// What a cell holds or a formula gives, as a spreadsheet sees it. NotComputed is this
/// program's own: a formula it does not know how to compute, whose result it never guesses.
struct FormulaValue {
    enum class Kind : unsigned char { Empty, Number, Text, Bool, Error, NotComputed };

    Kind kind = Kind::Empty;
    double number = 0.0; ///< a number, or 1 and 0 for a boolean
    std::string text;    ///< a text, or an error's name (#DIV/0!)

    static FormulaValue of_number(double value) { return {Kind::Number, value, {}}; }
    static FormulaValue of_text(std::string value) { return {Kind::Text, 0.0, std::move(value)}; }
    static FormulaValue of_bool(bool value) { return {Kind::Bool, value ? 1.0 : 0.0, {}}; }
    static FormulaValue error(std::string name) { return {Kind::Error, 0.0, std::move(name)}; }
    static FormulaValue not_computed() { return {Kind::NotComputed, 0.0, {}}; }

    bool is(Kind wanted) const { return kind == wanted; }
};

/// Whether two results are the same: numbers equal to the spreadsheets' own precision.
bool same_result(const FormulaValue& a, const FormulaValue& b);

/// A number as a spreadsheet's general format shows it in text (15 significant digits, the
/// point as decimal separator): 4, 1.5, 0.3.
std::string general_number_text(double value);

} // namespace bordereau
