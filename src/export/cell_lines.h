#pragma once

#include <cstddef>
#include <string_view>

namespace bordereau {

/// How many lines a cell of a column `column_width` characters wide (the sheet's width unit)
/// shows `text` (valid UTF-8) on when wrapped, in a regular Calibri of `points` points. Counted
/// with Carlito's advance widths made a little wider, so that printing never cuts a line.
std::size_t wrapped_line_count(std::string_view text, double column_width, double points);

/// True when `text` holds a line break (LF, CR).
bool has_line_break(std::string_view text);

} // namespace bordereau
