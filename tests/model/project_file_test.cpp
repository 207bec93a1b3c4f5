#include "model/price_row.h"
#include "model/project.h"
#include "model/project_file.h"
#include "project_errors.h"
#include "temp_dir.h"
#include "test_files.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace bordereau {
namespace {

using test::project_error_message;

const std::string kExample = "{\n"
                             "  \"project_name\": \"Mon Projet\",\n"
                             "  \"client_name\": \"Client\",\n"
                             "  \"date\": \"01/05/2026\",\n"
                             "  \"currency\": \"MAD\",\n"
                             "  \"tva\": \"20\",\n"
                             "  \"rows\": [\n"
                             "    {\n"
                             "      \"designation\": \"Nouvelle d\u00e9signation\",\n"
                             "      \"unite\": \"U\",\n"
                             "      \"quantite\": 1.0,\n"
                             "      \"prix_unit\": 0.0\n"
                             "    }\n"
                             "  ]\n"
                             "}";

std::string with_crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

TEST(ProjectFile, StartupProject) {
    const Project p = startup_project();
    EXPECT_EQ("Mon Projet", p.project_name);
    EXPECT_EQ("Client", p.client_name);
    EXPECT_EQ("01/05/2026", p.date);
    EXPECT_EQ("MAD", p.currency);
    EXPECT_EQ("20", p.tva);
    EXPECT_TRUE(p.rows.empty());
}

TEST(ProjectFile, ExampleIsWrittenByteForByte) {
    Project p = startup_project();
    p.rows.push_back(new_row());
    EXPECT_EQ(kExample, project_json(p, "\n"));
    EXPECT_EQ(with_crlf(kExample), project_json(p, "\r\n"));
    EXPECT_EQ(kExample, project_json(p));
}

TEST(ProjectFile, ExampleReadsBack) {
    for (const std::string& text : {kExample, with_crlf(kExample)}) {
        const Project p = parse_project(text);
        EXPECT_EQ("Mon Projet", p.project_name);
        EXPECT_EQ("Client", p.client_name);
        EXPECT_EQ("01/05/2026", p.date);
        EXPECT_EQ("MAD", p.currency);
        EXPECT_EQ("20", p.tva);
        ASSERT_EQ(1u, p.rows.size());
        EXPECT_EQ(new_row(), p.rows[0]);
        EXPECT_EQ(kExample, project_json(p, "\n"));
    }
}

TEST(ProjectFile, EmptyObjectGivesTheFileDefaults) {
    const Project p = parse_project("{}");
    EXPECT_EQ("", p.project_name);
    EXPECT_EQ("", p.client_name);
    EXPECT_EQ("", p.date);
    EXPECT_EQ("MAD", p.currency);
    EXPECT_EQ("20", p.tva);
    EXPECT_TRUE(p.rows.empty());
    EXPECT_EQ("{\n  \"project_name\": \"\",\n  \"client_name\": \"\",\n  \"date\": \"\",\n"
              "  \"currency\": \"MAD\",\n  \"tva\": \"20\",\n  \"rows\": []\n}",
              project_json(p, "\n"));
}

TEST(ProjectFile, HeaderMembersBecomeTexts) {
    const struct {
        std::string spelling;
        std::string text;
    } cases[] = {
        {R"("")", ""},
        {R"("5,5 %")", "5,5 %"},
        {"20", "20"},
        {"-0", "-0"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"20.5", "20.5"},
        {"20.0", "20.0"},
        {"1E2", "100.0"},
        {"1e-5", "1e-05"},
        {"1e16", "1e+16"},
        {"NaN", "nan"},
        {"Infinity", "inf"},
        {"-Infinity", "-inf"},
        {"true", "true"},
        {"false", "false"},
        {"null", ""},
    };
    for (const char* key : {"project_name", "client_name", "date", "currency", "tva"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(key) + ": " + c.spelling);
            const Project p = parse_project(std::string("{\"") + key + "\": " + c.spelling + "}");
            const std::string held = key == std::string("project_name")  ? p.project_name
                                     : key == std::string("client_name") ? p.client_name
                                     : key == std::string("date")        ? p.date
                                     : key == std::string("currency")    ? p.currency
                                                                         : p.tva;
            EXPECT_EQ(c.text, held);
        }
    }
    // Saved back as texts.
    const Project p = parse_project(R"({"tva": 20, "currency": true, "date": null})");
    EXPECT_NE(std::string::npos, project_json(p, "\n").find("\"tva\": \"20\",\n"));
    EXPECT_NE(std::string::npos, project_json(p, "\n").find("\"currency\": \"true\",\n"));
    EXPECT_NE(std::string::npos, project_json(p, "\n").find("\"date\": \"\",\n"));
}

