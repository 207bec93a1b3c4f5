#pragma once

#include "json/json_value.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// The row member that holds a price row's build-up: a list of resource lines.
inline constexpr std::string_view kSousDetail = "sous_detail";

/// The members of a resource line.
inline constexpr std::string_view kLineNature = "nature";
inline constexpr std::string_view kLineDesignation = "designation";
inline constexpr std::string_view kLineUnite = "unite";
inline constexpr std::string_view kLineQuantite = "quantite";
inline constexpr std::string_view kLinePrix = "prix";
inline constexpr std::string_view kLinePerte = "perte";

/// What a resource is, in the order the documents group them.
enum class Nature : unsigned char { MO, MAT, MATL, TR, ST, DIV };

inline constexpr std::size_t kNatureCount = 6;

/// A nature's code in the file and its name on paper and on screen.
struct NatureName {
    Nature nature;
    std::string_view code;
    std::string_view label;
};

inline constexpr std::array<NatureName, kNatureCount> kNatureNames{{
    {Nature::MO, "MO", "Main-d'œuvre"},
    {Nature::MAT, "MAT", "Matériaux"},
    {Nature::MATL, "MATL", "Matériel"},
    {Nature::TR, "TR", "Transport"},
    {Nature::ST, "ST", "Sous-traitance"},
    {Nature::DIV, "DIV", "Divers"},
}};

/// The nature's code and name.
const NatureName& nature_name(Nature nature);

/// The nature a code names, as written ("MO"); nothing for any other text.
std::optional<Nature> nature_of_code(std::string_view code);

/// One resource of a build-up, per unit of its price row: 0.8 h of a team leader at 45.00,
/// 1.05 m³ of concrete with 3 % waste.
struct ResourceLine {
    Nature nature = Nature::MO;
    std::string designation;
    std::string unite;
    double quantite = 0.0;
    /// The unit cost; absent while the estimator has not priced it (it then counts 0).
    std::optional<double> prix;
    /// Waste, a fraction: 0.03 for 3 %.
    double perte = 0.0;
};

/// A price row's build-up as read, its position among the rows (from 0) with it.
struct RowBuildUp {
    std::size_t row = 0;
    std::vector<ResourceLine> lines;
};

/// The build-up of the row given as compact JSON text; nothing when it has no "sous_detail"
/// member (an empty list is a build-up of nothing). `label` names the row in messages
/// ("Ligne 3", "N° « 1.2 »"). Throws BuildUpError for a member that is not a list of objects,
/// an unknown nature, a designation or unit that is not a text, a quantity absent or not a
/// finite number, a price not a finite number, a waste negative or not a finite number.
std::optional<std::vector<ResourceLine>> read_build_up(std::string_view compact_row,
                                                       std::string_view label);

/// The resource line `object` (an element of "sous_detail") as read; `label` and `index` (from
/// 0) name it in messages. Throws BuildUpError as read_build_up.
ResourceLine read_resource_line(const JsonValue& object, std::string_view label, std::size_t index);

/// The elements of the row's "sous_detail" as they are, each member kept: nothing when the row
/// has none. Throws BuildUpError when the member is not a list.
std::optional<JsonArray> build_up_values(std::string_view compact_row, std::string_view label);

/// The row given as compact JSON text with `lines` as its "sous_detail" (in its place, or last)
/// and the derived price at `k` as its "prix_unit", its other members kept. Throws
/// BuildUpError, naming the row by `label`, when a line does not read.
JsonValue row_with_build_up(std::string_view compact_row, JsonArray lines, double k,
                            std::string_view label);

/// True when the row's compact text may hold a build-up, cheaply: most rows have none.
bool may_hold_build_up(std::string_view compact_row);

} // namespace bordereau
