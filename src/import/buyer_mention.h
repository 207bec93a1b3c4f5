#pragma once

#include <string_view>

namespace bordereau {

/// Whether a price or amount cell's text stands for the price instead of a number: "PM",
/// "P.M.", "Pour mémoire", "Inclus", "Compris", "Néant", "Sans objet", in any case, with or
/// without accents, alone or opening the cell ("Compris au lot 2").
bool is_price_mention(std::string_view text);

} // namespace bordereau
