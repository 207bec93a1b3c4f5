#include "model/project_checks.h"
#include "model/project_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace bordereau {

// So that a failure shows the lines themselves.
void PrintTo(const Finding& finding, std::ostream* out) {
    *out << (finding.row == kNoRow ? std::string("-") : std::to_string(finding.row)) << " \""
         << finding.text << '"';
}

namespace {

const std::string kNbsp = "\u00A0";
const std::string kHint = " ; l'option « Arrondi au centime » les fait concorder.";

struct Case {
    const char* name;
    std::string file; // the project file's text
    std::vector<Finding> expected;
};

std::string with_rows(const std::string& rows, const std::string& options = "") {
    return "{\"project_name\": \"P\", " + options + "\"rows\": [" + rows + "]}";
}

// A priced row that passes every check.
std::string priced(const std::string& designation, const std::string& more = "") {
    return "{\"designation\": \"" + designation + "\", \"unite\": \"U\", \"quantite\": 2, " +
           "\"prix_unit\": 10" + more + "}";
}

std::string lot(const std::string& title) {
    return "{\"designation\": \"" + title + "\", \"section\": 1}";
}

std::string chapter(const std::string& title) {
    return "{\"designation\": \"" + title + "\", \"section\": 2}";
}

std::string long_designation(std::size_t characters) {
    std::string text;
    for (std::size_t i = 0; i < characters; ++i) {
        text += "é";
    }
    return "{\"designation\": \"" + text + "\", \"quantite\": 1, \"prix_unit\": 1}";
}

std::vector<Case> cases() {
    return {
        {"clean",
         with_rows(lot("Lot 1") + ", " + chapter("Ch") + ", " + priced("a") + ", " +
                   priced("b", ", \"numero\": \"1.2\"")),
         {}},
        {"price_absent",
         with_rows(R"({"designation": "a", "quantite": 1})"),
         {{0, "Ligne 1 : prix unitaire absent."}}},
        {"price_absent_named_by_numero",
         with_rows(priced("a") + R"(, {"numero": "A.2", "quantite": 1})"),
         {{1, "N° A.2 : prix unitaire absent."}}},
        {"price_zero",
         with_rows(R"({"quantite": 1, "prix_unit": "0.00"})"),
         {{0, "Ligne 1 : prix unitaire à zéro."}}},
        {"price_negative",
         with_rows(R"({"quantite": 1, "prix_unit": -12.5})"),
         {{0, "Ligne 1 : prix unitaire négatif (-12,50)."}}},
        {"quantity_absent", with_rows(R"({"prix_unit": 3})"), {{0, "Ligne 1 : quantité absente."}}},
        {"quantity_zero",
         with_rows(R"({"quantite": 0, "prix_unit": 3})"),
         {{0, "Ligne 1 : quantité nulle."}}},
        {"quantity_negative",
         with_rows(R"({"quantite": -2, "prix_unit": 3})"),
         {{0, "Ligne 1 : quantité négative (-2,00)."}}},
        {"neither_price_nor_quantity",
         with_rows(R"({"numero": 7})"),
         {{0, "N° 7 : prix unitaire absent."}, {0, "N° 7 : quantité absente."}}},
        {"numero_given_twice",
         with_rows(priced("a", ", \"numero\": 1") + ", " + priced("b", ", \"numero\": \"2\"") +
                   ", " + priced("c", ", \"numero\": \" 1 \"") + ", " +
                   priced("d", ", \"numero\": \"\"") + ", " + priced("e", ", \"numero\": \"\"")),
         {{2, "N° 1 : numéro déjà donné à la ligne 1."}}},
        {"empty_lot",
         with_rows(lot("Terrassement") + ", " + lot("Béton") + ", " + priced("a")),
         {{0, "Ligne 1 : le lot « Terrassement » n'a aucune ligne de prix."}}},
        {"empty_chapter_and_its_lot",
         with_rows(lot("A") + ", " + chapter("A.1") + ", " + lot("B") + ", " + priced("b")),
         {{0, "Ligne 1 : le lot « A » n'a aucune ligne de prix."},
          {1, "Ligne 2 : le chapitre « A.1 » n'a aucune ligne de prix."}}},
        {"empty_section_at_the_end",
         with_rows(chapter("C") + ", " + priced("a") + ", " +
                   R"({"numero": "9", "designation": "D", "section": 2})"),
         {{2, "N° 9 : le chapitre « D » n'a aucune ligne de prix."}}},
        {"prices_before_the_first_lot",
         with_rows(priced("a") + ", " + chapter("C") + ", " + priced("b") + ", " + lot("L") + ", " +
                   priced("c")),
         {{0, "Ligne 1 : ligne de prix avant le premier lot."},
          {2, "Ligne 3 : ligne de prix avant le premier lot."}}},
        {"prices_before_chapters_only",
         with_rows(priced("a") + ", " + chapter("C") + ", " + priced("b")),
         {}},
        {"row_that_does_not_multiply_out",
         with_rows(R"({"quantite": 10.5, "prix_unit": 79.375})"),
         {{0, "Ligne 1 : 10,50 × 79,38 font 833,49, le montant imprimé est 833,44" + kHint}}},
        {"row_multiplied_out_by_centime_rounding",
         with_rows(R"({"quantite": 10.5, "prix_unit": 79.375})", "\"arrondi_centime\": true, "),
         {}},
        {"total_ht_and_subtotal_that_do_not_add_up",
         with_rows(lot("L") + R"(, {"quantite": 1, "prix_unit": 10.005},
                                   {"quantite": 1, "prix_unit": 10.005},
                                   {"quantite": 1, "prix_unit": 10.005})"),
         {{0, "Ligne 1 : le sous-total imprimé du lot « L » (30,02) n'est pas la somme de ses "
              "montants imprimés (30,03)" +
                  kHint},
          {kNoRow,
           "Totaux : le Total HT imprimé (30,02) n'est pas la somme des montants imprimés (30,03)" +
               kHint}}},
        {"total_ttc_that_does_not_add_up",
         with_rows(R"({"quantite": 1, "prix_unit": 10.0045})"),
         {{kNoRow, "Totaux : le Total TTC imprimé (12,01) n'est pas Total HT + TVA (10,00 + 2,00 "
                   "= 12,00)" +
                       kHint}}},
        {"totals_added_up_by_centime_rounding",
         with_rows(R"({"quantite": 1, "prix_unit": 10.0045}, {"quantite": 1, "prix_unit": 10.005},
                     {"quantite": 1, "prix_unit": 10.005})",
                   "\"arrondi_centime\": true, "),
         {}},
        {"designation_that_fills_a_cell", with_rows(long_designation(32767)), {}},
    };
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class ProjectFindingsTest : public testing::TestWithParam<Case> {};

TEST_P(ProjectFindingsTest, FindsEachFaultOnItsRow) {
    const Case& c = GetParam();
    EXPECT_EQ(project_findings(parse_project(c.file)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ProjectFindingsTest, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Every example that comes with the program is ready to submit.
TEST(ProjectFindings, ExamplesAreClean) {
    for (const char* name : {"villa-r1.json", "immeuble-lots.json", "refection-route.json"}) {
        const Project project =
            read_project(std::string(BORDEREAU_SOURCE_ROOT) + "/examples/" + name);
        EXPECT_EQ(project_findings(project), std::vector<Finding>{}) << name;
    }
}

// A tender's documents go to the buyer: who offers, to whom and when must be there. A
// project of one's own, or one without a price row, prints no tender document.
TEST(HeaderFindings, BlankClientDateAndBidderOfATenderProject) {
    const std::string row = R"({"designation": "Béton", "unite": "m3", "quantite": 1})";
    const struct {
        std::string file;
        std::vector<std::string> expected;
    } cases[] = {
        {with_rows(row, R"("bordereau_impose": true, "client_name": " ", "date": "",)"),
         {"En-tête : « Client » est vide.", "En-tête : « Date » est vide.",
          "En-tête : « Soumissionnaire » est vide."}},
        {with_rows(row, R"("bordereau_impose": true, "client_name": "C", "date": "D", )"
                        R"("soumissionnaire": "Atlas",)"),
         {}},
        {with_rows(row, R"("source": {"fichier": "a.xlsx", "feuille": "F", "empreinte": ")" +
                            std::string(64, '0') + R"("}, "client_name": "C", "date": "D",)"),
         {"En-tête : « Soumissionnaire » est vide."}},
        {with_rows(row, R"("client_name": "", "date": "",)"), {}},
        {with_rows(R"({"designation": "LOT 1", "section": 1})", R"("bordereau_impose": true,)"),
         {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> found;
        for (const Finding& finding : header_findings(parse_project(c.file))) {
            EXPECT_EQ(finding.row, kNoRow);
            found.push_back(finding.text);
        }
        EXPECT_EQ(found, c.expected) << c.file;
    }
}

} // namespace
} // namespace bordereau
