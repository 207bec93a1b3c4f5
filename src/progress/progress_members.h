#pragma once

#include <string_view>

namespace bordereau {

/// A row's cumulative executed quantity at each statement ("executes": [12.5, 30.0, …]).
inline constexpr std::string_view kExecutes = "executes";
/// A row's cumulative fraction done at each statement ("avancement": [0.1, 0.35, …]), for
/// lump-sum lines and lines billed by percentage; never beside "executes".
inline constexpr std::string_view kAvancement = "avancement";

/// How a row is billed in the statements: not at all (no member), by the quantity executed,
/// or by the fraction of its contract amount done.
enum class Billing : unsigned char { None, Quantity, Percentage };

} // namespace bordereau
