#pragma once

#include <cstddef>
#include <string_view>

namespace bordereau {

/// How many lines a cell of a column `column_width` characters wide (the sheet's width unit)
/// shows `text` (valid UTF-8) on when wrapped, in a regular Calibri of `points` points. Counted
/// with Carlito's advance widths made a little wider, so that printing never cuts a line.
std::size_t wrapped_line_count(std::string_view text, double column_width, double points);

/// The narrowest column width (the sheet's width unit) that shows `text` (valid UTF-8, one
/// line) whole in a regular Calibri of `points` points, measured as wrapped_line_count measures.
double one_line_width(std::string_view text, double points);

/// As one_line_width, by Carlito's advances alone: below it, no reader can show `text` whole.
double tight_line_width(std::string_view text, double points);

/// How much wider than the regular face a bold one's text runs, Calibri Bold's about 5 %: a
/// bold text's lines are counted at its points times this.
inline constexpr double kBoldWidening = 1.05;

/// The height in points of a row whose tallest cell shows `lines` lines of a `points` font:
/// never below `single`, nor above the tallest row a sheet can have.
double wrapped_row_height(std::size_t lines, double single, double points);

/// True when `text` holds a line break (LF, CR).
bool has_line_break(std::string_view text);

} // namespace bordereau
