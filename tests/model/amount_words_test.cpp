/*
 * Checks the spelling of amounts in French words from a double, from typed text and from a plain
 * decimal figure. Tables pin grammar, currency names, rounding and refusals, and a random run
 * compares the double path with centimes counted in integers. A double is first taken at 15
 * significant digits and then rounded with halves away from zero, so 2.675 is spelled as 2.68.
 * Typed text skips the double and keeps its own digits. Refusals arrive as NumberError and are
 * turned into text, so that they compare like other results.
 */
#include "model/amount_words.h"
#include "json/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace bordereau {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Begins at the closing quote mark, so that a row supplies the opening words and the refused value
// in front of it.
const std::string kNotFinite = " » n'est pas un nombre fini : il ne peut pas être écrit en toutes "
                               "lettres.";
// Holds the "refusé : " prefix already, because rows use it as their whole expected result.
const std::string kTooLarge = "refusé : Le montant est trop grand pour être écrit en toutes "
                              "lettres : au plus 999,999,999,999,999.99 en valeur absolue.";

// The words, or "refusé : " and the message, so that refusals sit in the same table.
std::string spelled(double amount, std::string_view currency) {
    // Only NumberError becomes text; another exception escapes and fails the test.
    try {
        return amount_in_words(amount, currency);
    } catch (const NumberError& error) {
        return std::string("refusé : ") + error.what();
    }
}

