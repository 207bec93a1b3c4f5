#pragma once

#include "model/row_list.h"

#include <cstddef>
#include <vector>

namespace bordereau {

/// What the section rows make of a list of rows: the number of each price row and the
/// subtotal and extent of each section, found in one pass.
class RowOutline {
public:
    RowOutline() = default;
    /// The outline of `rows`, amounts counted as the totals count them (`centimes`).
    RowOutline(const RowList& rows, bool centimes);

    std::size_t size() const { return subtotals_.size(); }
    /// The price row's number, from 1 through the whole project; 0 for a section row.
    std::size_t number(std::size_t i) const { return numbers_[i]; }
    /// The section row's subtotal: the amounts of the price rows after it up to the next
    /// section row of the same or a higher level, added in order; 0 for a price row.
    double subtotal(std::size_t i) const { return subtotals_[i]; }
    /// One past the last row of the section that row `i` opens (its block); i + 1 for a
    /// price row.
    std::size_t block_end(std::size_t i) const { return block_ends_[i]; }

private:
    std::vector<std::size_t> numbers_;
    std::vector<double> subtotals_;
    std::vector<std::size_t> block_ends_;
};

} // namespace bordereau
