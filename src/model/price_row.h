#pragma once

#include "json/json_value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bordereau {

inline constexpr std::string_view kDesignation = "designation";
inline constexpr std::string_view kUnite = "unite";
inline constexpr std::string_view kQuantite = "quantite";
inline constexpr std::string_view kPrixUnit = "prix_unit";
inline constexpr std::string_view kSection = "section";
/// A row's price number as the buyer wrote it ("1.1.01"): optional, written only when present.
inline constexpr std::string_view kNumero = "numero";
/// The row (from 1) of the buyer's sheet an imported row was read from: written only for
/// imported rows, so that the fill writes back into exactly that line.
inline constexpr std::string_view kLigneSource = "ligne_source";
/// true on a price row whose quantity the buyer left for the bidder to give: written only then.
inline constexpr std::string_view kQuantiteSoumissionnaire = "quantite_soumissionnaire";
/// A text the buyer wrote in place of a price ("PM", "Inclus", "Compris"…), kept as written:
/// the row then counts 0 and is not unpriced.
inline constexpr std::string_view kMention = "mention";

/// A row's quantity and unit price as read by number reading, 0 when absent; as a double,
/// the row amount: quantity × unit price, or 0 for a row with a mention.
struct RowAmount {
    double quantity = 0.0;
    double unit_price = 0.0;
    /// The row holds a mention ("PM", "Inclus"…) in place of its price: it counts 0 and is
    /// not unpriced.
    bool mention = false;

    /// Quantity × unit price, so that a RowAmount serves wherever an amount is wanted.
    operator double() const { return mention ? 0.0 : quantity * unit_price; }
};

/// What a row is: a price row, or the title of a lot or of a chapter within a lot.
enum class RowKind : unsigned char { Price, Lot, Chapter };

/// A section row is an object whose "section" member holds 1 (a lot) or 2 (a chapter) and
/// that has neither "quantite" nor "prix_unit"; any other row is a price row.
RowKind row_kind(const JsonValue& row);

/// The "section" member's value for a lot (1) or a chapter (2).
JsonValue section_level(RowKind kind);

/// A section row with its title: {"designation": title, "section": 1 or 2}.
JsonValue make_section(std::string title, RowKind kind);

/// A value as a message quotes it: a text bare, cut after 60 bytes with "…", a NUL as \x00
/// (a message travels as a C string); other values as value_text, null as "null".
std::string quoted_in_message(const JsonValue& value);

/// A fresh default row: "Nouvelle désignation", "U", 1.0, 0.0.
JsonValue new_row();

/// A four-member row as the edit dialog stores it.
JsonValue make_row(std::string designation, std::string unite, double quantite, double prix_unit);

/// Gives the member `key` of `row` (an object) the value `value`: in its place when present,
/// last when not.
void set_member(JsonValue& row, std::string_view key, JsonValue value);

/// The row's mention (its "mention" member) when it is a text that is not empty; else empty.
std::string_view row_mention(const JsonValue& row);

/// A value as display text: a text unchanged, a whole number's digits, a double's
/// number text (a number beyond the range of doubles as read), true/false, null as empty,
/// an array or object as compact JSON.
std::string value_text(const JsonValue& value);

/// A member's text for the table and the workbook: empty when absent.
std::string table_text(const JsonValue& row, std::string_view member);

/// A designation or unit as the table, the workbook and the PDF show it: a text as it is; a
/// number as its spelling (a whole number's digits, a double's number text), which the
/// workbook writes as a number whenever a finite double holds it; true and false as "true"
/// and "false"; absent or null as nothing; an array or object as compact JSON.
class ShownMember {
public:
    /// Reads `member` of `row`, which must outlive this.
    ShownMember(const JsonValue& row, std::string_view member);

    /// True when the member is absent or null: nothing shows.
    bool blank() const { return value_ == nullptr || value_->is_null(); }
    /// The text shown, empty when blank; a text or a whole number's digits are not copied,
    /// so a long one costs no more than a short one.
    const std::string& text() const;
    /// The number a finite double holds, when the member is a number; else nothing.
    const std::optional<double>& number() const { return number_; }

private:
    const JsonValue* value_;
    std::optional<double> number_;
    std::string spelled_; // the text of a value that holds none as such
};

/// A member's initial text in the edit dialog, with its defaults for absent members:
/// designation "", unite "U", quantite "1.0", prix_unit "0.0".
std::string edit_text(const JsonValue& row, std::string_view member);

/// Checks that the row at `index` (from 0) can be shown, totalled and exported: it is an
/// object, its quantity and unit price read as numbers when present, its designation
/// and unit are texts, numbers, true/false or null, and its mention a text. Throws ProjectError
/// naming the row from 1 ("Ligne 3 : la quantité « abc » n'est pas un nombre.").
void validate_row(const JsonValue& row, std::size_t index);

} // namespace bordereau
