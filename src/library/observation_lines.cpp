/*
 * Converts one observation to a line of JSON and back, for exporting and importing a library. Both
 * directions walk kTextMembers, so the text members match on either side, while the price, the
 * flag, the row number and the two optional members are handled one by one. Reading checks each
 * member and reports its faults as a LibraryError carrying the line number, so the caller gets a
 * full observation or an exception.
 */
#include "library/observation_lines.h"

#include "buildup/build_up_error.h"
#include "buildup/resource_line.h"
#include "library/library_error.h"
#include "library/price_limit.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

#include <charconv>
#include <cmath>

namespace bordereau::library {

namespace {

// Ties a JSON name to the field holding it, through a pointer to member, so that one loop serves
// all the texts.
struct TextMember {
    std::string_view key;
    std::string ObservationLine::*text;
};

// This is also the order of the written line: observation_line hooks prix_unit before devise and
// bordereau_impose after fichier, so those two keys must stay.
constexpr TextMember kTextMembers[] = {
    {"designation", &ObservationLine::designation}, {"unite", &ObservationLine::unite},
    {"devise", &ObservationLine::devise},           {"projet", &ObservationLine::projet},
    {"client", &ObservationLine::client},           {"date", &ObservationLine::date},
    {"fichier", &ObservationLine::fichier},         {"source", &ObservationLine::source},
};

LibraryError line_error(std::size_t number, const std::string& why) {
    return LibraryError("Ligne " + std::to_string(number) + " : " + why + '.');
}

// The reference points into object, which must outlive it.
const JsonValue& member(const JsonValue& object, std::string_view key, std::size_t number) {
    const JsonValue* value = object.find(key);
    if (value == nullptr)
        throw line_error(number, "le membre « " + std::string(key) + " » manque");
    return *value;
}

} // namespace

std::string observation_line(const ObservationLine& observation) {
    JsonObject object;
    for (const TextMember& text : kTextMembers) {
        if (text.key == "devise")
            object.push_back({"prix_unit", JsonValue(observation.prix_unit)});
        object.push_back({std::string(text.key), JsonValue(observation.*text.text)});
        if (text.key == "fichier")
            object.push_back({"bordereau_impose", JsonValue(observation.bordereau_impose)});
    }
    object.push_back({"ligne", JsonValue(WholeNumber{std::to_string(observation.ligne)})});
    if (!observation.nature.empty())
        object.insert(object.begin(), {"nature", JsonValue(observation.nature)});
    // Parsed back from its stored text so that it is nested as a list, not quoted as a string;
    // text that is not JSON throws here.
    if (!observation.sous_detail.empty())
        object.push_back({"sous_detail", parse_json(observation.sous_detail)});
    return to_json(JsonValue(std::move(object)), "");
}

ObservationLine read_observation_line(std::string_view line, std::size_t number) {
    JsonValue object;
    try {
        object = parse_json(line);
    } catch (const UserError& error) {
        throw line_error(number, std::string("JSON invalide (") + error.what() + ")");
    }
    if (!object.is_object())
        throw line_error(number, "ce n'est pas un objet JSON");
    ObservationLine read;
    for (const TextMember& text : kTextMembers) {
        const JsonValue& value = member(object, text.key, number);
        if (!value.is_text())
            throw line_error(number, "« " + std::string(text.key) + " » n'est pas un texte");
        read.*text.text = value.as_text();
    }
    const JsonValue& price = member(object, "prix_unit", number);
    // A price may be written 850.0 or 850. Any other kind leaves the 0.0 default, which the check
    // below refuses.
    if (price.kind() == JsonValue::Kind::Double)
        read.prix_unit = price.as_double();
    else if (price.kind() == JsonValue::Kind::Whole)
        read.prix_unit = std::strtod(price.as_whole().digits.c_str(), nullptr);
    // Also stops a number too large for a double, which strtod turns into infinity.
    if (!(std::isfinite(read.prix_unit) && read.prix_unit > 0.0))
        throw line_error(number, "« prix_unit » n'est pas un prix supérieur à 0");
    if (const std::optional<std::string> fault = price_beyond_documents(read.prix_unit))
        throw line_error(number, *fault);
    const JsonValue& imposed = member(object, "bordereau_impose", number);
    if (imposed.kind() != JsonValue::Kind::Bool)
        throw line_error(number, "« bordereau_impose » ne vaut ni true ni false");
    read.bordereau_impose = imposed.as_bool();
    const JsonValue& row = member(object, "ligne", number);
    const std::string* digits =
        row.kind() == JsonValue::Kind::Whole ? &row.as_whole().digits : nullptr;
    // A row number too big for 64 bits makes from_chars report an error; 0 parses and fails the
    // last test.
    if (digits == nullptr ||
        std::from_chars(digits->data(), digits->data() + digits->size(), read.ligne).ec !=
            std::errc() ||
        read.ligne < 1)
        throw line_error(number, "« ligne » n'est pas un numéro de ligne");
    if (const JsonValue* nature = object.find("nature"); nature != nullptr) {
        if (!nature->is_text() || !nature_of_code(nature->as_text()))
            throw line_error(number, "« nature » n'est pas MO, MAT, MATL, TR, ST ou DIV");
        read.nature = nature->as_text();
    }
    if (const JsonValue* build_up = object.find("sous_detail"); build_up != nullptr) {
        if (build_up->kind() != JsonValue::Kind::Array)
            throw line_error(number, "« sous_detail » n'est pas une liste de ressources");
        try {
            // Run for its checks alone: the results are dropped, and a bad resource's exception is
            // given the line number below.
            for (std::size_t k = 0; k < build_up->as_array().size(); ++k)
                read_resource_line(build_up->as_array()[k], "sous_detail", k);
        } catch (const BuildUpError& error) {
            throw line_error(number, error.what());
        }
        // Written again from the parsed value, so the stored text does not keep the imported
        // line's spacing.
        read.sous_detail = to_json(*build_up, "");
    }
    return read;
}

} // namespace bordereau::library