TEST(ProjectFile, HeaderArraysAndObjectsAreRefused) {
    for (const char* key : {"project_name", "client_name", "date", "currency", "tva"}) {
        for (const char* value : {"[]", "[\"20\"]", "{}", "{\"a\": 1}"}) {
            SCOPED_TRACE(std::string(key) + ": " + value);
            EXPECT_EQ("Le membre \u00ab " + std::string(key) +
                          " \u00bb doit \u00eatre un texte, pas un tableau ni un objet.",
                      project_error_message(
                          [&] { parse_project(std::string("{\"") + key + "\": " + value + "}"); }));
        }
    }
}

TEST(ProjectFile, OtherTopLevelMembersAreIgnoredAndNotWritten) {
    const Project p = parse_project(
        R"({"version": 3, "rows": [], "tva": "10", "totals": {"ht": 1}, "tva": "5.5"})");
    EXPECT_EQ("5.5", p.tva);
    EXPECT_EQ("{\n  \"project_name\": \"\",\n  \"client_name\": \"\",\n  \"date\": \"\",\n"
              "  \"currency\": \"MAD\",\n  \"tva\": \"5.5\",\n  \"rows\": []\n}",
              project_json(p, "\n"));
}

TEST(ProjectFile, OptionsAreWrittenAfterTvaOnlyWhenSet) {
    const std::string before_rows = "  \"tva\": \"20\",\n";
    const struct {
        ProjectOptions options;
        std::string lines;
    } cases[] = {
        {{false, false}, ""},
        {{true, false}, "  \"arrete_en_lettres\": true,\n"},
        {{false, true}, "  \"arrondi_centime\": true,\n"},
        {{true, true}, "  \"arrete_en_lettres\": true,\n  \"arrondi_centime\": true,\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        Project p = startup_project();
        p.rows.push_back(new_row());
        p.options = c.options;
        std::string expected = kExample;
        expected.insert(expected.find(before_rows) + before_rows.size(), c.lines);
        const std::string text = project_json(p, "\n");
        EXPECT_EQ(expected, text);
        const Project back = parse_project(text);
        EXPECT_EQ(c.options, back.options);
        EXPECT_EQ(text, project_json(back, "\n"));
        // The streaming check keeps them too, for the normaliser.
        std::string streamed;
        write_project_json(check_project_text(text, "\n"),
                           [&streamed](std::string_view piece) { streamed += piece; });
        EXPECT_EQ(text, streamed);
    }
}

TEST(ProjectFile, TenderHeadingIsWrittenAfterTvaOnlyWhenNotEmpty) {
    Project p = startup_project();
    p.objet = "Construction d'une \u00e9cole";
    p.lieu = "F\u00e8s";
    p.options.bloc_signature = true;
    const std::string text = project_json(p, "\n");
    EXPECT_NE(std::string::npos, text.find("  \"tva\": \"20\",\n"
                                           "  \"objet\": \"Construction d'une \u00e9cole\",\n"
                                           "  \"lieu\": \"F\u00e8s\",\n"
                                           "  \"bloc_signature\": true,\n"))
        << text;
    for (const char* absent : {"titre_document", "reference", "soumissionnaire", "prix_en_lettres"})
        EXPECT_EQ(std::string::npos, text.find(absent)) << absent;
    const Project back = parse_project(text);
    EXPECT_EQ(p.objet, back.objet);
    EXPECT_EQ(p.lieu, back.lieu);
    EXPECT_EQ(p.options, back.options);
    EXPECT_EQ(text, project_json(back, "\n"));
    // An empty text read from a file is the same as an absent one.
    EXPECT_EQ(project_json(parse_project("{}"), "\n"),
              project_json(parse_project(R"({"reference": ""})"), "\n"));
}

TEST(ProjectFile, OptionsAreReadAnywhereAndMustBeTrueOrFalse) {
    const Project p =
        parse_project(R"({"rows": [], "arrondi_centime": true, "arrete_en_lettres": false})");
    EXPECT_EQ((ProjectOptions{false, true}), p.options);
    // An option set to false is the same as an absent one: saved as before.
    EXPECT_EQ(project_json(parse_project("{}"), "\n"),
              project_json(parse_project(R"({"arrete_en_lettres": false})"), "\n"));
    for (const char* key : {"arrete_en_lettres", "arrondi_centime"}) {
        for (const char* value : {"1", "\"true\"", "null", "[]"}) {
            SCOPED_TRACE(std::string(key) + ": " + value);
            EXPECT_EQ("Le membre \u00ab " + std::string(key) + " \u00bb doit valoir true ou false.",
                      project_error_message(
                          [&] { parse_project(std::string("{\"") + key + "\": " + value + "}"); }));
        }
    }
}

TEST(ProjectFile, CheckedTotalsFollowTheCentimesOption) {
    // The option may come after the rows: the streaming check totals both ways.
    const std::string rows = R"("rows": [{"quantite": 1, "prix_unit": 0.125},
                                          {"quantite": 1, "prix_unit": 0.125}])";
    for (const bool centimes : {false, true}) {
        SCOPED_TRACE(centimes);
        const std::string text = "{" + rows + R"(, "tva": "20", "arrondi_centime": )" +
                                 (centimes ? "true" : "false") + "}";
        const Project p = parse_project(text);
        const Totals expected = compute_totals(p.rows, 0.2, centimes);
        const Totals checked = check_project_text(text).totals();
        EXPECT_EQ(expected.ht, checked.ht);
        EXPECT_EQ(expected.tva, checked.tva);
        EXPECT_EQ(expected.ttc, checked.ttc);
        EXPECT_EQ(centimes ? 0.26 : 0.25, checked.ht);
    }
}

