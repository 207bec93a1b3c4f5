/*
 * Converts text and JSON values to doubles, and doubles to text. Reading checks the grammar while
 * copying the number, without underscores or a leading plus, into a clean string;
 * decimal_to_double then converts it and reports no error itself, so nothing malformed may reach
 * it. JSON texts take the same path, and whole numbers go straight to that conversion. Writing
 * sets infinities and NaN apart, then rounds through std::to_chars, which ignores the locale.
 */
#include "model/number.h"

#include "json/decimal.h"
#include "json/errors.h"
#include "json/json_value.h"
#include "json/number_text.h"
#include "json/utf8.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace bordereau {

namespace {

constexpr std::size_t kTextShownMax = 60;

[[noreturn]] void fail(std::string_view text) {
    std::string shown(text.substr(0, kTextShownMax));
    if (text.size() > kTextShownMax)
        shown += "…";
    throw NumberError("« " + shown + " » n'est pas un nombre.");
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Copies a run of digits, skipping single underscores between two digits, into `out`;
// stops at anything else (a misplaced underscore is then left for the caller to refuse).
void take_digits(std::string_view text, std::size_t& i, std::string& out, std::size_t& count) {
    // Counts the digits of this run only, so the caller can tell an empty part from a filled one.
    // 1_000 appends 1000 and gives 4, whereas 1__0 stops at the first underscore.
    count = 0;
    while (i < text.size()) {
        if (is_digit(text[i])) {
            out += text[i++];
            ++count;
        } else if (text[i] == '_' && count > 0 && i + 1 < text.size() && is_digit(text[i + 1])) {
            ++i;
        } else {
            break;
        }
    }
}

// Inserts a comma between each group of three digits of the whole part of `fixed`.
std::string group_thousands(std::string_view fixed) {
    const std::size_t sign = (!fixed.empty() && fixed[0] == '-') ? 1 : 0;
    const std::size_t point = fixed.find('.');
    const std::size_t whole_end = point == std::string_view::npos ? fixed.size() : point;
    // The sign is kept out of the count, or -123 would be grouped as -,123.
    const std::size_t whole_digits = whole_end - sign;

    std::string out;
    out.reserve(fixed.size() + whole_digits / 3);
    out.append(fixed.substr(0, sign));
    for (std::size_t i = 0; i < whole_digits; ++i) {
        // A comma goes wherever a multiple of three digits remains. In -1234567.50 there are 7
        // whole digits, so commas fall before i = 1 and i = 4, giving -1,234,567.50.
        if (i > 0 && (whole_digits - i) % 3 == 0)
            out += ',';
        out += fixed[sign + i];
    }
    out.append(fixed.substr(whole_end));
    return out;
}

// Fixed notation with `decimals` digits, correctly rounded (ties to even on the exact
// binary value, as C's printf does in the default rounding mode).
std::string fixed(double value, int decimals) {
    // The largest double has 309 whole digits.
    std::array<char, 400> buffer{};
    // With the 0 or 2 decimals asked for here, a finite value needs at most 313 characters: sign,
    // 309 digits, point and two decimals.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}

} // namespace

double read_number(std::string_view text) {
    const std::string_view s = detail::trim_unicode_space(text);
    std::size_t i = 0;
    bool negative = false;
    // Only a minus is remembered and copied later: std::from_chars refuses a leading plus.
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';

    const std::string_view word = s.substr(i);
    if (detail::equals_ignoring_case(word, "inf") || detail::equals_ignoring_case(word, "infinity"))
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    if (detail::equals_ignoring_case(word, "nan"))
        return negative ? -std::numeric_limits<double>::quiet_NaN()
                        : std::numeric_limits<double>::quiet_NaN();

    std::string clean;
    clean.reserve(s.size() + 1);
    if (negative)
        clean += '-';
    std::size_t whole_digits = 0;
    std::size_t fraction_digits = 0;
    take_digits(s, i, clean, whole_digits);
    if (i < s.size() && s[i] == '.') {
        clean += s[i++];
        take_digits(s, i, clean, fraction_digits);
    }
    // Allows .5 and 5. but refuses a lone point, a lone sign and an empty text. The message quotes
    // the text as given, before trimming.
    if (whole_digits + fraction_digits == 0)
        fail(text);
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        clean += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            clean += s[i++];
        std::size_t exponent_digits = 0;
        take_digits(s, i, clean, exponent_digits);
        if (exponent_digits == 0)
            fail(text);
    }
    // Anything left over makes the text invalid, such as the second underscore case 1__0, a unit
    // in 12abc or the inner space in 1 000.
    if (i != s.size())
        fail(text);
    return detail::decimal_to_double(clean);
}

double read_number(const JsonValue& value) {
    switch (value.kind()) {
    case JsonValue::Kind::Bool:
        return value.as_bool() ? 1.0 : 0.0;
    case JsonValue::Kind::Double:
        return value.as_double();
    // A whole number too large for a double is refused, unlike a text such as 1e400, which reads
    // as an infinity.
    case JsonValue::Kind::Whole: {
        const std::string& digits = value.as_whole().digits;
        const double d = detail::decimal_to_double(digits);
        if (std::isinf(d))
            fail(digits);
        return d;
    }
    case JsonValue::Kind::Text:
        return read_number(std::string_view(value.as_text()));
    case JsonValue::Kind::Null:
        // fail never returns, so these cases do not run into the next one.
        fail("null");
    case JsonValue::Kind::Array:
        fail("[…]");
    case JsonValue::Kind::Object:
        fail("{…}");
    case JsonValue::Kind::Raw:
        fail(value.is_array() ? "[…]" : "{…}");
    }
    fail("");
}

// 1234.5 gives 1,234.50, and 0.125, an exact tie, gives 0.12.
std::string format_amount(double value) {
    if (!std::isfinite(value))
        return non_finite_text(value);
    return group_thousands(fixed(value, 2));
}

// No thousands separators here. The exact ties 2.5 and 3.5 give 2 and 4, and -0.4 gives -0.
std::string format_whole(double value) {
    if (!std::isfinite(value))
        return non_finite_text(value);
    return fixed(value, 0);
}

} // namespace bordereau
