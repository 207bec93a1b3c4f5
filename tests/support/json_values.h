#pragma once

#include "json/json_value.h"

#include <string>
#include <vector>

namespace bordereau::test {

/// A row made of exactly `members`, in their order.
JsonValue row(JsonObject members);

/// The member names of an object value, in their order.
std::vector<std::string> keys(const JsonValue& value);

} // namespace bordereau::test
