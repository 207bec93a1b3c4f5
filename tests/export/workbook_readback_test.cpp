#include "export/excel_generator.h"
#include "model/totals.h"
#include "repeated_text.h"
#include "shell_command.h"
#include "temp_dir.h"
#include "test_files.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace bordereau {
namespace {

using test::repeated;

// Rows of every kind a project file can hold: texts (one beginning with "=", one with
// blanks, control characters, a NUL and an emoji, one spelling the file's own _xHHHH_
// escapes), numbers as designation and unit,
// quantities held as texts and as true, absent and null members, a member beyond the four.
constexpr const char* kFixtureRows = R"json([
  {"designation": "Terrassement général", "unite": "m3", "quantite": 120.5, "prix_unit": 85},
  {"designation": "=SUM(A1:A2)", "unite": "m²", "quantite": " 3 ", "prix_unit": "1_000.25",
   "note": "hors lot"},
  {"designation": 42, "unite": 7.5, "quantite": true, "prix_unit": 0.1},
  {"unite": null, "prix_unit": 12},
  {"designation": "Tab\tet\nligne, contrôle \u0001\u001f, NUL \u0000 et 🧱", "unite": "",
   "quantite": 1e-7, "prix_unit": -2469.75},
  {"designation": false, "unite": "U", "quantite": 0.1, "prix_unit": 0.2},
  {"designation": "Code _x0041_ et _x00e9_ écrits tels quels", "unite": "_x0020_"},
  {"designation": 123456789012345678901234567890, "unite": "ens", "quantite": 2,
   "prix_unit": 1e15}
])json";

constexpr const char* kOneRow =
    R"([{"designation": "Béton armé", "unite": "m3", "quantite": 2, "prix_unit": 1234.5}])";

constexpr const char* kTwoRows = R"([
  {"designation": "Enduit", "unite": "m2", "quantite": 10, "prix_unit": 0.1},
  {"designation": "Peinture", "unite": "m2", "quantite": 0.2, "prix_unit": 3}
])";

// A designation that no double holds stays its digits; one that is not a number is its text.
const std::string kUnusualNumbersRows = R"([{"designation": 1)" + std::string(400, '0') +
                                        R"(, "unite": NaN, "quantite": 1, "prix_unit": 1},
  {"designation": -Infinity, "unite": 3, "quantite": 1, "prix_unit": 2}])";

// Texts of the most characters a cell shows, longer in the file once escaped: spelled
// escapes, NULs and control characters, and a footer made long by its date.
const std::string kLongestRows = R"([{"designation": ")" + repeated("_x0041_", 4681) +
                                 R"(", "unite": ")" + repeated("\\u0000", 32767) +
                                 R"(", "quantite": 1, "prix_unit": 2}])";
const std::string kLongestClient = repeated("_x00e9_\x01\u00e9", 3640) + "_x0041_";
const std::string kLongDate = repeated("_x0041_", 4000);

// Texts too wide for their column, line breaks (LF, CR LF), a word wider than a whole line,
// and texts that fit, beside numbers that never wrap.
constexpr const char* kWrappedRows = R"json([
  {"designation": "Fourniture et pose de carrelage en grès cérame 60 x 60, y compris mortier colle, joints et plinthes assorties", "unite": "m2", "quantite": 12, "prix_unit": 250},
  {"designation": "Ligne un\nLigne deux\r\nLigne trois", "unite": "mètre linéaire cumulé"},
  {"designation": "Court", "unite": "U", "quantite": 1, "prix_unit": 1},
  {"designation": "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "unite": 12345},
  {"designation": 3.25, "unite": "ens"}
])json";

// Amounts whose centimes round away from what the exact total shows: 0.125 twice and
// 2 × 500.002 total 1000.254 (TTC 1,200.30 at 20 %), rounded 1000.26 (TTC 1,200.31).
constexpr const char* kCentimesRows = R"json([
  {"designation": "Joint", "unite": "ml", "quantite": 1, "prix_unit": 0.125},
  {"designation": "Dalle", "unite": "m2", "quantite": 2, "prix_unit": 500.002},
  {"designation": "Joint", "unite": "ml", "quantite": 1, "prix_unit": 0.125}
])json";

constexpr const char* kLargeRow =
    R"([{"designation": "Ouvrage", "unite": "ens", "quantite": 1, "prix_unit": 987654321987.65}])";