// The plural s of "quatre-vingts" and "cents" depends on what follows. It is dropped before
// another numeral, "mille" included (80000 is "quatre-vingt mille"), and kept before the nouns
// "millions" and "milliards" (80000000 is "quatre-vingts millions"). In 80e12 "mille" comes first,
// so the s goes again. The currency takes "de" only when a round million or milliard stands right
// before it, shortened to "d'" before a vowel as in "d'euros".
TEST(AmountWords, Table) {
    // The sign is judged after rounding: -0.001 loses its "moins", while -0.5 keeps it before
    // "zéro dirham". The whole part sets the number of the currency name, so 1.5 gives "un euro"
    // and 0.99 gives "zéro dirham". Known currencies are matched without regard to case or outer
    // blanks and take a plural s; others are kept as written, as in "deux USD". A blank currency
    // leaves the name out, along with its "de".
    const struct {
        double amount;
        std::string_view currency;
        std::string words;
    } cases[] = {
        {0.07, "MAD", "zéro dirham et sept centimes"},
        {80.80, "MAD", "quatre-vingts dirhams et quatre-vingts centimes"},
        {1234567.89, "MAD",
         "un million deux cent trente-quatre mille cinq cent soixante-sept dirhams et "
         "quatre-vingt-neuf centimes"},
        {200200200.0, "MAD", "deux cents millions deux cent mille deux cents dirhams"},
        {1000000.0, "EUR", "un million d'euros"},

        // Below one hundred: hyphens, "et" only from 21 to 71.
        {16.0, "MAD", "seize dirhams"},
        {17.0, "MAD", "dix-sept dirhams"},
        {21.0, "MAD", "vingt et un dirhams"},
        {61.0, "MAD", "soixante et un dirhams"},
        {70.0, "MAD", "soixante-dix dirhams"},
        {71.0, "MAD", "soixante et onze dirhams"},
        {72.0, "MAD", "soixante-douze dirhams"},
        {80.0, "MAD", "quatre-vingts dirhams"},
        {81.0, "MAD", "quatre-vingt-un dirhams"},
        {90.0, "MAD", "quatre-vingt-dix dirhams"},
        {91.0, "MAD", "quatre-vingt-onze dirhams"},
        {99.0, "MAD", "quatre-vingt-dix-neuf dirhams"},

        // Hundreds and thousands: no hyphens, plural s only when last.
        {100.0, "MAD", "cent dirhams"},
        {101.0, "MAD", "cent un dirhams"},
        {180.0, "MAD", "cent quatre-vingts dirhams"},
        {200.0, "MAD", "deux cents dirhams"},
        {201.0, "MAD", "deux cent un dirhams"},
        {1000.0, "MAD", "mille dirhams"},
        {1001.0, "MAD", "mille un dirhams"},
        {1100.0, "MAD", "mille cent dirhams"},
        {2000.0, "MAD", "deux mille dirhams"},
        {21000.0, "MAD", "vingt et un mille dirhams"},
        {80000.0, "MAD", "quatre-vingt mille dirhams"},
        {200000.0, "MAD", "deux cent mille dirhams"},

        // Millions and milliards: nouns, plural s before them, "de" when nothing follows.
        {1000000.0, "MAD", "un million de dirhams"},
        {1001000.0, "MAD", "un million mille dirhams"},
        {2000100.0, "MAD", "deux millions cent dirhams"},
        {80000000.0, "MAD", "quatre-vingts millions de dirhams"},
        {1000000.5, "MAD", "un million de dirhams et cinquante centimes"},
        {2000000000.0, "MAD", "deux milliards de dirhams"},
        {1000000001.0, "MAD", "un milliard un dirhams"},
        {1e12, "MAD", "mille milliards de dirhams"},
        {80e12, "MAD", "quatre-vingt mille milliards de dirhams"},
        {200e12, "MAD", "deux cent mille milliards de dirhams"},
        {999999999999998.0, "MAD",
         "neuf cent quatre-vingt-dix-neuf mille neuf cent quatre-vingt-dix-neuf milliards neuf "
         "cent quatre-vingt-dix-neuf millions neuf cent quatre-vingt-dix-neuf mille neuf cent "
         "quatre-vingt-dix-huit dirhams"},

        // Cents, zero and signs.
        {0.0, "MAD", "zéro dirham"},
        {1.0, "MAD", "un dirham"},
        {2.0, "MAD", "deux dirhams"},
        {0.01, "MAD", "zéro dirham et un centime"},
        {0.99, "MAD", "zéro dirham et quatre-vingt-dix-neuf centimes"},
        {1.5, "euro", "un euro et cinquante centimes"},
        {-1.0, "MAD", "moins un dirham"},
        {-0.5, "MAD", "moins zéro dirham et cinquante centimes"},
        {-0.0, "MAD", "zéro dirham"},
        {-0.001, "MAD", "zéro dirham"}, // shown as -0.00
        {-1e6, "MAD", "moins un million de dirhams"},

        // The words say the figure a spreadsheet shows: 15 significant digits, then halves
        // away from zero.
        {0.125, "MAD", "zéro dirham et treize centimes"},                 // 0.13
        {0.375, "MAD", "zéro dirham et trente-huit centimes"},            // 0.38
        {2.675, "MAD", "deux dirhams et soixante-huit centimes"},         // 2.68
        {1.005, "MAD", "un dirham et un centime"},                        // 1.01
        {0.285, "MAD", "zéro dirham et vingt-neuf centimes"},             // 0.29
        {999.999, "MAD", "mille dirhams"},                                // 1,000.00
        {1.995, "MAD", "deux dirhams"},                                   // 2.00
        {10.5 * 79.375 * 1.2, "MAD", "mille dirhams et treize centimes"}, // 1,000.13
        {1e14 + 0.5, "MAD", "cent mille milliards de dirhams"},           // 15 digits: no centimes
        {1e14 + 0.125, "MAD", "cent mille milliards de dirhams"},

        // Currency names.
        {2.0, " eur ", "deux euros"},
        {1.0, "€", "un euro"},
        {3.0, "Dhs", "trois dirhams"},
        {3.0, "DH", "trois dirhams"},
        {3.0, "dirham", "trois dirhams"},
        {1.0, "Dirhams", "un dirham"},
        {3.0, "EUROS", "trois euros"},
        {2.5, "USD", "deux USD et cinquante centimes"},
        {1.0, " FCFA ", "un FCFA"},
        {1000000.0, "FCFA", "un million de FCFA"},
        {2e6, "USD", "deux millions d'USD"},
        {2e6, "écus", "deux millions d'écus"},
        {21.25, "", "vingt et un et vingt-cinq centimes"},
        {1e6, "  ", "un million"},

        // Refusals.
        {kInf, "MAD", "refusé : Le montant « inf" + kNotFinite},
        {-kInf, "MAD", "refusé : Le montant « -inf" + kNotFinite},
        {std::nan(""), "MAD", "refusé : Le montant « nan" + kNotFinite},
        {1e15, "MAD", kTooLarge},
        {-1e15, "MAD", kTooLarge},
        {999999999999999.99, "MAD", kTooLarge},  // the nearest double is 1e15
        {999999999999999.875, "MAD", kTooLarge}, // shown 1,000,000,000,000,000.00
        {1e300, "MAD", kTooLarge},
    };
    for (const auto& c : cases) {
        // Many rows expect the same text, kTooLarge above all, so the trace gives the amount and
        // the currency to tell them apart.
        SCOPED_TRACE(std::to_string(c.amount) + " " + std::string(c.currency));
        EXPECT_EQ(c.words, spelled(c.amount, c.currency));
    }
}

