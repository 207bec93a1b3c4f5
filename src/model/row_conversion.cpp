#include "model/row_conversion.h"

#include "json/json_reader.h"

#include <algorithm>
#include <utility>

namespace bordereau {

namespace {

void drop_members(JsonObject& members, std::initializer_list<std::string_view> keys) {
    std::erase_if(members, [keys](const JsonMember& member) {
        return std::find(keys.begin(), keys.end(), member.key) != keys.end();
    });
}

} // namespace

JsonValue converted_to_section(std::string_view compact, RowKind kind) {
    JsonValue row = parse_json(compact);
    drop_members(row.as_object(), {kQuantite, kPrixUnit});
    set_member(row, kSection, section_level(kind));
    return row;
}

JsonValue converted_to_price_row(std::string_view compact) {
    JsonValue row = parse_json(compact);
    drop_members(row.as_object(), {kSection});
    const JsonValue fresh = new_row();
    for (const std::string_view member : {kQuantite, kPrixUnit}) {
        set_member(row, member, *fresh.find(member));
    }
    return row;
}

} // namespace bordereau
