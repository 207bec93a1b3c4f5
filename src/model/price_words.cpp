#include "model/price_words.h"

#include "model/amount_words.h"
#include "model/unit_key.h"

#include <array>
#include <utility>

namespace bordereau {

namespace {

// Units as estimators type them, each as its unit_key ("M3", "m³" and "m3" are one), with
// the phrase of one such unit. A unit is added here with every spelling it commonly takes.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kUnitPhrases = {{
    {"m3", "Le mètre cube"},
    {"m2", "Le mètre carré"},
    {"ml", "Le mètre linéaire"},
    {"m", "Le mètre linéaire"},
    {"kg", "Le kilogramme"},
    {"t", "La tonne"},
    {"u", "L'unité"},
    {"unite", "L'unité"},
    {"ft", "Le forfait"},
    {"f", "Le forfait"},
    {"forfait", "Le forfait"},
    {"l", "Le litre"},
    {"h", "L'heure"},
    {"j", "Le jour"},
    {"ens", "L'ensemble"},
}};

} // namespace

std::string_view unit_phrase(std::string_view unit) {
    const std::string key = unit_key(unit);
    for (const auto& [typed, phrase] : kUnitPhrases) {
        if (typed == key) {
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
