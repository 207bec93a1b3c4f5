#include "model/printed_number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace bordereau {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// U+00A0 NO-BREAK SPACE, between groups of French figures.
const std::string kNb = "\u00A0";

TEST(PrintedNumber, Table) {
    const struct {
        double value;
        std::string decimal2;
        std::string english;
        std::string french;
        std::string quantity;
    } cases[] = {
        {0.0, "0.00", "0.00", "0,00", "0,00"},
        {-0.0, "-0.00", "-0.00", "-0,00", "-0,00"},
        {-0.001, "-0.00", "-0.00", "-0,00", "-0,001"},
        {1.005, "1.01", "1.01", "1,01", "1,005"},
        {2.675, "2.68", "2.68", "2,68", "2,675"},
        {0.125, "0.13", "0.13", "0,13", "0,125"},
        {-0.125, "-0.13", "-0.13", "-0,13", "-0,125"},
        {2.5, "2.50", "2.50", "2,50", "2,50"},
        {1.0005, "1.00", "1.00", "1,00", "1,001"},
        {0.9999, "1.00", "1.00", "1,00", "1,00"},
        {999.995, "1000.00", "1,000.00", "1" + kNb + "000,00", "999,995"},
        {10.5 * 79.375 * 1.2, "1000.13", "1,000.13", "1" + kNb + "000,13", "1" + kNb + "000,125"},
        {-1234.5, "-1234.50", "-1,234.50", "-1" + kNb + "234,50", "-1" + kNb + "234,50"},
        {1234560.0, "1234560.00", "1,234,560.00", "1" + kNb + "234" + kNb + "560,00",
         "1" + kNb + "234" + kNb + "560,00"},
        // Beyond 15 significant digits a spreadsheet shows zeros.
        {123456789012345.67, "123456789012346.00", "123,456,789,012,346.00",
         "123" + kNb + "456" + kNb + "789" + kNb + "012" + kNb + "346,00",
         "123" + kNb + "456" + kNb + "789" + kNb + "012" + kNb + "346,00"},
        {1e20, "100000000000000000000.00", "100,000,000,000,000,000,000.00",
         "100" + kNb + "000" + kNb + "000" + kNb + "000" + kNb + "000" + kNb + "000" + kNb +
             "000,00",
         "100" + kNb + "000" + kNb + "000" + kNb + "000" + kNb + "000" + kNb + "000" + kNb +
             "000,00"},
        {1e-7, "0.00", "0.00", "0,00", "0,00"},
        {kInf, "inf", "inf", "inf", "inf"},
        {-kInf, "-inf", "-inf", "-inf", "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan", "nan", "nan", "nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decimal2);
        EXPECT_EQ(c.decimal2, printed_decimal(c.value, 2));
        EXPECT_EQ(c.english, printed_amount(c.value, Figures::English));
        EXPECT_EQ(c.french, printed_amount(c.value, Figures::French));
        EXPECT_EQ(c.quantity, printed_quantity(c.value, Figures::French));
    }
    EXPECT_EQ("1.005", printed_quantity(1.005, Figures::English));
    EXPECT_EQ("3", printed_decimal(2.5, 0));
    EXPECT_EQ("-3", printed_decimal(-2.5, 0));
}

TEST(PrintedNumber, RoundedDecimalCarriesInDecimal) {
    const struct {
        std::string plain;
        int decimals;
        std::string rounded;
    } cases[] = {
        {"9.995", 2, "10.00"},    {"-9.995", 2, "-10.00"},
        {"0.004999", 2, "0.00"},  {"0.005", 2, "0.01"},
        {"000123", 2, "123.00"},  {"12.", 1, "12.0"},
        {".5", 0, "1"},           {"99999999999999999999.995", 2, "100000000000000000000.00"},
        {"-0.0001", 3, "-0.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(c.rounded, rounded_decimal(c.plain, c.decimals));
    }
}

// Thousandths below 10^12 have at most 15 significant digits: each is shown as its own
// decimal, rounded half away from zero, here counted with integers.
TEST(PrintedNumber, ThousandthsRoundHalfAwayFromZero) {
    std::mt19937_64 rng(11);
    for (int i = 0; i < 20000; ++i) {
        const auto thousandths = static_cast<std::int64_t>(rng() % 2000000000000) - 1000000000000;
        const double x = static_cast<double>(thousandths) / 1000.0;
        const std::int64_t magnitude = thousandths < 0 ? -thousandths : thousandths;
        const std::int64_t centimes = (magnitude + 5) / 10;
        std::string expected = thousandths < 0 ? "-" : "";
        expected += std::to_string(centimes / 100);
        expected += '.';
        expected += std::to_string(100 + centimes % 100).substr(1);
        ASSERT_EQ(expected, printed_decimal(x, 2)) << thousandths;
        ASSERT_EQ(magnitude % 10 != 0, has_third_decimal(x)) << thousandths;
    }
}

// The centimes an amount counts for are always what its printed text reads as, whatever path
// finds them: values near and far from half a centime, of both signs and many sizes.
TEST(PrintedNumber, CentimesReadAsTheirPrintedText) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> exponent(-4.0, 10.0);
    const auto printed = [](double x) {
        const std::string text = printed_decimal(x, 2);
        double read = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), read);
        return read;
    };
    for (int i = 0; i < 200000; ++i) {
        const double magnitude = std::pow(10.0, exponent(rng));
        // Every fourth value sits on a half centime, the rest anywhere.
        const double x = i % 4 == 0 ? (std::round(magnitude * 100.0) + 0.5) / 100.0 : magnitude;
        for (const double value : {x, -x}) {
            const double expected = printed(value);
            const double counted = printed_centimes(value);
            ASSERT_EQ(expected, counted) << value;
            ASSERT_EQ(std::signbit(expected), std::signbit(counted)) << value;
        }
    }
    for (const double value : {0.0, -0.0, -0.001, 0.004, 2.675, 1.005, -2.675, 0.125, 1e9, -1e12})
        ASSERT_EQ(printed(value), printed_centimes(value)) << value;
}

} // namespace
} // namespace bordereau
