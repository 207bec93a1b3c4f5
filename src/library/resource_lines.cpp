#include "library/resource_lines.h"

#include "buildup/build_up_error.h"
#include "library/article_key.h"
#include "model/price_row.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

#include <cmath>

namespace bordereau::library {

std::optional<RowResources> row_resources(std::string_view compact_row) {
    std::optional<JsonArray> values;
    std::vector<ResourceLine> lines;
    try {
        values = build_up_values(compact_row, "Ligne");
        if (!values || values->empty())
            return std::nullopt;
        std::optional<std::vector<ResourceLine>> read = read_build_up(compact_row, "Ligne");
        lines = std::move(*read);
    } catch (const BuildUpError&) {
        return std::nullopt;
    }
    RowResources resources;
    resources.build_up = to_json(JsonValue(std::move(*values)), "");
    for (ResourceLine& line : lines)
        if (line.prix && std::isfinite(*line.prix) && *line.prix > 0.0 &&
            !article_key(line.designation).empty())
            resources.priced.push_back(std::move(line));
    return resources;
}

bool bring_build_up_along(JsonValue& row, std::string_view build_up) {
    if (build_up.empty())
        return false;
    // An empty list is a build-up not begun: taking the article's is what the user would do.
    if (const JsonValue* held = row.find(kSousDetail); held != nullptr) {
        const JsonValue list =
            held->kind() == JsonValue::Kind::Raw ? parse_json(held->as_raw().text) : *held;
        if (!list.is_array() || !list.as_array().empty())
            return false;
    }
    set_member(row, kSousDetail, parse_json(build_up));
    return true;
}

} // namespace bordereau::library
