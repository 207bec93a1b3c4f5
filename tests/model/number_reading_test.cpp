/*
 * Checks how read_number turns text and JSON values into doubles, and which input it refuses by
 * throwing NumberError. Fixed tables cover the accepted and refused spellings, then seeded random
 * tests compare results with strtod and with doubles printed to 17 digits. The last two tests pass
 * JsonValue objects, where a whole number, a double, a text or a boolean can be read and the other
 * kinds are refused. Results are compared through same_double, so the sign of zero counts.
 */
#include "model/number.h"
#include "project_errors.h"
#include "json/errors.h"
#include "json/json_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace bordereau {
namespace {

using test::printable;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();

// Same double, bit for bit (so 0.0 and -0.0 differ), or both not-a-number.
::testing::AssertionResult same_double(double expected, double actual) {
    // Not-a-number has many bit patterns, so any two of them are accepted as the same.
    if ((std::isnan(expected) && std::isnan(actual)) ||
        std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(actual)) {
        return ::testing::AssertionSuccess();
    }
    // The default format shows six digits, which makes neighbouring doubles look alike; the
    // hexadecimal form shows every bit.
    return ::testing::AssertionFailure()
           << "expected " << expected << " (" << std::hexfloat << expected << "), got "
           << std::defaultfloat << actual << " (" << std::hexfloat << actual << ")";
}

struct Spelling {
    std::string text;
    double value;
};

std::string repeated(char c, std::size_t count) {
    return std::string(count, c);
}

// Underscores are dropped before the value is worked out: 1_2.3_4e-0_1 is 12.34e-1, or 1.234.
// Digits and exponent are weighed together before the range is judged, so 1 with 400 zeros and
// e-400 gives 1, not infinity. At the low end, 2.4703282292062328e-324 lies just above half the
// smallest double and rounds up to it, while the same number ending in 7 lies just below and gives
// zero.
const std::vector<Spelling> kAccepted = {
    {"5", 5.0},
    {"5.", 5.0},
    {".5", 0.5},
    {"+5", 5.0},
    {"-5", -5.0},
    {"0", 0.0},
    {"-0", -0.0},
    {"-0.0", -0.0},
    {"00012", 12.0},
    {"1234.5", 1234.5},
    {"0.1", 0.1},
    {"1e3", 1000.0},
    {"1E3", 1000.0},
    {"1e+3", 1000.0},
    {"1e-3", 0.001},
    {"-.5e1", -5.0},
    {"5.e1", 50.0},
    {"1e0003", 1000.0},
    {"1_000", 1000.0},
    {"1_000.000_5", 1000.0005},
    {"1_2.3_4e-0_1", 1.234},
    {"1e1_0", 1e10},
    {"-1_0", -10.0},
    // Correct rounding: exact ties go to even, anything above a tie goes up.
    {"9007199254740993", 9007199254740992.0},
    {"9007199254740995", 9007199254740996.0},
    {"9007199254740993.0000000000000000001", 9007199254740994.0},
    {"2.675", 2.675},
    {"0.30000000000000004", 0.30000000000000004},
    {"1" + repeated('0', 400) + "e-400", 1.0},
    {"0." + repeated('0', 399) + "1e400", 1.0},
    // Range ends: overflow gives an infinity, underflow a zero of the same sign.
    {"1.7976931348623157e308", kMax},
    {"1.7976931348623158e308", kMax},
    {"1.7976931348623159e308", kInf},
    {"1e400", kInf},
    {"-1e400", -kInf},
    {"1e999999999999999999999", kInf},
    {"1" + repeated('0', 400), kInf},
    {"4.9406564584124654e-324", 4.9406564584124654e-324},
    {"2.4703282292062328e-324", 4.9406564584124654e-324},
    {"2.4703282292062327e-324", 0.0},
    {"1e-400", 0.0},
    {"-1e-400", -0.0},
    {"0.1e-999999999999999999999", 0.0},
    {"0e999999999", 0.0},
    // The words, in any case, with a sign.
    {"inf", kInf},
    {"INF", kInf},
    {"Inf", kInf},
    {"+inf", kInf},
    {"-inf", -kInf},
    {"infinity", kInf},
    {"Infinity", kInf},
    {"iNfInItY", kInf},
    {"-INFINITY", -kInf},
    {"nan", std::nan("")},
    {"NaN", std::nan("")},
    {"NAN", std::nan("")},
    {"-nan", std::nan("")},
    {"+nAn", std::nan("")},
    // Unicode white space before and after is dropped.
    {" 3 ", 3.0},
    {"\t3\n", 3.0},
    {"\r\n\v\f3\r\n\v\f", 3.0},
    {"\u00a03\u00a0", 3.0},       // no-break space
    {"\u20023\u2003", 3.0},       // en and em space
    {"\u20003\u200a", 3.0},       // en quad, hair space
    {"\u202f3\u205f", 3.0},       // narrow no-break, medium mathematical space
    {"\u30003\u3000", 3.0},       // ideographic space
    {"\u16803\u2028\u2029", 3.0}, // ogham space mark, line and paragraph separators
    {"\u0085-2.5\u0085", -2.5},   // next line
    {" \u00a0\t inf \u3000", kInf},
    {"\u2009-1_000\u2009", -1000.0}, // thin space
};

TEST(NumberReading, AcceptedSpellings) {
    for (const auto& [text, value] : kAccepted) {
        SCOPED_TRACE("text: " + printable(text));
        // A refusal is reported as a failure of this row alone, and the loop goes on to the rest.
        try {
            EXPECT_TRUE(same_double(value, read_number(std::string_view(text))));
        } catch (const NumberError& error) {
            ADD_FAILURE() << "refused: " << error.what();
        }
    }
}

TEST(NumberReading, RefusedSpellings) {
    // An underscore must stand between two digits, and at most one sign may come directly before
    // the number or word. The lengths given for the strings with \0 keep the null character in the
    // text, where a plain literal would end at it. Some literals are split because a hex escape
    // takes in every hex digit that follows: "\xc2" joined to "5" would be read as one escape.
    const std::vector<std::string> refused = {
        "",
        " ",
        "\t\r\n",
        "\u00a0\u3000",
        "20,5",
        "1,000",
        "1 000",
        "1\u00a0000",
        "5%",
        "20 %",
        "5 m",
        "5m\u00b2",
        "0x10",
        "0x1p3",
        "0b101",
        "1__000",
        "_1000",
        "1000_",
        "1_.5",
        "1._5",
        "_.5",
        "1e_5",
        "1_e5",
        "1e5_",
        "1e-_5",
        ".",
        "-",
        "+",
        "-.",
        "e5",
        ".e5",
        "1e",
        "1e+",
        "1e-",
        "1e5.5",
        "1e5e5",
        "--5",
        "+-5",
        "- 5",
        "1.2.3",
        "..5",
        "1 e5",
        "1e 5",
        "infinit",
        "infinityy",
        "in f",
        "+ inf",
        "--inf",
        "inf5",
        "5inf",
        "nana",
        "nan(1)",
        "na",
        "\u221e",
        "five",
        "abc",
        std::string("1\0", 2),
        std::string("\0"
                    "1",
                    2),
        "\u200b5", // a zero-width space is not white space
        "5\ufeff", // nor is a byte-order mark
        "\xc2"
        "5",      // a stray lead byte
        "5\xa0",  // a no-break space's trail byte alone
        "\u0663", // decimal digits of other scripts: Arabic-Indic three,
        "1\u0660",
        "\uff13", // full-width three
        "\x1c"
        "5", // information separators are not White_Space
        "5\x1f",
        // Overlong forms of white space are not white space but invalid UTF-8.
        "\xc0\xa0"
        "5",
        "5\xc0\xa0",
        "\xe0\x80\x8d"
        "5",
        "\xf0\x80\x80\xa0"
        "5",
    };
    for (const auto& text : refused) {
        SCOPED_TRACE("text: " + printable(text));
        EXPECT_THROW(read_number(std::string_view(text)), NumberError);
    }
}

// A random decimal spelling of the accepted form, with single underscores between
// digits and white space around it; its reference value comes from strtod on the
// same spelling without the underscores and the white space.
struct RandomSpelling {
    // What read_number is given, with underscores, white space and the original case of the
    // exponent letter.
    std::string text;
    // The same number in a form strtod understands, since strtod would stop at an underscore.
    std::string plain;
};

// Builds the number from left to right, drawing each choice from rng, so adding or moving a draw
// changes all the spellings that follow for the same seed.
RandomSpelling random_spelling(std::mt19937_64& rng) {
    // Gives 0 to n - 1, and n must be above zero. The standard fixes the output of mt19937_64, and
    // a remainder is plain arithmetic, so a seed gives the same cases with any library; the
    // standard distributions don't promise that.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    RandomSpelling s;
    auto add = [&](std::string_view text, std::string_view plain) {
        s.text += text;
        s.plain += plain;
    };
    auto digits = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // Only from the second digit on, and always followed by a digit, so an underscore is
            // never first, last or doubled.
            if (i > 0 && pick(6) == 0) {
                add("_", "");
            }
            const char d = static_cast<char>('0' + pick(10));
            add(std::string(1, d), std::string(1, d));
        }
    };
    // No sign, "-" or "+", each a third of the time.
    auto sign = [&] {
        switch (pick(3)) {
        case 0:
            add("-", "-");
            break;
        case 1:
            add("+", "+");
            break;
        default:
            break;
        }
    };
    static const std::vector<std::string> blanks = {" ",      "\t",     "\n",    "\u00a0",
                                                    "\u2003", "\u3000", "\u202f"};
    for (int i = pick(3); i > 0; --i) {
        s.text += blanks[static_cast<std::size_t>(pick(static_cast<int>(blanks.size())))];
    }
    sign();
    // No whole digits a quarter of the time; otherwise 1 to 18, or 1 to 40 in one case out of
    // five, which goes well past the 17 digits a double can need.
    const int whole = pick(4) == 0 ? 0 : 1 + pick(pick(5) == 0 ? 40 : 18);
    // Without whole digits there is at least one after the point, because "." alone is refused.
    const int frac = whole == 0 ? 1 + pick(20) : pick(20);
    digits(whole);
    // The point is needed before a fraction; after a bare whole part it appears a third of the
    // time, giving forms such as "5.".
    if (whole == 0 || frac > 0 || pick(3) == 0) {
        add(".", ".");
    }
    digits(frac);
    if (pick(2) == 0) {
        add(pick(2) ? "e" : "E", "e");
        sign();
        // Up to three digits, so exponents reach 999 and some spellings overflow to infinity or
        // shrink to zero.
        digits(1 + pick(3));
    }
    for (int i = pick(3); i > 0; --i) {
        s.text += blanks[static_cast<std::size_t>(pick(static_cast<int>(blanks.size())))];
    }
    return s;
}

