/*
 * Checks how a double becomes text and which spellings may stand in for that text. Fixed tables
 * pin exact strings and yes-or-no answers, then seeded random runs check general rules: the text
 * reads back to the same bits, has no digit to spare and takes an exponent outside 1e-4 to 1e16.
 * The helpers significant_digits and scientific serve the first random run, where printf's
 * rounding of a value is set beside the digits number_text chose. In both random runs strtod does
 * the reading back.
 */
#include "model/number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <regex>
#include <string>

namespace bordereau {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Zero keeps its sign but a not-a-number loses it: -0.0 gives "-0.0" while a negated nan gives
// "nan". Whole values end in ".0" in positional form, yet 1e16 becomes "1e+16" with no point.
TEST(NumberText, Table) {
    const struct {
        double value;
        std::string text;
    } cases[] = {
        {1.0, "1.0"},
        {250.0, "250.0"},
        {1234.5, "1234.5"},
        {-1234.5, "-1234.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {2.675, "2.675"},
        {4.35, "4.35"},
        {100.0, "100.0"},
        {12345678.9, "12345678.9"},
        {123456789.123, "123456789.123"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        // Around the limits of the short-decimal path: three places, 2^42.
        {22103.57, "22103.57"},
        {0.001, "0.001"},
        {0.0015, "0.0015"},
        {1.005, "1.005"},
        {1234.5678, "1234.5678"},
        {4398046511103.999, "4398046511103.999"},
        {4398046511104.0, "4398046511104.0"},
        {4398046511104.5, "4398046511104.5"},
        {123456789012.345, "123456789012.345"},
        // Positional from 1e-4 inclusive ...
        {0.0001, "0.0001"},
        {-0.0001, "-0.0001"},
        {0.00015, "0.00015"},
        {3e-4, "0.0003"},
        {1e-4 * 3, "0.00030000000000000003"},
        {std::nextafter(0.0001, 0.0), "9.999999999999999e-05"},
        {9.5e-05, "9.5e-05"},
        {1e-05, "1e-05"},
        {1.5e-05, "1.5e-05"},
        {-1.5e-07, "-1.5e-07"},
        {1e-10, "1e-10"},
        // ... up to 1e16 exclusive.
        {1e15, "1000000000000000.0"},
        {9007199254740992.0, "9007199254740992.0"},
        {std::nextafter(1e16, 0.0), "9999999999999998.0"},
        {1e16, "1e+16"},
        {-1e16, "-1e+16"},
        {12345000000000000.0, "1.2345e+16"},
        {123456789012345678.0, "1.2345678901234568e+17"},
        {1e22, "1e+22"},
        {1e23, "1e+23"},
        {1e100, "1e+100"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        {1e-320, "1e-320"},
        // Of the shortest candidates, the one nearest the exact value.
        {4.9406564584124654e-324, "5e-324"},
        {3 * 4.9406564584124654e-324, "1.5e-323"},
        {std::nan(""), "nan"},
        {-std::nan(""), "nan"},
        {kInf, "inf"},
        {-kInf, "-inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, number_text(c.value));
    }
}

// The significant digits of a decimal text, without sign, point, exponent and the
// zeros at either end.
std::string significant_digits(const std::string& text) {
    std::string digits;
    for (char c : text) {
        // Digits of the exponent are not part of the value's digits: "1.5e-05" must give 15, not
        // 1505.
        if (c == 'e') {
            break;
        }
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    // "0.0015" has collected 00015 and "250.0" has collected 2500; trimming both ends leaves 15
    // and 25, so positional and scientific spellings of one value compare equal.
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        return "";
    }
    digits.erase(0, first);
    digits.erase(digits.find_last_not_of('0') + 1);
    return digits;
}

// Writes x rounded to the given count of significant digits. The precision of %e counts the places
// after the point, hence digits - 1: 0.00015 with 2 digits gives "1.5e-04". The count must be at
// least 1, since printf ignores a negative precision and falls back to six places.
std::string scientific(double x, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, x);
    return buf;
}

TEST(NumberText, RandomDoublesGiveTheShortestNearestText) {
    const std::regex positional(R"(-?(0|[1-9][0-9]*)\.[0-9]+)");
    // The mantissa may not end in a zero and the exponent has a sign and at least two digits, so
    // "1.5e-05" matches but "1.50e-05" and "1.5e-5" do not.
    const std::regex exponent(R"(-?[1-9](\.[0-9]*[1-9])?e[-+][0-9]{2,3})");
    std::mt19937_64 rng(1234);
    for (int i = 0; i < 20000; ++i) {
        // Random bits spread evenly over the binary exponents, so few of these values fall in the
        // positional range, and some are infinities or not-a-numbers.
        double x = std::bit_cast<double>(rng());
        // Dropping 11 of 64 bits leaves a 53-bit integer, which a double holds exactly. The power
        // of two runs from -120 to 9, so these values stay below 2^62. They are not negative;
        // negative values come from the odd rounds.
        if (i % 2 == 0) {
            // Also plenty of values near the positional range and its boundaries.
            x = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 130) - 120);
        }
        // Neither pattern matches "nan" or "inf", and a zero has no significant digits to count.
        if (!std::isfinite(x) || x == 0.0) {
            continue;
        }
        const std::string text = number_text(x);
        SCOPED_TRACE(text);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(x),
                  std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr)));
        const double magnitude = std::fabs(x);
        if (magnitude >= 1e-4 && magnitude < 1e16) {
            ASSERT_TRUE(std::regex_match(text, positional));
        } else {
            ASSERT_TRUE(std::regex_match(text, exponent));
        }
        const std::string digits = significant_digits(text);
        const int count = static_cast<int>(digits.size());
        // Rounded to one digit fewer, x must read back as another double: 0.30000000000000004 cut
        // to 16 digits reads as 0.3. A single digit leaves nothing to drop.
        if (count > 1) {
            ASSERT_NE(x, std::strtod(scientific(x, count - 1).c_str(), nullptr))
                << "a shorter text reads back too";
        }
        const std::string nearest = scientific(x, count);
        // Doubles just below a power of two lie closer together than those above, so the nearest
        // decimal of this length may read back as a neighbour. The digits are compared only when
        // it reads back as x.
        if (std::strtod(nearest.c_str(), nullptr) == x) {
            ASSERT_EQ(significant_digits(nearest), digits) << "not the nearest: " << nearest;
        }
    }
}

