/*
 * Builds JSON object values from moved-in members and lists an object's keys in the order it
 * iterates them.
 */
#include "json_values.h"

#include <utility>

namespace bordereau::test {

JsonValue row(JsonObject members) {
    return JsonValue(std::move(members));
}

std::vector<std::string> keys(const JsonValue& value) {
    std::vector<std::string> names;
    for (const auto& member : value.as_object()) {
        names.push_back(member.key);
    }
    return names;
}

} // namespace bordereau::test
