#include "model/price_words.h"

#include <gtest/gtest.h>

#include <string>

namespace bordereau {
namespace {

struct WordsCase {
    const char* unit;
    double price;
    const char* currency;
    const char* expected;
};

TEST(PriceWords, UnitPhraseThenThePriceSpelledWithItsCurrency) {
    const WordsCase cases[] = {
        {"m³", 1250, "MAD", "Le mètre cube : mille deux cent cinquante dirhams"},
        {"m3", 1250, "MAD", "Le mètre cube : mille deux cent cinquante dirhams"},
        {" m² ", 420.5, "MAD", "Le mètre carré : quatre cent vingt dirhams et cinquante centimes"},
        {"ml", 180, "DH", "Le mètre linéaire : cent quatre-vingts dirhams"},
        {"m", 71, "MAD", "Le mètre linéaire : soixante et onze dirhams"},
        {"kg", 12.75, "MAD", "Le kilogramme : douze dirhams et soixante-quinze centimes"},
        {"t", 2, "EUR", "La tonne : deux euros"},
        {"U", 1, "EUR", "L'unité : un euro"},
        {"unité", 300, "MAD", "L'unité : trois cents dirhams"},
        {"Ft", 15000, "MAD", "Le forfait : quinze mille dirhams"},
        {"forfait", 1000000, "MAD", "Le forfait : un million de dirhams"},
        {"L", 9, "MAD", "Le litre : neuf dirhams"},
        {"h", 80, "MAD", "L'heure : quatre-vingts dirhams"},
        {"j", 1200, "MAD", "Le jour : mille deux cents dirhams"},
        // Any case, dots and blanks aside, as the trial's buyers typed them.
        {"M3", 1250, "MAD", "Le mètre cube : mille deux cent cinquante dirhams"},
        {"M²", 10, "MAD", "Le mètre carré : dix dirhams"},
        {"ML", 180, "MAD", "Le mètre linéaire : cent quatre-vingts dirhams"},
        {"m.l.", 180, "MAD", "Le mètre linéaire : cent quatre-vingts dirhams"},
        {"M", 12, "MAD", "Le mètre linéaire : douze dirhams"},
        {"KG", 3, "MAD", "Le kilogramme : trois dirhams"},
        {"T", 2, "MAD", "La tonne : deux dirhams"},
        {"UNITÉ", 1, "EUR", "L'unité : un euro"},
        {"FT", 1, "EUR", "Le forfait : un euro"},
        {"Ens.", 1, "EUR", "L'ensemble : un euro"},
        // A unit the table does not know, or none, leaves the price alone.
        {"mm", 12, "MAD", "douze dirhams"},
        {"m³ env.", 12, "MAD", "douze dirhams"},
        {"", 12, "MAD", "douze dirhams"},
    };
    for (const WordsCase& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(unit_price_in_words(c.unit, c.price, c.currency), c.expected);
    }
}

} // namespace
} // namespace bordereau
