#include "model/buyer_text.h"

#include "model/price_row.h"
#include "model/row_list.h"
#include "json/compact_json.h"

#include <string_view>
#include <vector>

namespace bordereau {

namespace {

const std::vector<std::string_view> kBuyerMembers = {kDesignation, kUnite, kQuantite, kNumero,
                                                     kSection};

// The buyer's members of a row, in the row's order; a row that is not an object as its value.
JsonValue buyer_members(std::string_view compact) {
    if (compact.empty() || compact.front() != '{') {
        return decode_compact_value(compact);
    }
    return decode_compact_members(compact, kBuyerMembers);
}

} // namespace

bool same_buyer_text(std::string_view before, std::string_view after) {
    if (before == after) {
        return true;
    }
    // The kind follows from the section and the quantity but also from whether a unit price
    // is present: a section row that gains one becomes a price row.
    return row_kind(row_fields(before)) == row_kind(row_fields(after)) &&
           buyer_members(before) == buyer_members(after);
}

} // namespace bordereau
