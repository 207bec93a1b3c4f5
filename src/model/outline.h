#pragma once

#include "model/row_list.h"

#include <cstddef>
#include <vector>

namespace bordereau {

/// What the section rows make of a list of rows: the number of each price row and the
/// subtotal and extent of each section, found in one pass. Holds the section rows only, so
/// that a long list with few sections costs next to nothing more.
class RowOutline {
public:
    RowOutline() = default;
    /// The outline of `rows`, amounts counted as the totals count them (`centimes`).
    RowOutline(const RowList& rows, bool centimes);

    std::size_t size() const { return size_; }
    /// The price row's number, from 1 through the whole project; 0 for a section row.
    std::size_t number(std::size_t i) const;
    /// The section row's subtotal: the amounts of the price rows after it up to the next
    /// section row of the same or a higher level, added in order; 0 for a price row.
    double subtotal(std::size_t i) const;
    /// One past the last row of the section that row `i` opens (its block); i + 1 for a
    /// price row.
    std::size_t block_end(std::size_t i) const;

    /// The first row of the innermost block holding row `i`: `i` for a section row, the nearest
    /// section row above for a price row (nothing between them closes that section), `i` for a
    /// price row before any section.
    std::size_t block_start(std::size_t i) const;

    /// After the rows at `positions` (ascending) changed in place, each keeping its kind, as
    /// `rows` now are: counts again the subtotals of the sections holding them only, to the
    /// same figures as a fresh outline.
    void recount_subtotals(const RowList& rows, bool centimes,
                           const std::vector<std::size_t>& positions);

    /// The number of section rows, and the row of the `k`th of them (from 0), in order.
    std::size_t section_count() const { return sections_.size(); }
    std::size_t section_row(std::size_t k) const { return sections_[k].row; }
    /// How many section rows come before row `i`.
    std::size_t sections_before(std::size_t i) const;

private:
    struct Section {
        std::size_t row;
        std::size_t end;
        double subtotal;
    };
    // The first section at or after row `i`.
    std::vector<Section>::const_iterator first_from(std::size_t i) const;
    const Section* section_at(std::size_t i) const;
    // Adds the section's price rows again, in order, as the constructor does.
    void add_up(Section& section, const RowList& rows, bool centimes) const;

    std::size_t size_ = 0;
    std::vector<Section> sections_; // in row order
};

} // namespace bordereau
