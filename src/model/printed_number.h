#pragma once

#include <string>
#include <string_view>

namespace bordereau {

/// How the documents write a figure: English 1,234,560.00 or French 1 234 560,00 (groups
/// parted by U+00A0 NO-BREAK SPACE, a decimal comma).
enum class Figures { English, French };

/// A plain decimal text ("-12", "0.125", "3.") rounded to `decimals` places, halves away from
/// zero, in decimal arithmetic: "-1.235" gives "-1.24" for 2. Always exactly `decimals`
/// decimals, no point when 0; leading zeros of the whole part dropped, one kept; a minus sign
/// is kept even when the result is zero.
std::string rounded_decimal(std::string_view plain, int decimals);

/// `value` as a spreadsheet shows it with `decimals` decimals: its 15 significant digits
/// (the decimal every double carries faithfully), then rounded half away from zero:
/// 1.005 gives "1.01", 2.675 "2.68", 1000.125 "1000.13". No grouping, a point, never an
/// exponent. A negative value keeps its minus sign when it rounds to zero, and so does -0
/// ("-0.00"), as the amount format does. Not-a-number and the infinities give nan, inf, -inf.
std::string printed_decimal(double value, int decimals);

/// `value` rounded to the centime as printed_decimal rounds it, back as the nearest double;
/// an infinity or NaN unchanged.
double printed_centimes(double value);

/// Groups the whole part of a plain decimal text ("-1234.5") by three and writes its point
/// as `figures` spells numbers; "nan", "inf" and "-inf" come back unchanged.
std::string grouped_figures(std::string_view plain, Figures figures);

/// An amount with two decimals, rounded as printed_decimal: "1,234,560.00" in English,
/// "1 234 560,00" (no-break spaces) in French, "-1 234,50" when negative.
std::string printed_amount(double value, Figures figures);

/// A quantity as printed_amount, with a third decimal when rounding to three places leaves
/// one that is not zero: 1.005 gives "1.005" / "1,005", 2.5 gives "2.50" / "2,50".
std::string printed_quantity(double value, Figures figures);

/// True when printed_quantity writes `value` with three decimals.
bool has_third_decimal(double value);

} // namespace bordereau
