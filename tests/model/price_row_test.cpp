/*
 * Checks the JSON object that stands for one price row: how it is made, how its members turn into
 * text or numbers, and which contents are accepted. Rows come from new_row, make_row or the test
 * helper row, which can also build incomplete or wrong ones. Those rows then go through
 * value_text, table_text, edit_text and ShownMember for display, or through validate_row, whose
 * French error messages are compared word for word.
 */
#include "json_values.h"
#include "model/price_row.h"
#include "project_errors.h"
#include "json/errors.h"
#include "json/json_value.h"
#include "json/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace bordereau {
namespace {

using test::keys;
using test::project_error_message;
using test::row;

TEST(PriceRow, NewRow) {
    const JsonValue fresh = new_row();
    ASSERT_TRUE(fresh.is_object());
    // Comparing vectors also checks the order of the members, which is not alphabetical.
    EXPECT_EQ((std::vector<std::string>{"designation", "unite", "quantite", "prix_unit"}),
              keys(fresh));
    EXPECT_EQ("Nouvelle d\u00e9signation", fresh.find(kDesignation)->as_text());
    EXPECT_EQ("U", fresh.find(kUnite)->as_text());
    // A number can also be held as a WholeNumber, a kind of its own that keeps its digits as text,
    // so the kind is settled before as_double is read.
    ASSERT_EQ(JsonValue::Kind::Double, fresh.find(kQuantite)->kind());
    EXPECT_EQ(1.0, fresh.find(kQuantite)->as_double());
    ASSERT_EQ(JsonValue::Kind::Double, fresh.find(kPrixUnit)->kind());
    EXPECT_EQ(0.0, fresh.find(kPrixUnit)->as_double());
    // The comparison above holds for -0.0 too, as the two zeros are equal. The sign matters
    // because a negative zero is shown as "-0.0".
    EXPECT_FALSE(std::signbit(fresh.find(kPrixUnit)->as_double()));
}

TEST(PriceRow, MakeRowKeepsTextsAsTypedAndNumbersAsDoubles) {
    // Nothing is tidied or filled in: the spaces around the text stay, the empty unit does not
    // become "U", and the negative zero keeps its sign.
    const JsonValue made = make_row(" B\u00e9ton ", "", 2.5, -0.0);
    EXPECT_EQ(row({{"designation", " B\u00e9ton "},
                   {"unite", ""},
                   {"quantite", 2.5},
                   {"prix_unit", -0.0}}),
              made);
    EXPECT_EQ((std::vector<std::string>{"designation", "unite", "quantite", "prix_unit"}),
              keys(made));
    EXPECT_EQ(JsonValue::Kind::Double, made.find(kQuantite)->kind());
    EXPECT_TRUE(std::signbit(made.find(kPrixUnit)->as_double()));
}

TEST(PriceRow, ValueText) {
    // Whole numbers are shown digit for digit, so 30 digits survive although no double could hold
    // them exactly. Null gives an empty text, while an empty array or object still gives its
    // brackets, and a text inside an array is quoted where a text on its own is not.
    const struct {
        std::string name;
        JsonValue value;
        std::string text;
    } cases[] = {
        {"text unchanged", " m\u00b2 ", " m\u00b2 "},
        {"empty text", "", ""},
        {"whole number digits", WholeNumber{"5"}, "5"},
        {"long whole number", WholeNumber{"-123456789012345678901234567890"},
         "-123456789012345678901234567890"},
        {"double", 1.0, "1.0"},
        {"double in exponent form", 1e-05, "1e-05"},
        {"negative zero", -0.0, "-0.0"},
        {"not-a-number", std::nan(""), "nan"},
        {"infinity", std::numeric_limits<double>::infinity(), "inf"},
        {"true", true, "true"},
        {"false", false, "false"},
        {"null", nullptr, ""},
        {"empty array", JsonArray{}, "[]"},
        {"empty object", JsonObject{}, "{}"},
        {"array", JsonArray{WholeNumber{"1"}, "a"}, R"([1, "a"])"},
        {"object", JsonObject{{"k", 2.5}}, R"({"k": 2.5})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, value_text(c.value));
    }
}

TEST(PriceRow, TableAndEditDefaults) {
    const JsonValue empty = row({});
    const JsonValue full = row({{"designation", "Enduit"},
                                {"unite", ""},
                                {"quantite", WholeNumber{"5"}},
                                {"prix_unit", "12.50"}});
    // The two functions differ only for a member that is absent: the table shows nothing, while
    // the editor offers "U", "1.0" and "0.0", the values of a new row. The designation is the
    // exception, left empty in both rather than given the new row's text. A member that is present
    // wins even when empty, as the unit "" shows, and the text "12.50" keeps its last zero.
    const struct {
        std::string_view member;
        std::string table_absent, edit_absent, present;
    } cases[] = {
        {kDesignation, "", "", "Enduit"},
        {kUnite, "", "U", ""},
        {kQuantite, "", "1.0", "5"},
        {kPrixUnit, "", "0.0", "12.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member));
        EXPECT_EQ(c.table_absent, table_text(empty, c.member));
        EXPECT_EQ(c.edit_absent, edit_text(empty, c.member));
        EXPECT_EQ(c.present, table_text(full, c.member));
        EXPECT_EQ(c.present, edit_text(full, c.member));
    }
}

TEST(PriceRow, ShownMemberIsOneRuleForTableWorkbookAndPdf) {
    // A number is given only for a JSON number that fits in a double. The text "12" has none
    // although it spells one, nor has 1 followed by 400 zeros, which is beyond the largest double,
    // about 1.8e308, yet is still shown in full. Booleans are shown as words without a number.
    const struct {
        std::string name;
        JsonValue value;
        bool blank;
        std::string text;
        std::optional<double> number;
    } cases[] = {
        {"text as typed", " m\u00b2 ", false, " m\u00b2 ", std::nullopt},
        {"text spelling a number stays a text", "12", false, "12", std::nullopt},
        {"whole number", WholeNumber{"42"}, false, "42", 42.0},
        {"whole number beyond any double", WholeNumber{"1" + std::string(400, '0')}, false,
         "1" + std::string(400, '0'), std::nullopt},
        {"double", 2.5, false, "2.5", 2.5},
        {"true", true, false, "true", std::nullopt},
        {"false", false, false, "false", std::nullopt},
        {"null", nullptr, true, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row is a named variable, so it outlives the ShownMember made from it.
        const JsonValue held = row({{"designation", c.value}});
        const ShownMember shown(held, kDesignation);
        EXPECT_EQ(shown.blank(), c.blank);
        EXPECT_EQ(shown.text(), c.text);
        EXPECT_EQ(shown.number(), c.number);
    }
    const JsonValue empty = row({});
    // An absent member looks the same as a null one: blank, with an empty text and no number.
    const ShownMember absent(empty, kUnite);
    EXPECT_TRUE(absent.blank());
    EXPECT_EQ(absent.text(), "");
    EXPECT_FALSE(absent.number());
}

TEST(PriceRow, ValidRowsPass) {
    // No member is required, so the empty row passes. Designation and unit accept null, booleans
    // and numbers as well as texts. Quantity and price also accept booleans, infinity, and texts
    // such as "1_000", " 3 " and "nan". A 30-digit whole number passes because it is within the
    // range of a double, and unknown members may hold arrays or objects.
    const JsonValue rows[] = {
        row({}),
        new_row(),
        row({{"designation", WholeNumber{"12"}}, {"unite", nullptr}}),
        row({{"designation", true}, {"unite", 2.5}}),
        row({{"quantite", true}, {"prix_unit", false}}),
        row({{"quantite", "1_000"}, {"prix_unit", " 3 "}}),
        row({{"quantite", "nan"}, {"prix_unit", std::numeric_limits<double>::infinity()}}),
        row({{"quantite", WholeNumber{"123456789012345678901234567890"}}}),
        row({{"note", JsonObject{{"a", JsonArray{}}}}, {"extra", JsonArray{nullptr}}}),
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(to_json(rows[i], "\n"));
        EXPECT_NO_THROW(validate_row(rows[i], i));
    }
}

TEST(PriceRow, InvalidRowsNameTheirLineMemberAndValue) {
    // The index counts from 0 and the message from 1, so index 2 reads "Ligne 3". Long values are
    // cut to 60 characters before the ellipsis: "1" and 59 zeros, or "-2" and 58 zeros. The text
    // with NULs is built with an explicit length of 3, since a plain literal would end at the
    // first NUL. Quantity is reported before price even when the price comes first in the object,
    // and null is refused as a quantity though it is accepted as a unit.
    const struct {
        std::string name;
        JsonValue row;
        std::size_t index;
        std::string message;
    } cases[] = {
        {"quantity text", row({{"quantite", "abc"}}), 2,
         "Ligne 3 : la quantit\u00e9 \u00ab abc \u00bb n'est pas un nombre."},
        {"empty quantity", row({{"quantite", ""}}), 0,
         "Ligne 1 : la quantit\u00e9 \u00ab  \u00bb n'est pas un nombre."},
        {"comma quantity", row({{"designation", "x"}, {"quantite", "20,5"}}), 9,
         "Ligne 10 : la quantit\u00e9 \u00ab 20,5 \u00bb n'est pas un nombre."},
        {"null quantity", row({{"quantite", nullptr}}), 0,
         "Ligne 1 : la quantit\u00e9 \u00ab null \u00bb n'est pas un nombre."},
        {"array quantity", row({{"quantite", JsonArray{}}}), 0,
         "Ligne 1 : la quantit\u00e9 \u00ab [] \u00bb n'est pas un nombre."},
        {"overflowing whole quantity",
         row({{"quantite", WholeNumber{"1" + std::string(400, '0')}}}), 4,
         "Ligne 5 : la quantit\u00e9 \u00ab 1" + std::string(59, '0') +
             "\u2026 \u00bb est un nombre trop grand."},
        {"overflowing negative whole price",
         row({{"prix_unit", WholeNumber{"-2" + std::string(400, '0')}}}), 0,
         "Ligne 1 : le prix unitaire \u00ab -2" + std::string(58, '0') +
             "\u2026 \u00bb est un nombre trop grand en valeur absolue."},
        {"quantity with NULs", row({{"quantite", std::string("1\0\0", 3)}}), 0,
         "Ligne 1 : la quantit\u00e9 \u00ab 1\\x00\\x00 \u00bb n'est pas un nombre."},
        {"price text", row({{"quantite", 1.0}, {"prix_unit", "12 MAD"}}), 1,
         "Ligne 2 : le prix unitaire \u00ab 12 MAD \u00bb n'est pas un nombre."},
        {"price object", row({{"prix_unit", JsonObject{}}}), 6,
         "Ligne 7 : le prix unitaire \u00ab {} \u00bb n'est pas un nombre."},
        {"quantity checked before price", row({{"prix_unit", "p"}, {"quantite", "q"}}), 0,
         "Ligne 1 : la quantit\u00e9 \u00ab q \u00bb n'est pas un nombre."},
        {"designation array", row({{"designation", JsonArray{"a"}}}), 0,
         "Ligne 1 : la d\u00e9signation \u00ab [\"a\"] \u00bb n'est ni un texte ni un nombre."},
        {"unit object", row({{"unite", JsonObject{}}}), 3,
         "Ligne 4 : l'unit\u00e9 \u00ab {} \u00bb n'est ni un texte ni un nombre."},
        {"not an object", JsonValue(JsonArray{}), 11,
         "Ligne 12 : \u00ab [] \u00bb n'est pas une ligne de prix (objet JSON attendu)."},
        {"text row", JsonValue("ligne"), 0,
         "Ligne 1 : \u00ab ligne \u00bb n'est pas une ligne de prix (objet JSON attendu)."},
        {"null row", JsonValue(nullptr), 0,
         "Ligne 1 : \u00ab null \u00bb n'est pas une ligne de prix (objet JSON attendu)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The call is wrapped in a lambda so that validate_row runs inside the helper, which hands
        // back the error's message for comparison.
        EXPECT_EQ(c.message, project_error_message([&] { validate_row(c.row, c.index); }));
    }
}

} // namespace
} // namespace bordereau