TEST(ProjectFile, RowsAreKeptAsRead) {
    const std::string text = "{\n"
                             "  \"project_name\": \"R\u00e9sidence \u00ab Les Oliviers \u00bb\",\n"
                             "  \"client_name\": \"Soci\u00e9t\u00e9 G\u00e9n\u00e9rale BTP\",\n"
                             "  \"date\": \"12/03/2026\",\n"
                             "  \"currency\": \"\u20ac\",\n"
                             "  \"tva\": \"5.5\",\n"
                             "  \"rows\": [\n"
                             "    {\n"
                             "      \"designation\": \"B\u00e9ton arm\u00e9 pour dalle\",\n"
                             "      \"unite\": \"m\u00b3\",\n"
                             "      \"quantite\": 12,\n"
                             "      \"prix_unit\": 1250.5,\n"
                             "      \"note\": {\n"
                             "        \"source\": [\n"
                             "          \"devis\",\n"
                             "          123456789012345678901234567890,\n"
                             "          null,\n"
                             "          true\n"
                             "        ],\n"
                             "        \"vide\": {}\n"
                             "      }\n"
                             "    },\n"
                             "    {\n"
                             "      \"prix_unit\": \"12.50\",\n"
                             "      \"quantite\": \" 3 \",\n"
                             "      \"unite\": null,\n"
                             "      \"designation\": 42\n"
                             "    },\n"
                             "    {},\n"
                             "    {\n"
                             "      \"quantite\": NaN,\n"
                             "      \"prix_unit\": -Infinity\n"
                             "    }\n"
                             "  ]\n"
                             "}";
    const Project p = parse_project(text);
    ASSERT_EQ(4u, p.rows.size());
    EXPECT_EQ(JsonValue::Kind::Whole, p.rows[0].find("quantite")->kind());
    EXPECT_EQ(JsonValue::Kind::Text, p.rows[1].find("quantite")->kind());
    EXPECT_EQ(text, project_json(p, "\n"));
    EXPECT_EQ(with_crlf(text), project_json(parse_project(with_crlf(text)), "\r\n"));
    const Project again = parse_project(project_json(p, "\n"));
    EXPECT_EQ(project_json(p, "\n"), project_json(again, "\n"));
}

