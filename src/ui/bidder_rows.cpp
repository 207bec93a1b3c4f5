#include "ui/bidder_rows.h"

#include "model/buyer_text.h"
#include "model/price_row.h"
#include "model/row_list.h"
#include "ui/shown_text.h"
#include "json/compact_json.h"
#include "json/json_reader.h"

#include <string>
#include <vector>

namespace bordereau {

namespace {

// The member `key` of the row as decode_compact_members gives it; null when absent.
JsonValue member_of(std::string_view compact, std::string_view key) {
    if (compact.empty() || compact.front() != '{') {
        return {};
    }
    const JsonValue members = decode_compact_members(compact, {key});
    const JsonValue* found = members.find(key);
    return found != nullptr ? *found : JsonValue();
}

} // namespace

bool quantity_is_bidders(std::string_view compact) {
    const JsonValue flag = member_of(compact, kQuantiteSoumissionnaire);
    return flag.kind() == JsonValue::Kind::Bool && flag.as_bool();
}

bool only_bidders_quantity_changed(std::string_view before, std::string_view after) {
    if (!quantity_is_bidders(before) || !quantity_is_bidders(after)) {
        return false;
    }
    // The new version with the old quantity put back must be the buyer's row as it was.
    const JsonValue was = parse_json(before);
    JsonValue restored = parse_json(after);
    if (const JsonValue* old_quantity = was.find(kQuantite)) {
        set_member(restored, kQuantite, *old_quantity);
    } else {
        std::erase_if(restored.as_object(),
                      [](const JsonMember& member) { return member.key == kQuantite; });
    }
    RowList restored_row;
    restored_row.push_back(restored);
    return same_buyer_text(before, restored_row.text(0));
}

QString row_mention(std::string_view compact) {
    const JsonValue mention = member_of(compact, kMention);
    return mention.is_text() ? shown_text(QString::fromStdString(mention.as_text())) : QString();
}

} // namespace bordereau
