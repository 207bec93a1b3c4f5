/*
 * Compares formula results, allowing numbers a small tolerance, and writes numbers as text.
 */
#include "formula/formula_value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bordereau {

bool same_result(const FormulaValue& a, const FormulaValue& b) {
    if (a.kind != b.kind)
        return false;
    // The tolerance grows with the numbers but does not drop below 1e-12: at 1000000 it is
    // 0.000001.
    if (a.kind == FormulaValue::Kind::Number)
        return std::fabs(a.number - b.number) <=
               1e-12 * std::max({1.0, std::fabs(a.number), std::fabs(b.number)});
    return a.number == b.number && a.text == b.text;
}

std::string general_number_text(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text(buffer);
    const std::size_t e = text.find('e');
    if (e != std::string::npos)
        text[e] = 'E';
    return text;
}

} // namespace bordereau