// A number spelled as number_text would write it is copied from the file as it is: the
// spellings taken so must be exactly what number_text writes for the value they read as.
TEST(NumberText, SpellingsTakenAsWritten) {
    // A false answer does not mean that number_text writes something else: "0.0" and "0.0001" are
    // refused here although the first table expects those very texts. What must hold is the other
    // direction, that a taken spelling is rewritten unchanged.
    const struct {
        std::string_view spelled;
        bool taken;
    } cases[] = {
        {"22103.57", true},
        {"768.0", true},
        {"-0.5", true},
        {"0.001", true},
        {"123456789012.345", true},
        {"1.50", false},
        {"0.0", false},
        {"-0.0", false},
        {"0.000", false},
        {"0.0001", false},
        {"1234567890123.5", false},
        {"007.5", false},
        {"1e5", false},
        {"1.5e3", false},
        {"12", false},
        {".5", false},
        {"5.", false},
        {"-", false},
        {"", false},
        {"NaN", false},
        {"-Infinity", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spelled);
        EXPECT_EQ(is_number_text(c.spelled), c.taken);
    }

    std::mt19937_64 rng(99);
    int taken = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string spelled = rng() % 4 == 0 ? "-" : "";
        // Up to 13 whole digits and 4 decimals go one past the longest taken spelling in the
        // table, 12 and 3, so both sides of those limits are drawn.
        const auto whole_digits = 1 + rng() % 13;
        for (std::uint64_t d = 0; d < whole_digits; ++d)
            spelled += static_cast<char>('0' + rng() % 10);
        spelled += '.';
        const auto fraction_digits = 1 + rng() % 4;
        // A zero comes up about four times in ten, which makes trailing zeros and all-zero
        // fractions frequent.
        for (std::uint64_t d = 0; d < fraction_digits; ++d)
            spelled += static_cast<char>('0' + (rng() % 3 == 0 ? 0 : rng() % 10));
        if (!is_number_text(spelled))
            continue;
        ++taken;
        ASSERT_EQ(number_text(std::strtod(spelled.c_str(), nullptr)), spelled);
    }
    EXPECT_GT(taken, 10000); // the loop checked a good share of spellings
}

} // namespace
} // namespace bordereau
