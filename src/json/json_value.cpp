#include "json/json_value.h"

#include "json/decimal.h"
#include "json/json_writer.h"

#include <cmath>
#include <limits>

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

double JsonValue::out_of_range_value() const {
    return detail::decimal_to_double(std::get<OutOfRangeNumber>(value_).text);
}

JsonValue json_number(std::string_view spelled) {
    if (spelled == "NaN")
        return JsonValue(std::numeric_limits<double>::quiet_NaN());
    if (spelled == "Infinity")
        return JsonValue(std::numeric_limits<double>::infinity());
    if (spelled == "-Infinity")
        return JsonValue(-std::numeric_limits<double>::infinity());
    // One plain pass: find_first_of searches its set of characters once per byte, which shows
    // on a file of a million numbers.
    std::size_t exponent = std::string_view::npos;
    bool point = false;
    for (std::size_t i = 0; i < spelled.size(); ++i) {
        if (spelled[i] == '.') {
            point = true;
        } else if (spelled[i] == 'e' || spelled[i] == 'E') {
            exponent = i;
            break;
        }
    }
    if (exponent == std::string_view::npos && !point)
        return JsonValue(WholeNumber{std::string(spelled)});
    const double value = detail::decimal_to_double(spelled);
    // A number that overflows, or that underflows to zero from non-zero digits, would be
    // written back as another number (or as Infinity, which is no JSON): it keeps its text.
    if (std::isinf(value) ||
        (value == 0.0 &&
         spelled.substr(0, exponent).find_first_of("123456789") != std::string_view::npos))
        return JsonValue(OutOfRangeNumber{std::string(spelled)});
    return JsonValue(value);
}

bool operator==(const JsonValue& a, const JsonValue& b) {
    if (a.kind() == JsonValue::Kind::Double && b.kind() == JsonValue::Kind::Double)
        return a.as_double() == b.as_double();
    // Compact text spells a value one way only, so a RawJson compares by its text.
    if ((a.kind() == JsonValue::Kind::Raw) != (b.kind() == JsonValue::Kind::Raw))
        return to_json(a, "") == to_json(b, "");
    return a.value_ == b.value_;
}

bool operator==(const JsonMember& a, const JsonMember& b) {
    return a.key == b.key && a.value == b.value;
}

} // namespace bordereau