// Thousandths below 10^12 have at most 15 significant digits, so a spreadsheet shows each as
// its exact decimal rounded half away from zero: whole centimes counted here with integers.
TEST(AmountWords, SayTheFigureASpreadsheetShows) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        // The remainder is made signed before the subtraction, since unsigned arithmetic would
        // wrap below zero. The amounts run from -1000000000 to 999999999.999.
        const auto thousandths = static_cast<std::int64_t>(rng() % 2000000000000) - 1000000000000;
        // Both operands are exact doubles, so the quotient is the double nearest to the decimal,
        // the same one its text would give.
        const double x = static_cast<double>(thousandths) / 1000.0;
        const std::int64_t magnitude = thousandths < 0 ? -thousandths : thousandths;
        // Working on the magnitude sends halves away from zero for both signs: 2675 thousandths
        // give 2680 / 10 = 268 centimes, and 2674 give 2679 / 10 = 267.
        const std::int64_t centimes = (magnitude + 5) / 10;
        // The minus stays even when the centimes come to zero: -3 thousandths make "-0.00", which
        // must be spelled without "moins", just as the double -0.003 is.
        std::string figure = thousandths < 0 ? "-" : "";
        figure += std::to_string(centimes / 100);
        figure += '.';
        // Adding 100 and dropping the first digit keeps the leading zero: 7 centimes give "107",
        // then "07".
        figure += std::to_string(100 + centimes % 100).substr(1);
        SCOPED_TRACE(figure);
        ASSERT_EQ(decimal_amount_in_words(figure, "MAD"), spelled(x, "MAD"));
    }
}

// Typed amounts are spelled from their own digits, never from the nearest double.
TEST(AmountWords, TypedAmountsKeepEveryCentime) {
    // Typed text may hold underscores, outer blanks, leading zeros and an exponent. Exponents out
    // of a double's range are still read: 1e-400 is zero, and 1e400 is too large rather than
    // infinite. The limit applies after rounding, so 999999999999999.99 is spelled, while
    // 999999999999999.995 rounds up to 10^15 and is refused. The amount 80000000000000.49 has 16
    // significant digits, so its centimes would be lost on the double path.
    const struct {
        std::string typed;
        std::string words;
    } cases[] = {
        {"0.005", "zéro dirham et un centime"},
        {"0.004999", "zéro dirham"},
        {"-0.005", "moins zéro dirham et un centime"},
        {"1.005", "un dirham et un centime"},
        {"2.675", "deux dirhams et soixante-huit centimes"},
        {"1_000.125", "mille dirhams et treize centimes"},
        {" 1.23456e2 ", "cent vingt-trois dirhams et quarante-six centimes"},
        {"125e-3", "zéro dirham et treize centimes"},
        {"000012.5", "douze dirhams et cinquante centimes"},
        {"0e400", "zéro dirham"},
        {"1e-400", "zéro dirham"},
        {"80000000000000.49", "quatre-vingt mille milliards de dirhams et quarante-neuf centimes"},
        {"331042414093460.99",
         "trois cent trente et un mille quarante-deux milliards quatre cent quatorze millions "
         "quatre-vingt-treize mille quatre cent soixante dirhams et quatre-vingt-dix-neuf "
         "centimes"},
        {"999999999999999.99",
         "neuf cent quatre-vingt-dix-neuf mille neuf cent quatre-vingt-dix-neuf milliards neuf "
         "cent quatre-vingt-dix-neuf millions neuf cent quatre-vingt-dix-neuf mille neuf cent "
         "quatre-vingt-dix-neuf dirhams et quatre-vingt-dix-neuf centimes"},
        {"999999999999999.995", kTooLarge},
        {"1e15", kTooLarge},
        {"1e400", kTooLarge},
        {std::string(1, '-').append(400, '9'), "refusé : Le montant « -999"},
        {"abc", "refusé : « abc » n'est pas un nombre."},
        {"20,5", "refusé : « 20,5 » n'est pas un nombre."},
        {"inf", "refusé : Le montant « inf" + kNotFinite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string words;
        try {
            words = typed_amount_in_words(c.typed, "MAD");
        } catch (const NumberError& error) {
            words = std::string("refusé : ") + error.what();
        }
        // Only as many bytes are compared as the row holds, which lets a row give just the start
        // of a message. If the result is shorter than the row, substr returns it whole and the
        // comparison fails.
        EXPECT_EQ(c.words, words.substr(0, c.words.size()));
        // Text beyond the row is accepted only when the message says "trop long", as for the 400
        // nines. Each other row must therefore match to its last byte, and a row given in full
        // must not contain those words.
        EXPECT_EQ(c.words.size() < words.size(), words.find("trop long") != std::string::npos);
    }
}

} // namespace
} // namespace bordereau
