#include "json/json_value.h"

#include "json/json_writer.h"

namespace bordereau {

const JsonValue* JsonValue::find(std::string_view key) const {
    const auto* object = std::get_if<JsonObject>(&value_);
    if (!object)
        return nullptr;
    for (const JsonMember& member : *object)
        if (member.key == key)
            return &member.value;
    return nullptr;
}

bool operator==(const JsonValue& a, const JsonValue& b) {
    // Compact text spells a value one way only, so a RawJson compares by its text.
    if ((a.kind() == JsonValue::Kind::Raw) != (b.kind() == JsonValue::Kind::Raw))
        return to_json(a, "") == to_json(b, "");
    return a.value_ == b.value_;
}

bool operator==(const JsonMember& a, const JsonMember& b) {
    return a.key == b.key && a.value == b.value;
}

} // namespace bordereau
