#include "ui/unpriced_rows.h"

#include "model/totals.h"

#include <cmath>

namespace bordereau {

bool is_unpriced(const RowList& rows, std::size_t i) {
    if (rows.kind(i) != RowKind::Price) {
        return false;
    }
    // An amount that is a number other than 0 needs a unit price other than 0, so only rows
    // whose amount is 0 or nan are read: a priced project costs no reading at all.
    const double amount = rows.amount(i);
    if (amount != 0.0 && !std::isnan(amount)) {
        return false;
    }
    return row_unit_price(rows[i]) == 0.0;
}

std::size_t count_unpriced(const RowList& rows) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (is_unpriced(rows, i)) {
            ++count;
        }
    }
    return count;
}

} // namespace bordereau
