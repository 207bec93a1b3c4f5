#include "decimal.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace bordereau::detail {

namespace {

// Decimal exponent of the first significant digit; false when every digit is zero.
// The written exponent saturates so that absurd exponents cannot overflow.
bool leading_exponent(std::string_view text, std::int64_t& exponent)
{
    std::size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
    std::int64_t integer_digits = 0;
    std::int64_t first_significant = -1; // position among all mantissa digits
    std::int64_t position = 0;
    bool in_fraction = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            in_fraction = true;
            continue;
        }
        if (first_significant < 0 && text[i] != '0')
            first_significant = position;
        ++position;
        if (!in_fraction)
            ++integer_digits;
    }
    if (first_significant < 0)
        return false;

    std::int64_t written = 0;
    if (i < text.size()) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        for (; i < text.size(); ++i) {
            if (written < 1'000'000'000)
                written = written * 10 + (text[i] - '0');
        }
        if (negative)
            written = -written;
    }
    exponent = integer_digits - 1 - first_significant + written;
    return true;
}

} // namespace

double decimal_to_double(std::string_view text)
{
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (ec != std::errc::result_out_of_range)
        return value;

    // from_chars leaves the value alone when the result is out of range: an infinity for
    // huge magnitudes and a zero for tiny ones, as the nearest double would be.
    const bool negative = !text.empty() && text[0] == '-';
    std::int64_t exponent = 0;
    const bool huge = leading_exponent(text, exponent) && exponent > 0;
    const double magnitude = huge ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

} // namespace bordereau::detail
