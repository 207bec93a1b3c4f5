#include "json/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace bordereau {

namespace {

// Exact powers of ten up to the fast path's most decimals.
constexpr double kTens[] = {1.0, 10.0, 100.0, 1000.0};
constexpr std::uint64_t kWholeTens[] = {1, 10, 100, 1000};

// Prices and quantities mostly have at most three decimals. Below 2^42 a double's
// spacing is under 0.001, so when some decimal with k <= 3 decimals reads back to `value`
// it is the only one with that many: the fewest such k gives the shortest text, the same
// as the general path would, without it.
bool short_decimal_text(double value, std::string& out) {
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

// Such a decimal has at most fifteen digits and lies below 2^42, where doubles are spaced
// under 0.001: no other decimal of at most three places reads as the same double, so
// short_decimal_text finds these digits back.
bool is_number_text(std::string_view spelled) {
    const char* p = spelled.data();
    const char* const end = p + spelled.size();
    if (p != end && *p == '-')
        ++p;
    const char* const whole = p;
    while (p != end && *p >= '0' && *p <= '9')
        ++p;
    const auto whole_digits = p - whole;
    if (whole_digits == 0 || whole_digits > 12 || (*whole == '0' && whole_digits > 1))
        return false;
    if (p == end || *p != '.')
        return false;
    const char* const fraction = ++p;
    while (p != end && *p >= '0' && *p <= '9')
        ++p;
    const auto fraction_digits = p - fraction;
    if (p != end || fraction_digits == 0 || fraction_digits > 3)
        return false;
    if (end[-1] == '0')
        return fraction_digits == 1 && !(whole_digits == 1 && *whole == '0');
    return true;
}

std::string non_finite_text(double value) {
    if (std::isnan(value))
        return "nan";
    return value < 0 ? "-inf" : "inf";
}

std::string number_text(double value) {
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