// Lots and chapters: a chapter before the first lot, a chapter and a lot left empty, titles
// long enough to wrap (in the band, the subtotal and the récapitulatif), a lot numbered as a
// double, rows that only look like sections, amounts whose centimes round.
const std::string kLongTitle = "3. MAÇONNERIE, ENDUITS ET CLOISONS DE DISTRIBUTION INTÉRIEURE, "
                               "Y COMPRIS LINTEAUX, CHAÎNAGES, RAIDISSEURS ET TOUTES SUJÉTIONS "
                               "DE MISE EN ŒUVRE";
const std::string kSectionRows = R"json([
  {"designation": "Installation de chantier", "section": 2},
  {"designation": "Base de vie", "unite": "forfait", "quantite": 1, "prix_unit": 12500.125},
  {"designation": "LOT 1 — GROS ŒUVRE", "section": 1},
  {"designation": "Implantation", "unite": "forfait", "quantite": 1, "prix_unit": 0.125},
  {"designation": "1. TERRASSEMENTS", "section": 2},
  {"designation": "Fouilles en rigole", "unite": "m³", "quantite": 140, "prix_unit": 95.125},
  {"designation": "Remblai compacté", "unite": "m³", "quantite": 95, "prix_unit": 70},
  {"designation": "2. CHAPITRE VIDE", "section": 2},
  {"designation": ")json" + kLongTitle +
                                 R"json(", "section": 2},
  {"designation": "Maçonnerie en agglos", "unite": "m²", "quantite": 980, "prix_unit": 165},
  {"designation": "LOT 2 — ÉLECTRICITÉ", "section": 1.0},
  {"designation": "Tableau général", "unite": "U", "quantite": 1, "prix_unit": 18500},
  {"designation": "Section et quantité", "section": 1, "quantite": 2, "prix_unit": 3},
  {"designation": "Section trois", "section": 3},
  {"designation": "LOT 3 — )json" +
                                 kLongTitle + R"json(", "section": 1}
])json";

constexpr const char* kOneLotRows = R"json([
  {"designation": "LOT UNIQUE", "section": 1},
  {"designation": "A. Murs", "section": 2},
  {"designation": "Enduit", "unite": "m2", "quantite": 10, "prix_unit": 0.1},
  {"designation": "Peinture", "unite": "m2", "quantite": 0.2, "prix_unit": 3}
])json";

const std::string kArrete = "Arrêté le présent bordereau des prix à la somme de : ";

struct ReadbackCase {
    std::string name;
    std::string project_name;
    std::string client_name;
    std::string date;
    std::string currency;
    std::string tva;
    std::string rows;
    // The label the TVA line must show, when the case is about it; the checker's own
    // rounding must agree with it.
    std::string tva_label = {};
    bool french_locale = false;
    ProjectOptions options = {};
    // The line the sheet must show under the totals when options.arrete_en_lettres.
    std::string arrete_line = {};
};

void PrintTo(const ReadbackCase& c, std::ostream* out) {
    *out << c.name;
}

