#include "model/project_file.h"
#include "progress/progress_error.h"
#include "progress/progress_table.h"
#include "progress/statement_recap.h"
#include "json/errors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace bordereau {
namespace {

std::string fixture(const std::string& name) {
    std::ifstream file(std::string(BORDEREAU_PROGRESS_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A project with two statements, the given terms and one row whose members end with `row`.
std::string project_with(const std::string& terms, const std::string& row) {
    return R"({"tva": "20", "marche": {)" + terms +
           R"(}, "situations": [{"date": "31/01/2027"}, {"date": "28/02/2027"}], "rows": [)"
           R"({"designation": "Fouilles", "quantite": 10, "prix_unit": 5)" +
           row + "}]}";
}

struct Refusal {
    const char* name;
    std::string text;
    std::string message;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class Refusals : public testing::TestWithParam<Refusal> {};

TEST_P(Refusals, NameWhatIsWrong) {
    const Refusal& refusal = GetParam();
    try {
        const Project project = parse_project(refusal.text);
        const ProgressTable table(project);
        FAIL() << "accepted";
    } catch (const UserError& error) {
        EXPECT_EQ(error.what(), refusal.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Progress, Refusals,
    testing::Values(
        Refusal{"BothMembers", project_with("", R"(, "executes": [1], "avancement": [0.5])"),
                "Ligne 1 : « executes » et « avancement » ne vont pas ensemble ; une ligne se "
                "facture soit en quantité, soit en pourcentage."},
        Refusal{"RetentionAboveOne", project_with(R"("retenue_garantie": 1.5)", ""),
                "Le membre « marche.retenue_garantie » vaut 1.5 : une part entre 0 et 1 est "
                "attendue (0.10 pour 10 %)."},
        Refusal{"NegativeCap", project_with(R"("plafond_retenue": -0.07)", ""),
                "Le membre « marche.plafond_retenue » vaut -0.07 : une part entre 0 et 1 est "
                "attendue (0.10 pour 10 %)."},
        Refusal{"NegativeAdvance", project_with(R"("avance": -1000)", ""),
                "Le membre « marche.avance » vaut -1000 : un montant positif ou nul est "
                "attendu."},
        Refusal{"RecoveryEndsBeforeItStarts",
                project_with(R"("avance": 1000, "avance_debut": 0.9)", ""),
                "Le remboursement de l'avance (membre « marche ») doit commencer (avance_debut) "
                "avant d'être achevé (avance_fin)."},
        Refusal{"TermAsText", project_with(R"("avance": "1000")", ""),
                "Le membre « marche.avance » doit être un nombre fini."},
        Refusal{"UnknownTerm", project_with(R"("retenue": 0.1)", ""),
                "Le membre « marche.retenue » est inconnu (retenue_garantie, plafond_retenue, "
                "avance, avance_debut, avance_fin)."},
        Refusal{"StatementNotAnObject", R"({"situations": ["31/01/2027"], "rows": []})",
                "Le membre « situations », situation 1 : objet attendu ({\"date\": texte, "
                "\"penalites\": nombre})."},
        Refusal{"PenaltiesAsText",
                R"({"situations": [{"date": "31/01/2027", "penalites": "100"}], "rows": []})",
                "Le membre « situations », situation 1 : « penalites » doit être un nombre "
                "fini."},
        Refusal{"MoreEntriesThanStatements", project_with("", R"(, "executes": [1, 2, 3])"),
                "Ligne 1 : « executes » a 3 valeurs pour 2 situations."},
        Refusal{"NegativeQuantity", project_with("", R"(, "executes": [1, -2])"),
                "Ligne 1 : « executes », situation 2 : « -2 » n'est pas une quantité (nombre "
                "positif ou nul)."},
        Refusal{"FractionAboveOne", project_with("", R"(, "avancement": [35])"),
                "Ligne 1 : « avancement », situation 1 : « 35 » n'est pas une fraction entre 0 "
                "et 1 (0.35 pour 35 %)."},
        Refusal{"EntriesNotAList", project_with("", R"(, "executes": 4)"),
                "Ligne 1 : « executes » doit être une liste, une valeur par situation."},
        Refusal{"ExecutedSection",
                R"({"situations": [{"date": "31/01/2027"}], "rows": [)"
                R"({"designation": "Lot 1", "section": 1, "executes": [1]}]})",
                "Ligne 1 : un lot ou un chapitre ne s'exécute pas (« executes »)."}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(StatementRecap, RefusesAStatementTheProjectDoesNotHave) {
    const Project project = parse_project(fixture("marche_france.json"));
    const ProgressTable table(project);
    EXPECT_THROW(statement_recap(project, table, 0), ProgressError);
    try {
        statement_recap(project, table, 4);
        FAIL() << "accepted";
    } catch (const ProgressError& error) {
        EXPECT_STREQ(error.what(), "La situation 4 n'existe pas : le projet en compte 3.");
    }
}

TEST(ProjectFile, KeepsTermsAndStatementsAsWritten) {
    const std::string text = "{\n"
                             "  \"project_name\": \"P\",\n"
                             "  \"client_name\": \"C\",\n"
                             "  \"date\": \"01/05/2026\",\n"
                             "  \"currency\": \"MAD\",\n"
                             "  \"tva\": \"20\",\n"
                             "  \"marche\": {\n"
                             "    \"retenue_garantie\": 0.1,\n"
                             "    \"avance\": 250000.0\n"
                             "  },\n"
                             "  \"situations\": [\n"
                             "    {\n"
                             "      \"date\": \"31/01/2027\",\n"
                             "      \"penalites\": 0.0\n"
                             "    },\n"
                             "    {\n"
                             "      \"date\": \"28/02/2027\",\n"
                             "      \"penalites\": 1200.5\n"
                             "    }\n"
                             "  ],\n"
                             "  \"rows\": [\n"
                             "    {\n"
                             "      \"quantite\": 2,\n"
                             "      \"executes\": [\n"
                             "        1,\n"
                             "        null\n"
                             "      ]\n"
                             "    }\n"
                             "  ]\n"
                             "}";
    const Project project = parse_project(text);
    ASSERT_TRUE(project.marche);
    EXPECT_EQ(project.marche->avance, 250000.0);
    EXPECT_FALSE(project.marche->plafond_retenue);
    ASSERT_EQ(project.situations.size(), 2U);
    EXPECT_EQ(project.situations[1].penalites, 1200.5);
    EXPECT_EQ(project_json(project, "\n"), text);
}

// A cumulative typed in the window counts as the file would once the row says it.
TEST(ProgressTable, ATypedCumulativeCountsAsTheFileWould) {
    const std::string text = fixture("marche_maroc.json");
    const Project project = parse_project(text);
    ProgressTable typed(project);
    typed.set_cumulative(2, 3, 400);

    std::string changed = text;
    const std::string before = R"("executes": [50, 150, 120, 300])";
    changed.replace(changed.find(before), before.size(), R"("executes": [50, 150, 400, 300])");
    const Project edited = parse_project(changed);
    const ProgressTable read(edited);
    for (std::size_t n = 0; n <= read.statements(); ++n) {
        EXPECT_EQ(typed.works(n), read.works(n)) << "situation " << n;
        EXPECT_EQ(typed.cumulative(2, n), read.cumulative(2, n)) << "situation " << n;
    }
    // Statement 5 repeats statement 4 in the file: typing statement 4 moves both.
    typed.set_cumulative(2, 4, 320);
    EXPECT_EQ(typed.cumulative(2, 5), 320);
    EXPECT_THROW(typed.set_cumulative(6, 2, 1.5), ProgressError); // a fraction above 1
}

} // namespace
} // namespace bordereau
