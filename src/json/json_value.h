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

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_text() const { return kind() == Kind::Text; }
    /// True for an array or object held either way (as values or as RawJson).
    bool is_array() const { return kind() == Kind::Array || raw_opens_with('['); }
    bool is_object() const { return kind() == Kind::Object || raw_opens_with('{'); }

    /// Accessors for the held kind; calling the wrong one throws std::bad_variant_access.
    bool as_bool() const { return std::get<bool>(value_); }
    double as_double() const { return std::get<double>(value_); }
    const WholeNumber& as_whole() const { return std::get<WholeNumber>(value_); }
    const std::string& as_text() const { return std::get<std::string>(value_); }
    const JsonArray& as_array() const { return std::get<JsonArray>(value_); }
    JsonArray& as_array() { return std::get<JsonArray>(value_); }
    const JsonObject& as_object() const { return std::get<JsonObject>(value_); }
    JsonObject& as_object() { return std::get<JsonObject>(value_); }
    const RawJson& as_raw() const { return std::get<RawJson>(value_); }

    /// The member named `key`, or nullptr when absent or when this is not an object.
    const JsonValue* find(std::string_view key) const;

    /// Structural equality; doubles compare as doubles (so NaN never equals NaN). A RawJson
    /// equals the values it spells.
    friend bool operator==(const JsonValue& a, const JsonValue& b);

private:
    bool raw_opens_with(char bracket) const {
        const auto* raw = std::get_if<RawJson>(&value_);
        return raw && !raw->text.empty() && raw->text.front() == bracket;
    }

    // Alternative order matches Kind.
    std::variant<std::monostate, bool, WholeNumber, double, std::string, JsonArray, JsonObject,
                 RawJson>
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

} // namespace bordereau
