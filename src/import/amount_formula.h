#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace bordereau {

/// The columns (from 0) of the cells of row `row` (from 1) of its own sheet that a formula
/// names, in either file format's syntax ("D12*E12", "of:=[.D12]*[.E12]"), each once, in order.
std::vector<std::uint32_t> own_row_columns(std::string_view formula, std::uint32_t row);

/// Whether a formula rounds its result to the centime: its outermost function is ROUND (or
/// ARRONDI) with 2 decimals, "ROUND(D12*E12,2)", "of:=ROUND([.D12]*[.E12];2)", negated or not
/// ("-ROUND(F4*2%,2)").
bool rounds_to_centime(std::string_view formula);

} // namespace bordereau
