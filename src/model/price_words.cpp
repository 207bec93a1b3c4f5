#include "model/price_words.h"

#include "model/amount_words.h"
#include "json/utf8.h"

#include <array>
#include <utility>

namespace bordereau {

namespace {

// Units as estimators type them, each with the phrase of one such unit. A unit is added here
// with every spelling it commonly takes: the match is exact, so that "M" (a mark, say) or
// "T" never reads as a unit it was not meant as.
constexpr std::array<std::pair<std::string_view, std::string_view>, 26> kUnitPhrases = {{
    {"m³", "Le mètre cube"},
    {"m3", "Le mètre cube"},
    {"m²", "Le mètre carré"},
    {"m2", "Le mètre carré"},
    {"ml", "Le mètre linéaire"},
    {"m", "Le mètre linéaire"},
    {"kg", "Le kilogramme"},
    {"t", "La tonne"},
    {"U", "L'unité"},
    {"u", "L'unité"},
    {"unité", "L'unité"},
    {"Unité", "L'unité"},
    {"Ft", "Le forfait"},
    {"FT", "Le forfait"},
    {"ft", "Le forfait"},
    {"F", "Le forfait"},
    {"forfait", "Le forfait"},
    {"Forfait", "Le forfait"},
    {"l", "Le litre"},
    {"L", "Le litre"},
    {"h", "L'heure"},
    {"H", "L'heure"},
    {"j", "Le jour"},
    {"J", "Le jour"},
    {"ens", "L'ensemble"},
    {"Ens", "L'ensemble"},
}};

} // namespace

std::string_view unit_phrase(std::string_view unit) {
    const std::string_view trimmed = detail::trim_unicode_space(unit);
    for (const auto& [typed, phrase] : kUnitPhrases) {
        if (typed == trimmed) {
            return phrase;
        }
    }
    return {};
}

std::string unit_price_in_words(std::string_view unit, double price, std::string_view currency) {
    const std::string_view phrase = unit_phrase(unit);
    std::string words = amount_in_words(price, currency);
    if (phrase.empty()) {
        return words;
    }
    std::string text(phrase);
    text += " : ";
    text += words;
    return text;
}

} // namespace bordereau
