#pragma once

#include "import/sheet_table.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace bordereau {

/// Whether `text` is a price number as buyers write them: 1, 2.1, 3.1.1.2, 1.1.01, A-12, I.2,
/// B, 2.1.a, with a closing dot or bracket allowed ("4.", "A)").
bool is_price_code(std::string_view text);

/// The column left of `designation` whose cells, from row `first` of `table` on, are price
/// numbers on the lines that have a designation: the one holding the most of them, when at least
/// two and at least three times more than its other texts; nothing when no column qualifies.
std::optional<std::uint32_t> code_column(const SheetTable& table, std::size_t first,
                                         std::uint32_t designation);

} // namespace bordereau
