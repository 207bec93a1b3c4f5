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

const std::string kNotFinite = " » n'est pas un nombre fini : il ne peut pas être écrit en toutes "
                               "lettres.";
const std::string kTooLarge = "refusé : Le montant est trop grand pour être écrit en toutes "
                              "lettres : au plus 999,999,999,999,999.99 en valeur absolue.";

// The words, or "refusé : " and the message, so that refusals sit in the same table.
std::string spelled(double amount, std::string_view currency) {
    try {
        return amount_in_words(amount, currency);
    } catch (const NumberError& error) {
        return std::string("refusé : ") + error.what();
    }
}

TEST(AmountWords, Table) {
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
        {999999999999999.875, "MAD",
         "neuf cent quatre-vingt-dix-neuf mille neuf cent quatre-vingt-dix-neuf milliards neuf "
         "cent quatre-vingt-dix-neuf millions neuf cent quatre-vingt-dix-neuf mille neuf cent "
         "quatre-vingt-dix-neuf dirhams et quatre-vingt-huit centimes"},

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

        // The words say the shown figure, rounded half to even on the exact binary value.
        {0.125, "MAD", "zéro dirham et douze centimes"},          // 0.12
        {0.375, "MAD", "zéro dirham et trente-huit centimes"},    // 0.38
        {2.675, "MAD", "deux dirhams et soixante-sept centimes"}, // 2.67
        {1.005, "MAD", "un dirham"},                              // 1.00
        {0.285, "MAD", "zéro dirham et vingt-huit centimes"},     // 0.28
        {999.999, "MAD", "mille dirhams"},                        // 1,000.00
        {1.995, "MAD", "deux dirhams"}, // 2.00: the double lies above the half
        {1e14 + 0.5, "MAD", "cent mille milliards de dirhams et cinquante centimes"},
        {1e14 + 0.125, "MAD", "cent mille milliards de dirhams et douze centimes"},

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
        {999999999999999.99, "MAD", kTooLarge}, // the nearest double is 1e15
        {1e300, "MAD", kTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + " " + std::string(c.currency));
        EXPECT_EQ(c.words, spelled(c.amount, c.currency));
    }
}

// The C library prints the exact binary value rounded half to even. Spelling its figure,
// read back as the nearest double, must give the same words as spelling the amount.
TEST(AmountWords, SayTheFigureTheCLibraryPrints) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const auto numerator = static_cast<std::int64_t>(rng() % 2000000000) - 1000000000;
        // Eighths hit exact ties; thousandths lie just off them.
        const double x = static_cast<double>(numerator) / (i % 2 == 0 ? 8.0 : 1000.0);
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.2f", x);
        SCOPED_TRACE(printed);
        ASSERT_EQ(spelled(std::strtod(printed, nullptr), "MAD"), spelled(x, "MAD"));
    }
}

} // namespace
} // namespace bordereau
