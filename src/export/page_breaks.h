#pragma once

#include <cstddef>
#include <vector>

namespace bordereau {

/// What a printed row is to the cutting of pages.
enum class PrintedRole : unsigned char {
    Title, ///< a lot's or chapter's title, or a heading: kept with the row after it
    Line,  ///< a price row, a subtotal or a lot of the récapitulatif
    End,   ///< the totals, the arrêté, the signature and the footer: one block
};

struct PrintedRow {
    double height;
    PrintedRole role;
};

/// The rows, by index in `rows`, that begin a new page when a page holds `room` points of
/// them: a page ends before the row that would not fit; the titles at its foot go to the next
/// page with the row they announce; the end block, when it does not fit the last page, takes
/// the last line (and its titles) along to the next, so that no page holds only headings.
std::vector<std::size_t> page_starts(const std::vector<PrintedRow>& rows, double room);

/// The rows, by index in `heights` (each row's printed height), that begin a new page when a
/// page holds `room` points of them and the rows from each of `block_firsts` (in order) to the
/// next are one block: a block that does not fit what is left of a page begins the next one;
/// a block taller than a page begins one and runs on, cut before the row that would not fit.
/// The rows before the first block go first, as lines.
std::vector<std::size_t> block_page_starts(const std::vector<double>& heights,
                                           const std::vector<std::size_t>& block_firsts,
                                           double room);

} // namespace bordereau
