#include "buildup/project_build_ups.h"

#include "model/number.h"
#include "model/price_row.h"
#include "model/project_checks.h"
#include "json/compact_json.h"
#include "json/json_reader.h"

namespace bordereau {

std::optional<PricedBuildUp> row_build_up(const RowList& rows, std::size_t row, double k) {
    if (rows.kind(row) != RowKind::Price || !may_hold_build_up(rows.text(row)))
        return std::nullopt;
    const std::string label = finding_label(rows.text(row), row);
    std::optional<std::vector<ResourceLine>> lines = read_build_up(rows.text(row), label);
    if (!lines)
        return std::nullopt;
    PricedBuildUp build_up;
    build_up.row = row;
    build_up.label = label;
    build_up.figures = build_up_figures(*lines, k);
    build_up.lines = std::move(*lines);
    build_up.mention = rows.factors(row).mention;
    const JsonValue fields = rows[row];
    if (const JsonValue* price = fields.find(kPrixUnit); price != nullptr && !price->is_null())
        build_up.prix_unit = rows.factors(row).unit_price;
    return build_up;
}

std::vector<PricedBuildUp> project_build_ups(const Project& project) {
    const double k = selling_coefficient(project.coefficient_vente);
    std::vector<PricedBuildUp> build_ups;
    for (std::size_t i = 0; i < project.rows.size(); ++i)
        if (std::optional<PricedBuildUp> build_up = row_build_up(project.rows, i, k))
            build_ups.push_back(std::move(*build_up));
    return build_ups;
}

std::vector<std::size_t> apply_derived_prices(Project& project) {
    std::vector<std::size_t> changed;
    for (const PricedBuildUp& build_up : project_build_ups(project)) {
        if (build_up.mention || build_up.prix_unit == build_up.figures.prix_derive)
            continue;
        JsonValue row = parse_json(project.rows.text(build_up.row));
        set_member(row, kPrixUnit, JsonValue(build_up.figures.prix_derive));
        project.rows.replace(build_up.row, row);
        changed.push_back(build_up.row);
    }
    return changed;
}

} // namespace bordereau
