#include "buildup/resource_line.h"

#include "buildup/build_up_error.h"
#include "buildup/build_up_figures.h"
#include "model/number.h"
#include "model/price_row.h"
#include "json/compact_json.h"
#include "json/json_reader.h"

#include <cmath>
#include <cstring>

namespace bordereau {

namespace {

// Nested members come from the row's compact text as RawJson; they are small.
JsonValue nested(const JsonValue& value) {
    return value.kind() == JsonValue::Kind::Raw ? parse_json(value.as_raw().text) : value;
}

class LineReader {
public:
    LineReader(std::string_view label, std::size_t line)
        : where_(std::string(label) + ", sous-détail, ressource " + std::to_string(line + 1) +
                 " : ") {}

    ResourceLine read(const JsonValue& element) const {
        if (!element.is_object())
            refuse("objet attendu ({\"nature\": \"MO\", \"designation\": …, \"unite\": …, "
                   "\"quantite\": …, \"prix\": …}).");
        const JsonValue object = nested(element);
        ResourceLine line;
        line.nature = nature(object.find(kLineNature));
        line.designation = text(object.find(kLineDesignation), "la désignation");
        line.unite = text(object.find(kLineUnite), "l'unité");
        const JsonValue* quantite = object.find(kLineQuantite);
        if (quantite == nullptr)
            refuse("la quantité est absente.");
        line.quantite = number(*quantite, "la quantité");
        if (const JsonValue* prix = object.find(kLinePrix); prix != nullptr && !prix->is_null())
            line.prix = number(*prix, "le prix");
        if (const JsonValue* perte = object.find(kLinePerte); perte != nullptr) {
            line.perte = number(*perte, "la perte");
            if (line.perte < 0)
                refuse("la perte ne peut pas être négative (0.05 pour 5 %).");
        }
        return line;
    }

private:
    [[noreturn]] void refuse(const std::string& reason) const {
        throw BuildUpError(where_ + reason);
    }

    Nature nature(const JsonValue* value) const {
        if (value != nullptr && value->is_text())
            if (const std::optional<Nature> known = nature_of_code(value->as_text()))
                return *known;
        refuse("la nature " + (value ? "« " + quoted_in_message(*value) + " » " : std::string()) +
               "n'est pas MO, MAT, MATL, TR, ST ou DIV.");
    }

    std::string text(const JsonValue* value, std::string_view what) const {
        if (value == nullptr || value->is_null())
            return {};
        if (!value->is_text())
            refuse(std::string(what) + " doit être un texte.");
        return value->as_text();
    }

    double number(const JsonValue& value, std::string_view what) const {
        if (value.kind() == JsonValue::Kind::Whole || value.kind() == JsonValue::Kind::Double) {
            try {
                const double read = read_number(value);
                if (std::isfinite(read))
                    return read;
            } catch (const NumberError&) {
            }
        }
        refuse(std::string(what) + " « " + quoted_in_message(value) +
               " » n'est pas un nombre fini.");
    }

    std::string where_;
};

} // namespace

const NatureName& nature_name(Nature nature) {
    return kNatureNames[static_cast<std::size_t>(nature)];
}

std::optional<Nature> nature_of_code(std::string_view code) {
    for (const NatureName& name : kNatureNames)
        if (name.code == code)
            return name.nature;
    return std::nullopt;
}

bool may_hold_build_up(std::string_view compact_row) {
    constexpr std::string_view key = "\"sous_detail\"";
    return compact_row.find(key) != std::string_view::npos;
}

ResourceLine read_resource_line(const JsonValue& object, std::string_view label,
                                std::size_t index) {
    return LineReader(label, index).read(object);
}

std::optional<JsonArray> build_up_values(std::string_view compact_row, std::string_view label) {
    if (compact_row.empty() || compact_row.front() != '{' || !may_hold_build_up(compact_row))
        return std::nullopt;
    const JsonValue members = decode_compact_members(compact_row, {kSousDetail});
    const JsonValue* member = members.find(kSousDetail);
    if (member == nullptr)
        return std::nullopt;
    if (!member->is_array())
        throw BuildUpError(std::string(label) +
                           " : le sous-détail doit être une liste de ressources.");
    JsonValue list = nested(*member);
    return std::move(list.as_array());
}

std::optional<std::vector<ResourceLine>> read_build_up(std::string_view compact_row,
                                                       std::string_view label) {
    const std::optional<JsonArray> values = build_up_values(compact_row, label);
    if (!values)
        return std::nullopt;
    std::vector<ResourceLine> lines;
    lines.reserve(values->size());
    for (const JsonValue& element : *values)
        lines.push_back(LineReader(label, lines.size()).read(element));
    return lines;
}

JsonValue row_with_build_up(std::string_view compact_row, JsonArray lines, double k,
                            std::string_view label) {
    std::vector<ResourceLine> read;
    read.reserve(lines.size());
    for (const JsonValue& element : lines)
        read.push_back(LineReader(label, read.size()).read(element));
    JsonValue row = parse_json(compact_row);
    set_member(row, kSousDetail, JsonValue(std::move(lines)));
    set_member(row, kPrixUnit, JsonValue(build_up_figures(read, k).prix_derive));
    return row;
}

} // namespace bordereau
