#pragma once

#include "model/project.h"

#include <string>
#include <vector>

namespace bordereau {

/// A unit price asked for the price row that bears the buyer's number `numero`, and where it
/// was asked ("argument 3", "« prix.csv », ligne 4") for the messages.
struct NumberedPrice {
    std::string numero;
    double price = 0.0;
    std::string asked_at;
};

/// What setting a price did to a row: its number, its position (from 0), the unit price
/// before (0 when it had none) and after.
struct PriceChange {
    std::string numero;
    std::size_t row = 0;
    double before = 0.0;
    double after = 0.0;
};

/// Gives each row named by its "numero" (as shown, blanks around it dropped) its unit price,
/// in the order asked. Throws ProjectError and changes nothing when a number names no row,
/// more than one row (an ambiguous list), a lot or chapter title, or a row where the buyer
/// wrote a mention ("PM", "Inclus": the buyer's own word for the price), when a price is
/// negative or not finite, or when one number is given two different prices. The changes come
/// back in the order asked, a price given twice alike once.
std::vector<PriceChange> set_prices_by_number(Project& project,
                                              const std::vector<NumberedPrice>& prices);

} // namespace bordereau
