#include "model/outline.h"

#include "model/totals.h"

#include <limits>

namespace bordereau {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

} // namespace

RowOutline::RowOutline(const RowList& rows, bool centimes)
    : numbers_(rows.size()), subtotals_(rows.size()), block_ends_(rows.size()) {
    // At most one lot and one chapter are open at a time; a section row closes those it
    // does not belong to.
    std::size_t lot = kNone;
    std::size_t chapter = kNone;
    auto close = [this](std::size_t& open, std::size_t end) {
        if (open != kNone)
            block_ends_[open] = end;
        open = kNone;
    };
    std::size_t number = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        switch (rows.kind(i)) {
        case RowKind::Lot:
            close(chapter, i);
            close(lot, i);
            lot = i;
            break;
        case RowKind::Chapter:
            close(chapter, i);
            chapter = i;
            break;
        case RowKind::Price: {
            numbers_[i] = ++number;
            block_ends_[i] = i + 1;
            const double amount = counted_amount(rows.amount(i), centimes);
            if (lot != kNone)
                subtotals_[lot] += amount;
            if (chapter != kNone)
                subtotals_[chapter] += amount;
            break;
        }
        }
    }
    close(chapter, rows.size());
    close(lot, rows.size());
}

} // namespace bordereau