// Section rows are saved as they are read; "section" with a quantity or a price, or with
// another value than 1 or 2, leaves a price row whose extra member is kept.
TEST(ProjectFile, SectionRowsAreKeptAsReadAndRecognised) {
    const std::string text = "{\n"
                             "  \"project_name\": \"P\",\n"
                             "  \"client_name\": \"C\",\n"
                             "  \"date\": \"D\",\n"
                             "  \"currency\": \"MAD\",\n"
                             "  \"tva\": \"20\",\n"
                             "  \"rows\": [\n"
                             "    {\n"
                             "      \"designation\": \"LOT 1 \u2014 GROS \u0152UVRE\",\n"
                             "      \"section\": 1\n"
                             "    },\n"
                             "    {\n"
                             "      \"section\": 2,\n"
                             "      \"designation\": \"1. TERRASSEMENTS\",\n"
                             "      \"note\": \"gard\u00e9e\"\n"
                             "    },\n"
                             "    {\n"
                             "      \"designation\": \"Fouilles\",\n"
                             "      \"section\": 2,\n"
                             "      \"quantite\": 3,\n"
                             "      \"prix_unit\": 10\n"
                             "    },\n"
                             "    {\n"
                             "      \"designation\": \"Trois\",\n"
                             "      \"section\": 3\n"
                             "    },\n"
                             "    {\n"
                             "      \"designation\": \"Texte\",\n"
                             "      \"section\": \"1\"\n"
                             "    },\n"
                             "    {\n"
                             "      \"section\": 2.0\n"
                             "    }\n"
                             "  ]\n"
                             "}";
    const Project p = parse_project(text);
    const std::vector<RowKind> kinds = {RowKind::Lot,   RowKind::Chapter, RowKind::Price,
                                        RowKind::Price, RowKind::Price,   RowKind::Chapter};
    ASSERT_EQ(kinds.size(), p.rows.size());
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(kinds[i], p.rows.kind(i)) << "row " << i;
    EXPECT_EQ(30.0, p.rows.amount(2));
    EXPECT_EQ(text, project_json(p, "\n"));
    EXPECT_EQ(30.0, check_project_text(text).total_ht);
}

TEST(ProjectFile, NumbersAreRewrittenInNumberText) {
    const Project p = parse_project(R"({"rows": [{"quantite": 1.50, "prix_unit": 1E2,
        "a": 0.000015, "b": 1e16, "c": 250, "d": -0.0, "e": 1e400}]})");
    EXPECT_EQ("{\n  \"project_name\": \"\",\n  \"client_name\": \"\",\n  \"date\": \"\",\n"
              "  \"currency\": \"MAD\",\n  \"tva\": \"20\",\n  \"rows\": [\n    {\n"
              "      \"quantite\": 1.5,\n      \"prix_unit\": 100.0,\n      \"a\": 1.5e-05,\n"
              "      \"b\": 1e+16,\n      \"c\": 250,\n      \"d\": -0.0,\n"
              "      \"e\": 1e400\n    }\n  ]\n}",
              project_json(p, "\n"));
}

