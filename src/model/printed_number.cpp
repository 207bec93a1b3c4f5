#include "model/printed_number.h"

#include "json/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace bordereau {

namespace {

// Significant digits that every double holds faithfully, and that spreadsheets show.
constexpr int kShownDigits = 15;
constexpr std::string_view kNoBreakSpace = "\u00A0";

// The 15-significant-digit form of a finite double as a plain decimal text, without exponent:
// 1.005 (held as 1.00499999999999989…) gives "1.00500000000000".
std::string shown_digits(double value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific, kShownDigits - 1);
    const std::string_view scientific(buffer.data(), result.ptr);
    const std::size_t e = scientific.find('e');
    int exponent = 0;
    const char* start = scientific.data() + e + 1;
    if (*start == '+') {
        ++start;
    }
    std::from_chars(start, scientific.data() + scientific.size(), exponent);

    std::string_view mantissa = scientific.substr(0, e);
    std::string out;
    if (mantissa.front() == '-') {
        out += '-';
        mantissa.remove_prefix(1);
    }
    std::string digits;
    digits.reserve(kShownDigits);
    for (char c : mantissa) {
        if (c != '.') {
            digits += c;
        }
    }
    // The first digit stands for 10^exponent.
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (whole >= digits.size()) {
        out += digits;
        out.append(whole - digits.size(), '0');
        return out;
    }
    out.append(digits, 0, whole);
    out += '.';
    out.append(digits, whole);
    return out;
}

} // namespace

std::string rounded_decimal(std::string_view plain, int decimals) {
    std::string out;
    if (!plain.empty() && (plain.front() == '-' || plain.front() == '+')) {
        if (plain.front() == '-') {
            out += '-';
        }
        plain.remove_prefix(1);
    }
    const std::size_t point = plain.find('.');
    std::string_view whole = plain.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : plain.substr(point + 1);
    while (whole.size() > 1 && whole.front() == '0') {
        whole.remove_prefix(1);
    }
    const auto kept = static_cast<std::size_t>(decimals);
    // Whole and kept decimals as one run of digits, then the first dropped digit decides.
    std::string digits = whole.empty() ? std::string("0") : std::string(whole);
    for (std::size_t i = 0; i < kept; ++i) {
        digits += i < fraction.size() ? fraction[i] : '0';
    }
    if (kept < fraction.size() && fraction[kept] >= '5') {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') {
            digits[--i] = '0';
        }
        if (i == 0) {
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[i - 1];
        }
    }
    const std::size_t whole_digits = digits.size() - kept;
    out.append(digits, 0, whole_digits);
    if (kept > 0) {
        out += '.';
        out.append(digits, whole_digits);
    }
    return out;
}

std::string printed_decimal(double value, int decimals) {
    if (!std::isfinite(value)) {
        return non_finite_text(value);
    }
    return rounded_decimal(shown_digits(value), decimals);
}

double printed_centimes(double value) {
    if (!std::isfinite(value)) {
        return value;
    }
    // Every amount of a project with centime rounding comes here, so the decimal text is made
    // only where it decides: below 10^9 the 15-digit form is within 5 × 10^-7 of the value,
    // so away from a half centime it rounds to the centime the value itself rounds to. The
    // whole centimes divided by 100 are then the double the decimal text reads as.
    if (std::fabs(value) < 1e9) {
        const double scaled = value * 100.0;
        const double below = std::floor(scaled);
        const double fraction = scaled - below;
        if (std::fabs(fraction - 0.5) > 1e-3) {
            const double centimes = fraction > 0.5 ? below + 1.0 : below;
            // -0.001 prints -0.00, which reads as negative zero.
            return centimes == 0.0 ? std::copysign(0.0, value) : centimes / 100.0;
        }
    }
    const std::string text = printed_decimal(value, 2);
    double rounded = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return rounded;
}

std::string grouped_figures(std::string_view plain, Figures figures) {
    // nan, inf and -inf have no digits to group.
    if (plain.find_first_of("ni") != std::string_view::npos) {
        return std::string(plain);
    }
    const std::string_view separator = figures == Figures::French ? kNoBreakSpace : ",";
    const char point = figures == Figures::French ? ',' : '.';
    const std::size_t sign = plain.starts_with('-') ? 1 : 0;
    const std::size_t dot = plain.find('.');
    const std::size_t whole_end = dot == std::string_view::npos ? plain.size() : dot;
    const std::size_t whole_digits = whole_end - sign;

    std::string out;
    out.reserve(plain.size() + 2 * (whole_digits / 3));
    out.append(plain.substr(0, sign));
    for (std::size_t i = 0; i < whole_digits; ++i) {
        if (i > 0 && (whole_digits - i) % 3 == 0) {
            out += separator;
        }
        out += plain[sign + i];
    }
    if (dot != std::string_view::npos) {
        out += point;
        out.append(plain.substr(dot + 1));
    }
    return out;
}

std::string printed_amount(double value, Figures figures) {
    return grouped_figures(printed_decimal(value, 2), figures);
}

bool has_third_decimal(double value) {
    if (!std::isfinite(value)) {
        return false;
    }
    const std::string three = printed_decimal(value, 3);
    return three.back() != '0';
}

std::string printed_quantity(double value, Figures figures) {
    if (!std::isfinite(value)) {
        return non_finite_text(value);
    }
    std::string three = printed_decimal(value, 3);
    // Rounding to three places then dropping a zero third decimal is rounding to two.
    if (three.back() == '0') {
        three.pop_back();
    }
    return grouped_figures(three, figures);
}

} // namespace bordereau