TEST(NumberReading, RandomSpellingsAreCorrectlyRounded) {
    // The fixed seed makes a failing spelling come back on each run.
    std::mt19937_64 rng(20260501);
    for (int i = 0; i < 20000; ++i) {
        const RandomSpelling s = random_spelling(rng);
        // The reference relies on strtod rounding correctly and on the "C" locale, in which a
        // program starts and where the decimal separator is a point.
        const double expected = std::strtod(s.plain.c_str(), nullptr);
        SCOPED_TRACE("text: " + printable(s.text));
        try {
            // ASSERT ends the test at the first mismatch, so one fault doesn't print thousands of
            // failures.
            ASSERT_TRUE(same_double(expected, read_number(std::string_view(s.text))));
        } catch (const NumberError& error) {
            FAIL() << "refused: " << error.what();
        }
    }
}

TEST(NumberReading, ShortestTextsOfRandomDoublesReadBack) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        // Random bits spread the values over the whole range of exponents, tiny subnormal numbers
        // included, instead of crowding them near one size. Patterns for infinity and not-a-number
        // are skipped below.
        const double x = std::bit_cast<double>(rng());
        if (!std::isfinite(x)) {
            continue;
        }
        char buf[40];
        // Seventeen significant digits are enough to tell any double from its neighbours, so a
        // correct reading must return the same bits. The longest result has 24 characters, such as
        // a minus sign, 17 digits, a point and e-308, which fits the buffer.
        std::snprintf(buf, sizeof buf, "%.17g", x);
        SCOPED_TRACE(buf);
        ASSERT_TRUE(same_double(x, read_number(std::string_view(buf))));
    }
}

