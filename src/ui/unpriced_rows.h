#pragma once

#include "model/row_list.h"

#include <cstddef>

namespace bordereau {

/// True when row `i` is a price row with no unit price or a unit price of 0.
bool is_unpriced(const RowList& rows, std::size_t i);

/// How many rows is_unpriced counts.
std::size_t count_unpriced(const RowList& rows);

} // namespace bordereau
