#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace bordereau {

class JsonValue;
struct JsonMember;

using JsonArray = std::vector<JsonValue>;
/// Members in file order; keys are unique (the reader keeps the last value of a repeated key).
using JsonObject = std::vector<JsonMember>;

/// A whole number held as the digits a file spelled: an optional '-' then digits.
struct WholeNumber {
    std::string digits;
    bool operator==(const WholeNumber&) const = default;
};

/// A number a file spelled beyond the range of doubles (1e400, -1e400, 1e-400), held as that
/// text: it reads as an infinity or a zero and is written back exactly as read.
struct OutOfRangeNumber {
    std::string text;
    bool operator==(const OutOfRangeNumber&) const = default;
};

/// An array or object held as its compact JSON text (", " and ": " between items, as
/// to_json writes without line breaks): rows and what they nest stay this small in memory.
struct RawJson {
    std::string text;
    bool operator==(const RawJson&) const = default;
};

/// An ordered JSON value: null, true/false, a whole number kept digit for digit,
/// a double, a text (UTF-8), an array or an object with its members in order.
class JsonValue {
public:
    enum class Kind { Null, Bool, Whole, Double, Text, Array, Object, Raw };

    // Defined below JsonMember: the variant needs it complete.
    JsonValue();
    JsonValue(std::nullptr_t);
    JsonValue(bool b);
    JsonValue(double d);
    JsonValue(WholeNumber w);
    JsonValue(std::string s);
    JsonValue(std::string_view s);
    JsonValue(const char* s);
    JsonValue(JsonArray a);
    JsonValue(JsonObject o);
    JsonValue(RawJson r);
    /// A Kind::Double whose value is the text's (an infinity or a zero of its sign).
    JsonValue(OutOfRangeNumber n);

    Kind kind() const {
        const std::size_t index = value_.index();
        return index == kOutOfRangeIndex ? Kind::Double : static_cast<Kind>(index);
    }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_text() const { return kind() == Kind::Text; }
    /// True for an array or object held either way (as values or as RawJson).
    bool is_array() const { return kind() == Kind::Array || raw_opens_with('['); }
    bool is_object() const { return kind() == Kind::Object || raw_opens_with('{'); }

    /// Accessors for the held kind; calling the wrong one throws std::bad_variant_access.
    bool as_bool() const { return std::get<bool>(value_); }
    double as_double() const {
        const double* d = std::get_if<double>(&value_);
        return d ? *d : out_of_range_value();
    }
    const WholeNumber& as_whole() const { return std::get<WholeNumber>(value_); }
    const std::string& as_text() const { return std::get<std::string>(value_); }
    const JsonArray& as_array() const { return std::get<JsonArray>(value_); }
    JsonArray& as_array() { return std::get<JsonArray>(value_); }
    const JsonObject& as_object() const { return std::get<JsonObject>(value_); }
    JsonObject& as_object() { return std::get<JsonObject>(value_); }
    const RawJson& as_raw() const { return std::get<RawJson>(value_); }
    /// The text of a number held as read because it lies beyond the range of doubles;
    /// nullptr for any other value.
    const std::string* out_of_range_text() const {
        const auto* n = std::get_if<OutOfRangeNumber>(&value_);
        return n ? &n->text : nullptr;
    }

    /// The member named `key`, or nullptr when absent or when this is not an object.
    const JsonValue* find(std::string_view key) const;

    /// Structural equality; doubles compare as doubles (so NaN never equals NaN, and 1e400
    /// held as read equals Infinity). A RawJson equals the values it spells.
    friend bool operator==(const JsonValue& a, const JsonValue& b);

private:
    static constexpr std::size_t kOutOfRangeIndex = 8;

    double out_of_range_value() const;

    bool raw_opens_with(char bracket) const {
        const auto* raw = std::get_if<RawJson>(&value_);
        return raw && !raw->text.empty() && raw->text.front() == bracket;
    }

    // Alternative order matches Kind; the last one is a Kind::Double.
    std::variant<std::monostate, bool, WholeNumber, double, std::string, JsonArray, JsonObject,
                 RawJson, OutOfRangeNumber>
        value_;
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

bool operator==(const JsonMember& a, const JsonMember& b);

inline JsonValue::JsonValue() = default;
inline JsonValue::JsonValue(std::nullptr_t) {}
inline JsonValue::JsonValue(bool b) : value_(b) {}
inline JsonValue::JsonValue(double d) : value_(d) {}
inline JsonValue::JsonValue(WholeNumber w) : value_(std::move(w)) {}
inline JsonValue::JsonValue(std::string s) : value_(std::move(s)) {}
inline JsonValue::JsonValue(std::string_view s) : value_(std::string(s)) {}
inline JsonValue::JsonValue(const char* s) : value_(std::string(s)) {}
inline JsonValue::JsonValue(JsonArray a) : value_(std::move(a)) {}
inline JsonValue::JsonValue(JsonObject o) : value_(std::move(o)) {}
inline JsonValue::JsonValue(RawJson r) : value_(std::move(r)) {}
inline JsonValue::JsonValue(OutOfRangeNumber n) : value_(std::move(n)) {}

/// The value a JSON number spells (as the reader and compact text give it: digits with an
/// optional '-', point and exponent, or NaN, Infinity, -Infinity): a whole number when it has
/// neither point nor exponent, else a double, held as read when beyond the range of doubles.
JsonValue json_number(std::string_view spelled);

} // namespace bordereau