// Such numbers have no number text of their own (Infinity is no JSON): a save writes them as
// the file spelled them, wherever they are, and they read back to the same values.
TEST(ProjectFile, NumbersBeyondDoublesAreSavedAsRead) {
    const std::string numbers[] = {"1e400",  "-1E+400",   "2.5e999",
                                   "1e-400", "-0.1e-400", "1" + std::string(400, '0') + ".5"};
    for (const std::string& number : numbers) {
        SCOPED_TRACE(number);
        const auto file_text = [&](const std::string& tva) {
            return "{\n  \"project_name\": \"\",\n  \"client_name\": \"\",\n  \"date\": \"\",\n"
                   "  \"currency\": \"MAD\",\n  \"tva\": " +
                   tva + ",\n  \"rows\": [\n    {\n      \"designation\": " + number +
                   ",\n      \"n\": [\n        " + number +
                   ",\n        {\n          \"m\": " + number +
                   "\n        }\n      ],\n      \"quantite\": 2,\n      \"prix_unit\": " + number +
                   "\n    }\n  ]\n}";
        };
        test::TempDir dir;
        test::write_file(dir / "lu.json", file_text(number));
        save_project(dir / "ecrit.json", read_project(dir / "lu.json"));
        const std::string saved = test::read_file(dir / "ecrit.json");
        EXPECT_EQ(file_text("\"" + number + "\""), saved);
        const Project again = read_project(dir / "ecrit.json");
        EXPECT_EQ(number, again.tva);
        EXPECT_EQ(number, table_text(again.rows[0], kDesignation));
        EXPECT_EQ(2 * std::strtod(number.c_str(), nullptr), again.rows.amount(0));
        EXPECT_EQ(saved, project_json(again));
    }
}

TEST(ProjectFile, RowsMustBeAnArrayOfReadableRows) {
    const std::string not_a_list =
        "Le membre \u00ab rows \u00bb doit \u00eatre une liste de lignes.";
    const struct {
        std::string name;
        std::string text;
        std::string message;
    } cases[] = {
        {"rows object", R"({"rows": {}})", not_a_list},
        {"rows text", R"({"rows": ""})", not_a_list},
        {"rows null", R"({"rows": null})", not_a_list},
        {"rows number", R"({"rows": 3})", not_a_list},
        {"row not an object", R"({"rows": [{}, 5]})",
         "Ligne 2 : \u00ab 5 \u00bb n'est pas une ligne de prix (objet JSON attendu)."},
        {"third quantity", R"({"rows": [{"quantite": 1}, {"quantite": "2"}, {"quantite": "abc"}]})",
         "Ligne 3 : la quantit\u00e9 \u00ab abc \u00bb n'est pas un nombre."},
        {"first bad row is named", R"({"rows": [{}, {"prix_unit": "x"}, {"quantite": "y"}]})",
         "Ligne 2 : le prix unitaire \u00ab x \u00bb n'est pas un nombre."},
        {"null price", R"({"rows": [{"prix_unit": null}]})",
         "Ligne 1 : le prix unitaire \u00ab null \u00bb n'est pas un nombre."},
        {"array designation", R"({"rows": [{"designation": ["a"]}]})",
         "Ligne 1 : la d\u00e9signation \u00ab [\"a\"] \u00bb n'est ni un texte ni un nombre."},
        {"object unit", R"({"rows": [{"unite": {}}]})",
         "Ligne 1 : l'unit\u00e9 \u00ab {} \u00bb n'est ni un texte ni un nombre."},
        {"blank quantity", R"({"rows": [{"quantite": "  "}]})",
         "Ligne 1 : la quantit\u00e9 \u00ab    \u00bb n'est pas un nombre."},
        {"header before rows", R"({"rows": [{"quantite": "abc"}], "tva": []})",
         "Le membre \u00ab tva \u00bb doit \u00eatre un texte, pas un tableau ni un objet."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.message, project_error_message([&] { parse_project(c.text); }));
    }
}

TEST(ProjectFile, TopLevelMustBeAnObjectAndRowsAreValidated) {
    const std::string not_an_object =
        "Le fichier ne contient pas un objet JSON \u00e0 son premier niveau.";
    EXPECT_EQ(not_an_object, project_error_message([] { parse_project("[]"); }));
    EXPECT_EQ(not_an_object, project_error_message([] { parse_project(R"("x")"); }));
    EXPECT_THROW(parse_project(R"({"rows": [{"quantite": "abc"}]})"), ProjectError);
    const Project p = parse_project(R"({"tva": 7, "rows": [{"quantite": "2"}]})");
    EXPECT_EQ("7", p.tva);
    EXPECT_EQ(1u, p.rows.size());
}

