/*
 * Checks format_amount, which writes a double with two decimals and commas between thousands, and
 * format_whole, which rounds it to a whole number without grouping. Tables pin signs, ties,
 * carries and non-finite values, and a random run compares format_amount with an expectation
 * rebuilt from snprintf. Both round the exact binary value with ties to even, so a literal is
 * judged by the double it becomes and not by its decimal text.
 */
#include "model/number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace bordereau {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A value rounded to zero keeps its minus sign, while a NaN prints without one. A carry must also
// widen the grouping: 999.999 becomes 1000.00 and gains a comma.
TEST(AmountFormat, Table) {
    const struct {
        double value;
        std::string text;
    } cases[] = {
        {1234.5, "1,234.50"},
        {0.0, "0.00"},
        {-0.0, "-0.00"},
        {2469.0, "2,469.00"},
        {-1234567.891, "-1,234,567.89"},
        {-0.001, "-0.00"},
        {-0.004999, "-0.00"},
        {-0.005000001, "-0.01"},
        {0.125, "0.12"}, // exact ties go to the even digit
        {0.375, "0.38"},
        {-0.125, "-0.12"},
        {2.5e-3 * 2, "0.01"},
        {2.675, "2.67"}, // the double lies below the half
        {1.005, "1.00"},
        {0.5, "0.50"},
        {1.0, "1.00"},
        {12.0, "12.00"},
        {123.0, "123.00"},
        {999.0, "999.00"},
        {999.994, "999.99"},
        {999.999, "1,000.00"},
        {1000.0, "1,000.00"},
        {12345.678, "12,345.68"},
        {123456.0, "123,456.00"},
        {999999.995, "999,999.99"}, // the double lies below the half
        {999999.996, "1,000,000.00"},
        {1234567.0, "1,234,567.00"},
        {-100000.0, "-100,000.00"},
        {1e15, "1,000,000,000,000,000.00"},
        {1e20, "100,000,000,000,000,000,000.00"},
        {1e22, "10,000,000,000,000,000,000,000.00"},
        {1.5e-7, "0.00"},
        {4.9406564584124654e-324, "0.00"},
        {-4.9406564584124654e-324, "-0.00"},
        {std::nan(""), "nan"},
        {-std::nan(""), "nan"},
        {kInf, "inf"},
        {-kInf, "-inf"},
        {std::numeric_limits<double>::max(),
         "179,769,313,486,231,570,814,527,423,731,704,356,798,070,567,525,844,996,598,917,476,"
         "803,157,260,780,028,538,760,589,558,632,766,878,171,540,458,953,514,382,464,234,321,"
         "326,889,464,182,768,467,546,703,537,516,986,049,910,576,551,282,076,245,490,090,389,"
         "328,944,075,868,508,455,133,942,304,583,236,903,222,948,165,808,559,332,123,348,274,"
         "797,826,204,144,723,168,738,177,180,919,299,881,250,404,026,184,124,858,368.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, format_amount(c.value));
    }
}

// The C library prints the exact binary value rounded half to even; grouping its
// whole part gives an independent expectation.
std::string grouped_reference(double value) {
    // The largest double takes 309 whole digits, a sign, a point, two decimals and the final null,
    // 314 bytes in all, so nothing is cut off.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    std::string plain = buf;
    std::string sign;
    // The sign must go before the digits are counted: left in place, "-100000.00" would be grouped
    // as "-,100,000.00".
    if (!plain.empty() && plain[0] == '-') {
        sign = "-";
        plain.erase(0, 1);
    }
    // Needs a finite value: "inf" has no point, and the last substr would then throw.
    const std::size_t point = plain.find('.');
    const std::string whole = plain.substr(0, point);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: in "1234567" at indexes 1 and 4. The test on i keeps "123" from starting with
        // one.
        if (i > 0 && (whole.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += whole[i];
    }
    return sign + grouped + plain.substr(point);
}

TEST(AmountFormat, RandomAmountsMatchTheCLibrary) {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 30000; ++i) {
        double x = 0.0;
        switch (i % 4) {
        case 0: // cents and their exact ties, where rounding matters most
            // Eighths are exact in binary, so each odd count is a true tie, such as 0.125 or
            // 0.375.
            x = static_cast<double>(static_cast<std::int64_t>(rng() % 20000000) - 10000000) / 8.0;
            break;
        case 1:
            x = unit(rng) * std::pow(10.0, static_cast<double>(rng() % 25));
            break;
        case 2:
            // Thousandths ending in 5 are mostly inexact in binary, so the side on which the
            // double falls decides the rounding.
            x = static_cast<double>(static_cast<std::int64_t>(rng() % 2000000) - 1000000) / 1000.0;
            break;
        default:
            x = std::bit_cast<double>(rng());
            // Random bits also give infinities and NaNs, which grouped_reference cannot take. The
            // continue goes on to the next round of the loop.
            if (!std::isfinite(x) || std::fabs(x) > 1e60) {
                continue;
            }
        }
        SCOPED_TRACE(x);
        ASSERT_EQ(grouped_reference(x), format_amount(x));
    }
}

// The value 0.49999999999999994 catches rounding done by adding a half, since that sum is 1.0 in
// double arithmetic.
TEST(FormatWhole, Table) {
    const struct {
        double value;
        std::string text;
    } cases[] = {
        {20.0, "20"},
        {0.2 * 100, "20"},
        {0.055 * 100, "6"},  // exactly 5.5: the tie goes to the even 6
        {0.125 * 100, "12"}, // exactly 12.5: the tie goes to the even 12
        {0.545 * 100, "55"}, // slightly above 54.5
        {-0.2 * 100, "-20"},
        {-0.004 * 100, "-0"},
        {0.0, "0"},
        {-0.0, "-0"},
        {0.5, "0"},
        {1.5, "2"},
        {2.5, "2"},
        {-2.5, "-2"},
        {0.49999999999999994, "0"},
        {2.675, "3"},
        {19.6, "20"},
        {1234567.0, "1234567"},
        {1e20, "100000000000000000000"},
        {kInf, "inf"},
        {-kInf, "-inf"},
        {std::nan(""), "nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, format_whole(c.value));
    }
}

} // namespace
} // namespace bordereau
