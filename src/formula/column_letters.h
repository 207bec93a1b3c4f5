#pragma once

#include <cstdint>
#include <string>

namespace bordereau {

/// A column's letters as a spreadsheet names it (0 is A, 26 is AA).
std::string column_letters(std::uint32_t column);

} // namespace bordereau
