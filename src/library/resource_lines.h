#pragma once

#include "buildup/resource_line.h"
#include "json/json_value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau::library {

/// What a priced row teaches besides its price: its build-up, kept with its observation, and
/// its priced resource lines, each learned as an article of its nature.
struct RowResources {
    std::string build_up; ///< the row's "sous_detail" as compact JSON, every member kept
    std::vector<ResourceLine> priced; ///< the lines with a price above 0 and a designation
};

/// What the row given as compact JSON text teaches of its build-up; nothing when it has none,
/// an empty one, or one that does not read (the row then teaches its price alone, and
/// `controler` says what is wrong with it).
std::optional<RowResources> row_resources(std::string_view compact_row);

/// Sets `build_up` (compact JSON, as RowResources keeps it) as the row's "sous_detail" when
/// the row has no resource line yet; a build-up the row holds is never replaced. Nothing for
/// an empty `build_up`. True when the row took it.
bool bring_build_up_along(JsonValue& row, std::string_view build_up);

} // namespace bordereau::library