TEST(ProjectFile, ReadProjectNamesTheFile) {
    test::TempDir dir;
    const auto path = dir / "chantier.json";
    test::write_file(path, "{\n  \"rows\": [\n    {\"quantite\": \"abc\"}\n  ]\n}");
    EXPECT_EQ(
        "Le fichier \u00ab " + path.string() +
            " \u00bb est refus\u00e9. Ligne 1 : la quantit\u00e9 \u00ab abc \u00bb n'est pas un "
            "nombre.",
        project_error_message([&] { read_project(path); }));
    const auto missing = dir / "absent.json";
    const std::string absent = project_error_message([&] { read_project(missing); });
    EXPECT_NE(std::string::npos, absent.find(missing.string())) << absent;

    test::write_file(path, kExample);
    const Project p = read_project(path);
    EXPECT_EQ(kExample, project_json(p, "\n"));
}

} // namespace
} // namespace bordereau

namespace bordereau {
namespace {

// Rows keep what they nest as compact text; it must say exactly what the parsed values say,
// repeated keys included, and be written out as the values would be.
TEST(ProjectFile, NestedValuesKeptAsCompactTextMatchTheParsedValues) {
    std::string many = "{";
    for (int i = 0; i < 40; ++i) {
        many += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    }
    many += R"("k3": {"x": [1, {"k3": 2, "k3": [3]}]}, "k39": "fin", "k0": [])";
    many += "}";
    const std::string rows[] = {
        R"({})",
        R"({"a": {}, "b": [], "c": [[], {}], "d": "\u0001\"\\é", "e": 1.50, "f": -0})",
        R"({"x": {"a": 1, "b": 2, "a": 3}, "quantite": 2, "x": [1, 2]})",
        R"({"x": {"a": {"b": 1, "b": {"c": [1, 2], "c": null}}, "a": [true, false]}})",
        R"({"quantite": 1, "quantite": 2, "prix_unit": 1e2, "quantite": "3"})",
        R"({"x": [NaN, Infinity, -Infinity, 123456789012345678901234567890, 1e-7]})",
        "{\"extra\": " + many + ", \"designation\": \"D\"}",
        R"({"x": [1, {"a": 1, "a": 2}]})",
        // Keys with escapes, long keys and keys of every short size, repeated.
        R"({"a\"b": 1, "c\u0001": 2, "a\"b": 3, "\u00e9t\u00e9": 4, "\u00e9t\u00e9": 5})",
        "{\"" + std::string(45, 'k') + "\": 1, \"" + std::string(41, 'k') + "\": 2, \"" +
            std::string(45, 'k') + "\": 3}",
        R"({"abcd": 1, "abcdefg": 2, "abcdefgh": 3, "abcdefghijklmnop": 4, "abcdefghijklmnopq": 5,
            "abcdefgh": 6, "abcdefghijklmnopq": 7, "abcdefg": 8, "abcd": 9, "abce": 10})",
        // Numbers copied as spelled beside ones written again.
        R"({"quantite": 22103.57, "prix_unit": 768.0, "a": 1.50, "b": 0.0, "c": -0.0, "d": 0.001,
            "e": 123456789012.345, "f": 1234567890123.5, "g": 0.0001, "h": -2.5, "i": 1E2})",
    };
    for (const std::string& row : rows) {
        SCOPED_TRACE(row);
        const JsonValue parsed = parse_json("[" + row + "]").as_array().at(0);
        const Project p = parse_project(R"({"rows": [)" + row + "]}");
        ASSERT_EQ(1u, p.rows.size());
        EXPECT_EQ(to_json(parsed, ""), std::string(p.rows.text(0)));
        Project values;
        values.rows = RowList(JsonArray{parsed});
        EXPECT_EQ(project_json(values, "\n"), project_json(p, "\n"));
    }
}

} // namespace
} // namespace bordereau
