#pragma once

#include <QString>

#include <string_view>

namespace bordereau {

/// True for a row whose quantity the buyer left to the bidder (quantite_soumissionnaire true),
/// from its compact JSON text.
bool quantity_is_bidders(std::string_view compact);

/// True when `after` is the buyer's row `before` with at most its quantity changed, and that
/// quantity is the bidder's: what the lock on the buyer's rows lets the bidder type.
bool only_bidders_quantity_changed(std::string_view before, std::string_view after);

/// The buyer's mention in the row's price or amount cell ("PM", "Inclus"…), as plain text;
/// empty when there is none.
QString row_mention(std::string_view compact);

} // namespace bordereau