// Whole numbers held from a file: 2^1024 - 2^970 is the first whole number that
// rounds to infinity, so it and anything above fails, while one less still reads.
const std::string kLastWhole =
    "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901"
    "79775872070963302864166928879109465555478519404026306574886715058206819089020007083836762"
    "73854845817711531764475730270069855571366959622842914819860834936475292719074168444365510"
    "704342711559699508093042880177904174497791";
// The largest double is 2^1024 - 2^971, so this number is exactly halfway from it to 2^1024. The
// largest double is odd in its last bit, so the tie goes upward, out of range. It differs from
// kLastWhole only in the final digit.
const std::string kFirstTooLarge =
    "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901"
    "79775872070963302864166928879109465555478519404026306574886715058206819089020007083836762"
    "73854845817711531764475730270069855571366959622842914819860834936475292719074168444365510"
    "704342711559699508093042880177904174497792";

TEST(NumberReading, RowValuesThatRead) {
    // Whole numbers are rounded like text: 18446744073709551615 is 2^64 - 1 and reads as 2^64. An
    // infinity already held as a double, or spelled out in a text, is passed on; it is not an
    // error here.
    const struct {
        std::string name;
        JsonValue value;
        double expected;
    } cases[] = {
        {"whole", WholeNumber{"5"}, 5.0},
        {"negative whole", WholeNumber{"-12"}, -12.0},
        {"whole zero", WholeNumber{"0"}, 0.0},
        {"whole tie to even", WholeNumber{"9007199254740993"}, 9007199254740992.0},
        {"whole beyond 64 bits", WholeNumber{"18446744073709551615"}, 18446744073709551616.0},
        {"negative whole beyond 64 bits", WholeNumber{"-9223372036854775809"},
         -9223372036854775808.0},
        {"30 digits", WholeNumber{"123456789012345678901234567890"}, 1.2345678901234568e+29},
        {"largest whole that reads", WholeNumber{kLastWhole}, kMax},
        {"its negative", WholeNumber{"-" + kLastWhole}, -kMax},
        {"double", 2.5, 2.5},
        {"negative zero double", -0.0, -0.0},
        {"infinite double", kInf, kInf},
        {"not-a-number double", std::nan(""), std::nan("")},
        {"text", " 3 ", 3.0},
        {"text with underscores", "1_000", 1000.0},
        {"text infinity", "infinity", kInf},
        {"true", true, 1.0},
        {"false", false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            EXPECT_TRUE(same_double(c.expected, read_number(c.value)));
        } catch (const NumberError& error) {
            ADD_FAILURE() << "refused: " << error.what();
        }
    }
}

TEST(NumberReading, RowValuesThatFail) {
    // A whole number too large for a double is refused, although the same 401 digits given as text
    // read as infinity. Arrays and objects are refused even when they hold just one number, which
    // is never taken out of them. Text follows the same rules as in the tables above.
    const struct {
        std::string name;
        JsonValue value;
    } cases[] = {
        {"first whole that overflows", WholeNumber{kFirstTooLarge}},
        {"its negative", WholeNumber{"-" + kFirstTooLarge}},
        {"401 digits", WholeNumber{"1" + repeated('0', 400)}},
        {"null", nullptr},
        {"empty array", JsonArray{}},
        {"array of a number", JsonArray{JsonValue(1.0)}},
        {"empty object", JsonObject{}},
        {"object", JsonObject{JsonMember{"quantite", 1.0}}},
        {"empty text", ""},
        {"blank text", "  "},
        {"comma text", "20,5"},
        {"per cent text", "20%"},
        {"word", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(read_number(c.value), NumberError);
    }
}

} // namespace
} // namespace bordereau
