#include "model/price_row.h"

#include "model/number.h"
#include "json/errors.h"
#include "json/json_writer.h"

#include <cmath>

namespace bordereau {

namespace {

constexpr std::size_t kValueShownMax = 60;

JsonObject four_members(std::string designation, std::string unite, double quantite,
                        double prix_unit) {
    JsonObject members;
    members.reserve(4);
    members.push_back({std::string(kDesignation), JsonValue(std::move(designation))});
    members.push_back({std::string(kUnite), JsonValue(std::move(unite))});
    members.push_back({std::string(kQuantite), JsonValue(quantite)});
    members.push_back({std::string(kPrixUnit), JsonValue(prix_unit)});
    return members;
}

[[noreturn]] void refuse(std::size_t index, const std::string& what) {
    throw ProjectError("Ligne " + std::to_string(index + 1) + " : " + what + ".");
}

void check_number(const JsonValue& row, std::string_view member, const char* described,
                  std::size_t index) {
    const JsonValue* value = row.find(member);
    if (!value)
        return;
    try {
        read_number(*value);
    } catch (const NumberError&) {
        // A whole number fails only when it is beyond the range of doubles.
        const char* problem = " n'est pas un nombre";
        if (value->kind() == JsonValue::Kind::Whole)
            problem = value->as_whole().digits.starts_with('-')
                          ? " est un nombre trop grand en valeur absolue"
                          : " est un nombre trop grand";
        refuse(index, std::string(described) + " « " + quoted_in_message(*value) + " »" + problem);
    }
}

void check_text(const JsonValue& row, std::string_view member, const char* described,
                std::size_t index) {
    const JsonValue* value = row.find(member);
    if (value && (value->is_array() || value->is_object()))
        refuse(index, std::string(described) + " « " + quoted_in_message(*value) +
                          " » n'est ni un texte ni un nombre");
}

bool is_section_number(const JsonValue& value, int level) {
    switch (value.kind()) {
    case JsonValue::Kind::Whole:
        return value.as_whole().digits == std::to_string(level);
    case JsonValue::Kind::Double:
        return value.as_double() == level;
    default:
        return false;
    }
}

} // namespace

std::string quoted_in_message(const JsonValue& value) {
    std::string text = value.is_null() ? "null" : value_text(value);
    if (text.size() > kValueShownMax) {
        std::size_t cut = kValueShownMax;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
        text += "…";
    }
    // A message travels as a C string (what()), which a NUL would end.
    for (std::size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at))
        text.replace(at, 1, "\\x00");
    return text;
}

RowKind row_kind(const JsonValue& row) {
    const JsonValue* section = row.find(kSection);
    if (section == nullptr || row.find(kQuantite) != nullptr || row.find(kPrixUnit) != nullptr)
        return RowKind::Price;
    if (is_section_number(*section, 1))
        return RowKind::Lot;
    if (is_section_number(*section, 2))
        return RowKind::Chapter;
    return RowKind::Price;
}

JsonValue section_level(RowKind kind) {
    return WholeNumber{kind == RowKind::Lot ? "1" : "2"};
}

JsonValue make_section(std::string title, RowKind kind) {
    JsonObject members;
    members.reserve(2);
    members.push_back({std::string(kDesignation), JsonValue(std::move(title))});
    members.push_back({std::string(kSection), section_level(kind)});
    return members;
}

JsonValue new_row() {
    return JsonValue(four_members("Nouvelle désignation", "U", 1.0, 0.0));
}

JsonValue make_row(std::string designation, std::string unite, double quantite, double prix_unit) {
    return JsonValue(four_members(std::move(designation), std::move(unite), quantite, prix_unit));
}

void set_member(JsonValue& row, std::string_view key, JsonValue value) {
    JsonObject& members = row.as_object();
    for (JsonMember& member : members) {
        if (member.key == key) {
            member.value = std::move(value);
            return;
        }
    }
    members.push_back({std::string(key), std::move(value)});
}

std::string value_text(const JsonValue& value) {
    switch (value.kind()) {
    case JsonValue::Kind::Null:
        return {};
    case JsonValue::Kind::Bool:
        return value.as_bool() ? "true" : "false";
    case JsonValue::Kind::Whole:
        return value.as_whole().digits;
    case JsonValue::Kind::Double:
        if (const std::string* text = value.out_of_range_text())
            return *text;
        return number_text(value.as_double());
    case JsonValue::Kind::Text:
        return value.as_text();
    case JsonValue::Kind::Array:
    case JsonValue::Kind::Object:
        return to_json(value, "");
    case JsonValue::Kind::Raw:
        return value.as_raw().text;
    }
    return {};
}

std::string_view row_mention(const JsonValue& row) {
    const JsonValue* value = row.find(kMention);
    if (value == nullptr || !value->is_text())
        return {};
    return value->as_text();
}

std::string table_text(const JsonValue& row, std::string_view member) {
    const JsonValue* value = row.find(member);
    return value ? value_text(*value) : std::string();
}

ShownMember::ShownMember(const JsonValue& row, std::string_view member) : value_(row.find(member)) {
    if (value_ == nullptr) {
        return;
    }
    const JsonValue::Kind kind = value_->kind();
    if (kind == JsonValue::Kind::Whole || kind == JsonValue::Kind::Double) {
        // Digits beyond any double's range still show, as their digits.
        try {
            const double held = read_number(*value_);
            if (std::isfinite(held)) {
                number_ = held;
            }
        } catch (const NumberError&) {
        }
    }
    if (kind != JsonValue::Kind::Text && kind != JsonValue::Kind::Whole) {
        spelled_ = value_text(*value_);
    }
}

const std::string& ShownMember::text() const {
    if (value_ != nullptr && value_->is_text()) {
        return value_->as_text();
    }
    if (value_ != nullptr && value_->kind() == JsonValue::Kind::Whole) {
        return value_->as_whole().digits;
    }
    return spelled_;
}

std::string edit_text(const JsonValue& row, std::string_view member) {
    if (const JsonValue* value = row.find(member))
        return value_text(*value);
    if (member == kUnite)
        return "U";
    if (member == kQuantite)
        return "1.0";
    if (member == kPrixUnit)
        return "0.0";
    return {};
}

void validate_row(const JsonValue& row, std::size_t index) {
    if (!row.is_object())
        refuse(index, "« " + quoted_in_message(row) +
                          " » n'est pas une ligne de prix (objet JSON attendu)");
    check_text(row, kDesignation, "la désignation", index);
    check_text(row, kUnite, "l'unité", index);
    check_number(row, kQuantite, "la quantité", index);
    check_number(row, kPrixUnit, "le prix unitaire", index);
    if (const JsonValue* mention = row.find(kMention); mention && !mention->is_text())
        refuse(index, "la mention « " + quoted_in_message(*mention) + " » n'est pas un texte");
}

} // namespace bordereau
