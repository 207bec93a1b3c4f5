#pragma once

#include <string_view>

namespace bordereau {

/// True when two versions of a row, given as their compact JSON texts, are the same row of the
/// buyer's list: same kind, and the same designation, unit, quantity, price number and section
/// level, each as spelled. Only the unit price and members of the bidder's own may differ.
bool same_buyer_text(std::string_view before, std::string_view after);

} // namespace bordereau
