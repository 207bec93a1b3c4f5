#pragma once

#include <xlsxwriter.h>

#include <cstddef>
#include <vector>

namespace bordereau {

/// The printed height of an A4 landscape page (595.3 points) less the default top and bottom
/// margins, 0.75 inch each, in points.
inline constexpr double kPrintedPageHeight = 595.3 - 2 * 54;

/// Prints `sheet` on A4 landscape, fitted to the page's width (which only shrinks it), its
/// pages numbered in the footer ("Page 2 / 5").
void set_printed_page(lxw_worksheet* sheet);

/// Begins a printed page at each of the rows `first` + `starts` (in order). A sheet takes
/// LXW_BREAKS_MAX breaks at most; pages past them are cut by the reader.
void write_page_starts(lxw_worksheet* sheet, const std::vector<std::size_t>& starts,
                       lxw_row_t first);

} // namespace bordereau
