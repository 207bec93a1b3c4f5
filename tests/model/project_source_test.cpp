#include "model/price_row.h"
#include "model/project.h"
#include "model/project_file.h"
#include "project_errors.h"

#include <gtest/gtest.h>

#include <string>

namespace bordereau {
namespace {

using test::project_error_message;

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

TEST(ProjectSource, WrittenAfterTheOptionsAndReadBack) {
    Project p;
    p.project_name = "\u00c9cole";
    p.client_name = "Commune";
    p.options.arrondi_centime = true;
    p.imposed = true;
    p.source = ProjectSource{"bpu \"lot 1\".xlsx", "BPU", "00ff"};
    ASSERT_EQ(kImported, project_json(p, "\n"));

    const Project back = parse_project(kImported);
    EXPECT_TRUE(back.imposed);
    ASSERT_TRUE(back.source.has_value());
    EXPECT_EQ(*p.source, *back.source);
    EXPECT_EQ(kImported, project_json(back, "\n"));
    // The streaming check that verifier and normaliser use keeps them too.
    EXPECT_TRUE(check_project_text(kImported).header.imposed);
    EXPECT_EQ(*p.source, *check_project_text(kImported).header.source);
}

TEST(ProjectSource, AbsentMeansAProjectSavedAsBefore) {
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
    const Project p = parse_project(R"({"source": {"feuille": "F1", "autre": [1]}})");
    ASSERT_TRUE(p.source.has_value());
    EXPECT_EQ("", p.source->fichier);
    EXPECT_EQ("F1", p.source->feuille);
    EXPECT_EQ("", p.source->empreinte);
}

struct WrongMember {
    const char* text;
    const char* message;
};

TEST(ProjectSource, WrongTypesAreRefused) {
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
    };
    for (const WrongMember& wrong : cases) {
        SCOPED_TRACE(wrong.text);
        EXPECT_EQ(wrong.message, project_error_message([&] { parse_project(wrong.text); }));
        EXPECT_EQ(wrong.message, project_error_message([&] { check_project_text(wrong.text); }));
    }
}

} // namespace
} // namespace bordereau