const ReadbackCase kCases[] = {
    {"fixture", "Mon Projet", "Client", "01/05/2026", "MAD", "20", kFixtureRows, "TVA (20%)"},
    {"no_rows_empty_texts", "", "", "", "", "0", "[]", "TVA (0%)"},
    {"one_row_quoted_currency", "Devis Villa R+1", "Client \"A\" & <B>", "31/12/2026",
     "\"DH\" & <€>", "5.5", kOneRow, "TVA (5.5%)"},
    // The quoted currency, and one written a character at a time, holding the format's escapes.
    {"currency_spelling_escapes", "P", "C", "D", "_x0022_ MAD _x0041_", "20", kOneRow},
    {"quoted_currency_spelling_escapes", "P", "C", "D", "\"DH\"_x005F_", "20", kOneRow},
    {"rate_twelve_and_a_half", "P", "C", "D", "EUR", "12.5", kTwoRows, "TVA (12.5%)"},
    {"rate_above_half", "P", "C", "D", "EUR", "54.5", kTwoRows, "TVA (54.5%)"},
    {"negative_rate", "P", "C", "D", "EUR", "-20", kTwoRows, "TVA (-20%)"},
    {"tiny_negative_rate", "P", "C", "D", "EUR", "-0.4", kTwoRows, "TVA (-0.4%)"},
    {"rate_a_third", "P", "C", "D", "EUR", "33.33333333333333", kTwoRows, "TVA (33.33%)"},
    {"rate_decimal_tie_away_from_zero", "P", "C", "D", "EUR", "5.545", kTwoRows, "TVA (5.55%)"},
    {"rate_binary_noise", "P", "C", "D", "EUR", "5.555", kTwoRows, "TVA (5.56%)"},
    {"rate_rounding_to_zero", "P", "C", "D", "EUR", "-0.004", kTwoRows, "TVA (0%)"},
    {"rate_huge", "P", "C", "D", "EUR", "1e23", kTwoRows, "TVA (1" + std::string(23, '0') + "%)"},
    {"longest_texts", "P", kLongestClient, kLongDate, "MAD", "20", kLongestRows},
    {"unusual_numbers", "P", "C", "D", "MAD", "20", kUnusualNumbersRows},
    {"french_locale", "Mon Projet", "Client", "01/05/2026", "MAD", "20", kFixtureRows, "TVA (20%)",
     true},
    {"wrapped_texts", "P", "C", "D", "MAD", "20", kWrappedRows},
    {"centimes", "P", "C", "D", "MAD", "20", kCentimesRows, "", false, {false, true}},
    {"arrete_with_centimes",
     "P",
     "C",
     "D",
     "MAD",
     "20",
     kCentimesRows,
     "",
     false,
     {true, true},
     kArrete + "mille deux cents dirhams et trente et un centimes (1\u00A0200,31 MAD) toutes taxes "
               "comprises."},
    {"arrete_exact",
     "P",
     "C",
     "D",
     "MAD",
     "20",
     kCentimesRows,
     "",
     false,
     {true, false},
     kArrete + "mille deux cents dirhams et trente centimes (1\u00A0200,30 MAD) toutes taxes "
               "comprises."},
    {"sections_and_recap", "P", "C", "D", "MAD", "20", kSectionRows, "", false, {false, true}},
    {"one_lot_no_recap", "P", "C", "D", "MAD", "20", kOneLotRows},
    // Long enough to take two lines of the merged row.
    {"arrete_on_two_lines",
     "P",
     "C",
     "D",
     "EUR",
     "0",
     kLargeRow,
     "",
     false,
     {true, false},
     kArrete + "neuf cent quatre-vingt-sept milliards six cent cinquante-quatre millions trois "
               "cent vingt et un mille neuf cent quatre-vingt-sept euros et soixante-cinq "
               "centimes (987\u00A0654\u00A0321\u00A0987,65 EUR) toutes taxes comprises."},
};

std::string case_json(const ReadbackCase& c, const JsonValue& rows) {
    return to_json(JsonObject{
        {"project_name", c.project_name},
        {"client_name", c.client_name},
        {"date", c.date},
        {"currency", c.currency},
        {"tva_rate", tva_rate(c.tva)},
        {"rows", rows},
        {"tva_label", c.tva_label},
        {"arrondi_centime", c.options.arrondi_centime},
        {"arrete_line", c.arrete_line},
    });
}

// Switches the whole program to a French locale (decimal comma) for the test's duration.
class FrenchLocale {
public:
    FrenchLocale() : ok_(std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr) {}
    ~FrenchLocale() { std::setlocale(LC_ALL, "C"); }
    bool ok() const { return ok_; }

private:
    bool ok_;
};

class WorkbookReadback : public testing::TestWithParam<ReadbackCase> {};

TEST_P(WorkbookReadback, MatchesTheSheetPlan) {
    const ReadbackCase& c = GetParam();
    const JsonValue rows = parse_json(c.rows);
    test::TempDir folder;
    test::TempDir case_folder;
    const auto book = folder / "bordereau.xlsx";
    const auto case_file = case_folder / "case.json";
    test::write_file(book, "ancien contenu");

    {
        std::optional<FrenchLocale> french;
        if (c.french_locale) {
            french.emplace();
            // CI installs the locale (scripts/install-deps): there, its absence is a fault.
            if (!french->ok() && std::getenv("CI") != nullptr) {
                FAIL() << "the fr_FR.UTF-8 locale is missing although scripts/install-deps ran";
            }
            if (!french->ok()) {
                GTEST_SKIP() << "the fr_FR.UTF-8 locale is not installed (scripts/install-deps)";
            }
            ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        }
        generate_bordereau(book, Project{c.project_name,
                                         c.client_name,
                                         c.date,
                                         c.currency,
                                         c.tva,
                                         {},
                                         {},
                                         {},
                                         {},
                                         {},
                                         c.options,
                                         RowList(rows.as_array())});
        if (c.french_locale) {
            EXPECT_STREQ(std::localeconv()->decimal_point, ",") << "the program's locale changed";
        }
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"bordereau.xlsx"});

    test::write_file(case_file, case_json(c, rows));
    const test::CommandResult check = test::run_command(
        std::string(BORDEREAU_PYTHON) + " " + test::shell_quote(BORDEREAU_CHECKER) + " " +
        test::shell_quote(case_file.string()) + " " + test::shell_quote(book.string()) + " 2>&1");
    EXPECT_EQ(check.exit_code, 0) << check.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkbookReadback, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReadbackCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace bordereau
