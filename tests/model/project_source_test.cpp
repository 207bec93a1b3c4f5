/*
 * Checks that what an import leaves in a project survives the trip from JSON text to Project and
 * back, and that members of the wrong type are refused with an exact message. Constant texts serve
 * both as input and as expected output, so saves are compared byte for byte, layout and member
 * order included. Two readers are exercised: parse_project, whose result project_json writes, and
 * check_project_text, whose result exposes a header and can be written through write_project_json.
 * The tests hold both readers to the same rules, so a change to one has to be matched in the
 * other.
 */
#include "model/price_row.h"
#include "model/project.h"
#include "model/project_file.h"
#include "project_errors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {
namespace {

using test::project_error_message;

// The accented letter is a C++ escape, so the JSON holds the character itself, while the triple
// backslashes leave a JSON-escaped quote inside the file name. The order of the members is part of
// what is tested: arrondi_centime, bordereau_impose, source, then rows.
const std::string kImported = "{\n"
                              "  \"project_name\": \"\u00c9cole\",\n"
                              "  \"client_name\": \"Commune\",\n"
                              "  \"date\": \"\",\n"
                              "  \"currency\": \"MAD\",\n"
                              "  \"tva\": \"20\",\n"
                              "  \"arrondi_centime\": true,\n"
                              "  \"bordereau_impose\": true,\n"
                              "  \"source\": {\n"
                              "    \"fichier\": \"bpu \\\"lot 1\\\".xlsx\",\n"
                              "    \"feuille\": \"BPU\",\n"
                              "    \"empreinte\": \"00ff\"\n"
                              "  },\n"
                              "  \"rows\": []\n"
                              "}";

// Goes first from a Project built by hand to text, then from that text back to a Project, so that
// an error made alike in writing and reading cannot cancel itself out.
TEST(ProjectSource, WrittenAfterTheOptionsAndReadBack) {
    Project p;
    p.project_name = "\u00c9cole";
    p.client_name = "Commune";
    p.options.arrondi_centime = true;
    p.imposed = true;
    // The quotes in the file name force the writer to escape and the reader to unescape; the
    // comparison of the two sources below fails if either step is missing.
    p.source = ProjectSource{"bpu \"lot 1\".xlsx", "BPU", "00ff"};
    ASSERT_EQ(kImported, project_json(p, "\n"));

    const Project back = parse_project(kImported);
    EXPECT_TRUE(back.imposed);
    // An ASSERT rather than an EXPECT, because the next line dereferences the optional and must
    // not run when it is empty.
    ASSERT_TRUE(back.source.has_value());
    EXPECT_EQ(*p.source, *back.source);
    EXPECT_EQ(kImported, project_json(back, "\n"));
    // The streaming check that verifier and normaliser use keeps them too.
    EXPECT_TRUE(check_project_text(kImported).header.imposed);
    EXPECT_EQ(*p.source, *check_project_text(kImported).header.source);
}

// The optional members leave no trace when unset: a project without them gives a text with neither
// bordereau_impose nor source, so files that never had them do not change when saved.
TEST(ProjectSource, AbsentMeansAProjectSavedAsBefore) {
    // Empty texts such as project_name and date are still written, as are currency and tva.
    // Omission applies to the unset options and import members, not to every member that is empty.
    const std::string plain = "{\n  \"project_name\": \"\",\n  \"client_name\": \"\",\n"
                              "  \"date\": \"\",\n  \"currency\": \"MAD\",\n  \"tva\": \"20\",\n"
                              "  \"rows\": []\n}";
    const Project p = parse_project(plain);
    EXPECT_FALSE(p.imposed);
    EXPECT_FALSE(p.source.has_value());
    EXPECT_EQ(plain, project_json(p, "\n"));
    // false is read and, like an unset option, not written.
    EXPECT_FALSE(parse_project(R"({"bordereau_impose": false})").imposed);
}

TEST(ProjectSource, MissingSourceMembersReadAsEmptyTexts) {
    // Only feuille is given, and the unknown member holds an array, to show that an unknown member
    // may have a type that the known ones refuse. A missing text differs from a null one: null for
    // empreinte is an error in WrongTypesAreRefused.
    const Project p = parse_project(R"({"source": {"feuille": "F1", "autre": [1]}})");
    ASSERT_TRUE(p.source.has_value());
    EXPECT_EQ("", p.source->fichier);
    EXPECT_EQ("F1", p.source->feuille);
    EXPECT_EQ("", p.source->empreinte);
}

// What an import records: the ignored sheet rows and the source's members this program does
// not know (kept in their order, after the others, their numbers as spelled), the adjustments
// after the source, and the rows' own members. A second save writes the same bytes.
const std::string kBuyerMembers = "{\n"
                                  "  \"project_name\": \"\",\n"
                                  "  \"client_name\": \"\",\n"
                                  "  \"date\": \"\",\n"
                                  "  \"currency\": \"MAD\",\n"
                                  "  \"tva\": \"20\",\n"
                                  "  \"source\": {\n"
                                  "    \"fichier\": \"dpgf.xlsx\",\n"
                                  "    \"feuille\": \"DPGF\",\n"
                                  "    \"empreinte\": \"\",\n"
                                  "    \"lignes_ignorees\": [\n"
                                  "      4,\n"
                                  "      19\n"
                                  "    ],\n"
                                  "    \"note\": \"relue\",\n"
                                  "    \"coef\": 1.50,\n"
                                  "    \"vu\": {\n"
                                  "      \"par\": [\n"
                                  "        \"A\"\n"
                                  "      ]\n"
                                  "    }\n"
                                  "  },\n"
                                  "  \"ajustements\": [\n"
                                  "    {\n"
                                  "      \"libelle\": \"Prorata 1,5 %\",\n"
                                  "      \"taux\": 0.015\n"
                                  "    },\n"
                                  "    {\n"
                                  "      \"libelle\": \"Remise\",\n"
                                  "      \"taux\": -0.1,\n"
                                  "      \"base\": \"total_ht\",\n"
                                  "      \"arrondi\": true\n"
                                  "    }\n"
                                  "  ],\n"
                                  "  \"rows\": [\n"
                                  "    {\n"
                                  "      \"designation\": \"a\",\n"
                                  "      \"quantite\": 1,\n"
                                  "      \"mention\": \"PM\",\n"
                                  "      \"ligne_source\": 12,\n"
                                  "      \"quantite_soumissionnaire\": true\n"
                                  "    }\n"
                                  "  ]\n"
                                  "}";

// Takes the same content through three routes that must all end in the same bytes: parsed and
// saved, checked and streamed, and parsed from a text with another layout and member order.
TEST(ProjectSource, BuyerMembersReadAndSavedAsWritten) {
    const Project p = parse_project(kBuyerMembers);
    ASSERT_TRUE(p.source.has_value());
    EXPECT_EQ((std::vector<std::uint32_t>{4, 19}), p.source->lignes_ignorees);
    // The first adjustment gives only a label and a rate, so it also pins the defaults of the
    // remaining fields; the second sets both of them away from those defaults.
    EXPECT_EQ((std::vector<Adjustment>{{"Prorata 1,5 %", 0.015},
                                       {"Remise", -0.1, AdjustmentBase::TotalHt, true}}),
              p.ajustements);
    // Covers what the typed comparisons above do not: the unknown source members, with 1.50
    // keeping its final zero, and the members of the row itself.
    EXPECT_EQ(kBuyerMembers, project_json(p, "\n"));
    // Pieces are appended as they arrive and only the whole is compared, so the writer is free to
    // cut the text wherever it likes.
    std::string streamed;
    write_project_json(check_project_text(kBuyerMembers, "\n"),
                       [&streamed](std::string_view piece) { streamed += piece; });
    EXPECT_EQ(kBuyerMembers, streamed);
    // Laid out otherwise (the unknown members between the known ones), it is written as above
    // once, then kept.
    const std::string spelled =
        R"({"source": {"note": "relue", "fichier": "dpgf.xlsx", "coef": 1.50, "feuille": "DPGF",)"
        R"( "lignes_ignorees": [4, 19], "vu": {"par": ["A"]}}, "ajustements": [{"taux": 0.015,)"
        R"( "libelle": "Prorata 1,5 %", "base": "cumul"}, {"arrondi": true, "libelle": "Remise",)"
        R"( "base": "total_ht", "taux": -0.1}], "rows": [{)"
        R"("designation": "a", "quantite": 1, "mention": "PM", "ligne_source": 12,)"
        R"( "quantite_soumissionnaire": true}]})";
    // Several things are normalised here. The absent empreinte is written as an empty text, the
    // absent header members get their defaults, and libelle comes before taux again. The first
    // adjustment's base "cumul" disappears because it is the default, whereas "total_ht" stays.
    // The unknown members note, coef and vu move behind lignes_ignorees but keep their order among
    // themselves.
    EXPECT_EQ(kBuyerMembers, project_json(parse_project(spelled), "\n"));
}

// One refused project text and the complete message expected for it. Both point to string
// literals, so nothing has to be freed.
struct WrongMember {
    const char* text;
    const char* message;
};

// Messages are compared in full, so rewording one in the program means changing it here too.
// Positions in them count from 1: in the list whose second element is 3, the message names
// "ajustement 2".
TEST(ProjectSource, WrongTypesAreRefused) {
    // The cases sit close to valid input. Ignored row numbers fail as 0 (below the first row), as
    // 2.5 (not whole) and as a bare 4 (not in a list). Infinity gets the message about a finite
    // rate, so it must get past the reading of numbers and be refused by the member's own check.
    const WrongMember cases[] = {
        {R"({"bordereau_impose": 1})", "Le membre « bordereau_impose » doit valoir true ou false."},
        {R"({"bordereau_impose": "true"})",
         "Le membre « bordereau_impose » doit valoir true ou false."},
        {R"({"source": "x.xlsx"})",
         "Le membre « source » doit être un objet (fichier, feuille, empreinte)."},
        {R"({"source": ["x.xlsx"]})",
         "Le membre « source » doit être un objet (fichier, feuille, empreinte)."},
        {R"({"source": {"fichier": 3}})", "Le membre « source.fichier » doit être un texte."},
        {R"({"source": {"empreinte": null}})",
         "Le membre « source.empreinte » doit être un texte."},
        {R"({"source": {"lignes_ignorees": [0]}})",
         "Le membre « source.lignes_ignorees » doit être une liste de numéros de ligne (entiers "
         "à partir de 1)."},
        {R"({"source": {"lignes_ignorees": [2.5]}})",
         "Le membre « source.lignes_ignorees » doit être une liste de numéros de ligne (entiers "
         "à partir de 1)."},
        {R"({"source": {"lignes_ignorees": 4}})",
         "Le membre « source.lignes_ignorees » doit être une liste de numéros de ligne (entiers "
         "à partir de 1)."},
        {R"({"ajustements": {"libelle": "Prorata", "taux": 0.015}})",
         "Le membre « ajustements » doit être une liste d'ajustements ({\"libelle\": texte, "
         "\"taux\": nombre})."},
        {R"({"ajustements": [{"libelle": "Prorata", "taux": 0.015}, 3]})",
         "Le membre « ajustements », ajustement 2 : objet attendu ({\"libelle\": texte, "
         "\"taux\": nombre})."},
        {R"({"ajustements": [{"libelle": "Remise", "taux": -0.02, "base": "HT"}]})",
         "Le membre « ajustements », ajustement 1 : « base » doit être « total_ht » (le total HT "
         "seul) ou « cumul » (le total HT et les ajustements précédents)."},
        {R"({"ajustements": [{"libelle": "Remise", "taux": -0.02, "arrondi": 2}]})",
         "Le membre « ajustements », ajustement 1 : « arrondi » doit être true ou false."},
        {R"({"ajustements": [{"taux": 0.015}]})",
         "Le membre « ajustements », ajustement 1 : « libelle » doit être un texte."},
        {R"({"ajustements": [{"libelle": "Prorata", "taux": "0.015"}]})",
         "Le membre « ajustements », ajustement 1 : « taux » doit être un nombre fini (0.015 "
         "pour 1,5 %)."},
        {R"({"ajustements": [{"libelle": "Prorata", "taux": Infinity}]})",
         "Le membre « ajustements », ajustement 1 : « taux » doit être un nombre fini (0.015 "
         "pour 1,5 %)."},
        {R"({"rows": [{"designation": "a", "mention": ["PM"]}]})",
         "Ligne 1 : la mention « [\"PM\"] » n'est pas un texte."},
    };
    for (const WrongMember& wrong : cases) {
        // The cases share the same two checks, so a failure could not be told apart by its line;
        // the trace adds the offending text.
        SCOPED_TRACE(wrong.text);
        // The same message is required from both readers, so a text refused by one is refused by
        // the other for the same stated reason.
        EXPECT_EQ(wrong.message, project_error_message([&] { parse_project(wrong.text); }));
        EXPECT_EQ(wrong.message, project_error_message([&] { check_project_text(wrong.text); }));
    }
}

} // namespace
} // namespace bordereau
