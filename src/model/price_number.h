#pragma once

#include "model/row_list.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace bordereau {

/// The price number of a row given as its compact JSON text: its member numero as shown (a
/// text as it is, a number as its digits), empty when the row has none or it is null.
std::string price_number(std::string_view compact);

/// How many price rows among rows [first, end) of `rows` have a price number that is not
/// empty. Costs one search through their text when none has a number.
std::size_t numbered_price_rows(const RowList& rows, std::size_t first, std::size_t end);

/// The same over all of `rows`.
std::size_t numbered_price_rows(const RowList& rows);

} // namespace bordereau
