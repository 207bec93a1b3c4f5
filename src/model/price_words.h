#pragma once

#include <string>
#include <string_view>

namespace bordereau {

/// The phrase a unit price in words begins with for a unit the table knows, the unit compared
/// by unit_key (any case, blanks and dots aside, m³ as m3): m³ "Le mètre cube", m² "Le mètre
/// carré", ml and m "Le mètre linéaire", kg "Le kilogramme", t "La tonne", u and unité
/// "L'unité", ft, f and forfait "Le forfait", l "Le litre", h "L'heure", j "Le jour", ens
/// "L'ensemble". Empty for any other unit.
std::string_view unit_phrase(std::string_view unit);

/// A unit price in words, as a bordereau des prix unitaires writes it: the unit's phrase, " : "
/// and the price spelled by amount_in_words with its currency ("Le mètre cube : mille deux cent
/// cinquante dirhams"); the spelled price alone for a unit without a phrase. Throws
/// NumberError as amount_in_words.
std::string unit_price_in_words(std::string_view unit, double price, std::string_view currency);

} // namespace bordereau
