#include "number.h"

#include "decimal.h"
#include "errors.h"
#include "json_value.h"
#include "utf8.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace bordereau {

namespace {

constexpr std::size_t kTextShownMax = 60;

[[noreturn]] void fail(std::string_view text)
{
    std::string shown(text.substr(0, kTextShownMax));
    if (text.size() > kTextShownMax)
        shown += "…";
    throw NumberError("« " + shown + " » n'est pas un nombre.");
}

bool equals_ignoring_case(std::string_view text, std::string_view lower_word)
{
    if (text.size() != lower_word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lower_word[i])
            return false;
    }
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Copies a run of digits, skipping single underscores between two digits, into `out`;
// stops at anything else (a misplaced underscore is then left for the caller to refuse).
void take_digits(std::string_view text, std::size_t& i, std::string& out, std::size_t& count)
{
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
std::string group_thousands(std::string_view fixed)
{
    const std::size_t sign = (!fixed.empty() && fixed[0] == '-') ? 1 : 0;
    const std::size_t point = fixed.find('.');
    const std::size_t whole_end = point == std::string_view::npos ? fixed.size() : point;
    const std::size_t whole_digits = whole_end - sign;

    std::string out;
    out.reserve(fixed.size() + whole_digits / 3);
    out.append(fixed.substr(0, sign));
    for (std::size_t i = 0; i < whole_digits; ++i) {
        if (i > 0 && (whole_digits - i) % 3 == 0)
            out += ',';
        out += fixed[sign + i];
    }
    out.append(fixed.substr(whole_end));
    return out;
}

std::string non_finite_text(double value)
{
    if (std::isnan(value))
        return "nan";
    return value < 0 ? "-inf" : "inf";
}

// Fixed notation with `decimals` digits, correctly rounded (ties to even on the exact
// binary value, as C's printf does in the default rounding mode).
std::string fixed(double value, int decimals)
{
    // The largest double has 309 whole digits.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}

// Exact powers of ten up to the fast path's most decimals.
constexpr double kTens[] = {1.0, 10.0, 100.0, 1000.0};
constexpr std::uint64_t kWholeTens[] = {1, 10, 100, 1000};

// Prices and quantities mostly have at most three decimals. Below 2^42 a double's
// spacing is under 0.001, so when some decimal with k <= 3 decimals reads back to `value`
// it is the only one with that many: the fewest such k gives the shortest text, the same
// as the general path would, without it.
bool short_decimal_text(double value, std::string& out)
{
    const double magnitude = std::fabs(value);
    if (magnitude < 1e-4 || magnitude >= 4398046511104.0) // 2^42
        return false;
    for (int k = 0; k <= 3; ++k) {
        const double scaled = std::nearbyint(magnitude * kTens[k]);
        if (scaled / kTens[k] != magnitude)
            continue;
        const auto m = static_cast<std::uint64_t>(scaled);
        std::array<char, 32> buffer{};
        char* p = buffer.data();
        if (value < 0)
            *p++ = '-';
        p = std::to_chars(p, buffer.data() + buffer.size(), m / kWholeTens[k]).ptr;
        *p++ = '.';
        if (k == 0) {
            *p++ = '0';
        } else {
            std::uint64_t fraction = m % kWholeTens[k];
            for (int digit = k - 1; digit >= 0; --digit) {
                p[digit] = static_cast<char>('0' + fraction % 10);
                fraction /= 10;
            }
            p += k;
        }
        out.assign(buffer.data(), p);
        return true;
    }
    return false;
}

} // namespace

double read_number(std::string_view text)
{
    const std::string_view s = detail::trim_unicode_space(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';

    const std::string_view word = s.substr(i);
    if (equals_ignoring_case(word, "inf") || equals_ignoring_case(word, "infinity"))
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    if (equals_ignoring_case(word, "nan"))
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
    if (i != s.size())
        fail(text);
    return detail::decimal_to_double(clean);
}

double read_number(const JsonValue& value)
{
    switch (value.kind()) {
    case JsonValue::Kind::Bool:
        return value.as_bool() ? 1.0 : 0.0;
    case JsonValue::Kind::Double:
        return value.as_double();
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

std::string format_amount(double value)
{
    if (!std::isfinite(value))
        return non_finite_text(value);
    return group_thousands(fixed(value, 2));
}

std::string format_whole(double value)
{
    if (!std::isfinite(value))
        return non_finite_text(value);
    return fixed(value, 0);
}

std::string number_text(double value)
{
    if (!std::isfinite(value))
        return non_finite_text(value);
    if (value == 0.0)
        return std::signbit(value) ? "-0.0" : "0.0";
    if (std::string text; short_decimal_text(value, text))
        return text;

    // Shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]xx.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific);
    const std::string_view sci(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    const std::size_t e = sci.find('e');
    const bool negative = sci[0] == '-';
    std::string digits;
    for (char c : sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.')
            digits += c;
    int exponent = 0;
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                    exponent);

    std::string out = negative ? "-" : "";
    if (exponent >= -4 && exponent < 16) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const auto whole = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= whole) {
                out += digits;
                out.append(whole - digits.size(), '0');
                out += ".0";
            } else {
                out += digits.substr(0, whole);
                out += '.';
                out += digits.substr(whole);
            }
        }
        return out;
    }

    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += 'e';
    out += exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10)
        out += '0';
    std::array<char, 8> exponent_digits{};
    const auto written = std::to_chars(exponent_digits.data(),
                                       exponent_digits.data() + exponent_digits.size(), magnitude);
    out.append(exponent_digits.data(), written.ptr);
    return out;
}

} // namespace bordereau
