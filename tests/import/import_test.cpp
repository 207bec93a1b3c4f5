/*
 * Imports a corpus of generated spreadsheets and compares the rows, counts, adjustments, notes and
 * messages that come out with literal expected values. Corpus makes sure the folder of files
 * exists before its tests run; they go either straight through import_spreadsheet or through
 * read_spreadsheet, plan_import and build_project, changing the plan between the last two as a
 * user would. Some tests also launch the command line program through a shell and check its exit
 * code and output. The plain tests need no file: they feed short texts to the helpers that
 * recognise numbers, price codes, mentions, adjustments, formulas and column mappings. Files that
 * need LibreOffice are reported and skipped when absent.
 */
#include "import/amount_formula.h"
#include "import/buyer_mention.h"
#include "import/import_error.h"
#include "import/import_plan.h"
#include "import/import_text.h"
#include "import/price_code.h"
#include "import/total_adjustment.h"
#include "model/project_file.h"
#include "shell_command.h"
#include "temp_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bordereau {
namespace {

using test::run_command;
using test::shell_quote;

// The workbooks are made by their own writers into one folder, by the ctest fixture
// import.corpus before the tests, or here when the program runs alone.
class Corpus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // This one workbook stands for the whole corpus: when it exists nothing is made again, so
        // after a change to the generating script the folder has to be emptied for the new files
        // to appear.
        if (std::filesystem::exists(file("exporter.xlsx")))
            return;
        std::filesystem::create_directories(BORDEREAU_CORPUS);
        // The script receives the target folder as its argument and the program's path through the
        // BORDEREAU_CLI environment variable, which is set for this one command only.
        const test::CommandResult made =
            run_command("BORDEREAU_CLI=" + shell_quote(BORDEREAU_CLI) + " sh " +
                        shell_quote(BORDEREAU_MAKE_CORPUS) + " " + shell_quote(BORDEREAU_CORPUS));
        ASSERT_EQ(0, made.exit_code) << made.output;
    }

    // Joins the name to the corpus folder without checking that the file exists. Callers rely on
    // that: some test for existence themselves, and the refusal cases pass a name that must fail
    // to open.
    static std::filesystem::path file(const std::string& name) {
        return std::filesystem::path(BORDEREAU_CORPUS) / name;
    }
};

// A row's members in the file's compact form, for comparison.
std::string row_json(const Project& project, std::size_t i) {
    // The comparison is made on text, so the order of the members, the spacing and the spelling of
    // numbers (45.0, not 45) all count as part of the expected result.
    return std::string(project.rows.text(i));
}

// The cases fill this by position, so the order of the four counts matters. Prices, lots and
// chapters add up to the number of rows, since a skipped line leaves none: for openpyxl.xlsx 3 + 1
// + 2 = 6 rows, with 1 line skipped besides.
struct Expected {
    const char* file;
    const char* sheet;
    std::size_t prices, lots, chapters, skipped;
    const char* project_name;
    const char* client_name;
    std::vector<std::string> rows; // every row, compact
};

// Rows shared by the CSV, TSV and libre cases, which pins that encoding, separator and container
// change nothing in the result. Inside these raw literals \n and \" are JSON escapes, two
// characters each. A line without a unit price has no prix_unit member at all, rather than a zero.
const std::string kCsvRows[] = {
    R"({"designation": "LOT 1 TERRASSEMENTS", "section": 1, "ligne_source": 3})",
    R"({"numero": "1.1", "designation": "Déblai; en masse", "unite": "m3", "quantite": 1234.5, "prix_unit": 45.0, "ligne_source": 4})",
    R"({"numero": "1.2", "designation": "Enduit \"tyrolien\"\nsur façade", "unite": "m2", "quantite": 12.0, "ligne_source": 5})",
    R"({"designation": "LOT 2 ÉLECTRICITÉ", "section": 1, "ligne_source": 7})",
    R"({"numero": "2.1", "designation": "Câble 3G2,5", "unite": "ml", "quantite": 150.0, "prix_unit": 9.5, "ligne_source": 8})",
};

// Built from the array above, which must stay defined before it: objects of one source file are
// initialised in the order of their definitions.
const std::vector<std::string> kCsv(std::begin(kCsvRows), std::end(kCsvRows));

// Here "I - " and "II - " titles are lots (section 1). In the openpyxl.xlsx case, where a "LOT 1"
// title stands above it, "II - CORPS D'ÉTAT" is section 2. The level of a title therefore depends
// on the sheet around it and not on its wording alone.
const std::vector<std::string> kXlsxwriter = {
    R"({"designation": "I - TRAVAUX PRÉPARATOIRES", "section": 1, "ligne_source": 5})",
    R"({"designation": "A.1 Installation", "section": 2, "ligne_source": 6})",
    R"({"numero": "101", "designation": "Béton armé dosé à 350 kg", "unite": "m³", "quantite": 2.5, "prix_unit": 1200.0, "ligne_source": 7})",
    R"({"numero": "102", "designation": "Transport", "unite": "km", "quantite": 6.0, "ligne_source": 8})",
    R"({"designation": "II - CHAUSSÉE", "section": 1, "ligne_source": 10})",
    R"({"numero": "201", "designation": "Grave concassée", "unite": "m³", "quantite": 1234.5, "prix_unit": 85.0, "ligne_source": 11})",
};

TEST_F(Corpus, EachWriterImportsWithItsNumbersLotsAndChapters) {
    // Several writers are expected to give identical rows, so they share one vector. The last case
    // covers two limits: its single line sits at sheet row 1000002, and since nothing in the sheet
    // names the project, the name falls back to the file name without its extension.
    const Expected cases[] = {
        {"openpyxl.xlsx",
         "BPU",
         3,
         1,
         2,
         1,
         "Construction d'une école",
         "Commune de Tiznit",
         {R"({"designation": "LOT 1 - GROS ŒUVRE", "section": 1, "ligne_source": 6})",
          R"({"designation": "1.1 Terrassements", "section": 2, "ligne_source": 7})",
          // A formula without a cached value (openpyxl writes none) is an empty cell.
          R"({"numero": "1.1.01", "designation": "Fouilles en rigole", "unite": "m3", "quantite": 12.5, "ligne_source": 8})",
          R"({"numero": "1.1.02", "designation": "Remblai", "unite": "m3", "quantite": 1234.5, "prix_unit": 150.0, "ligne_source": 9})",
          R"({"designation": "II - CORPS D'ÉTAT", "section": 2, "ligne_source": 11})",
          R"({"numero": "2.1.01", "designation": "Peinture", "unite": "m2", "quantite": 3.0, "mention": "PM", "ligne_source": 12})"}},
        {"xlsxwriter.xlsx", "Bordereau", 3, 2, 1, 3, "Réfection de la route RP 1002", "Province",
         kXlsxwriter},
        {"xlsxwriter-inline.xlsx", "Bordereau", 3, 2, 1, 3, "Réfection de la route RP 1002",
         "Province", kXlsxwriter},
        {"windows-1252.csv", "windows-1252", 3, 2, 0, 1, "Aménagement du marché couvert", "", kCsv},
        {"bom.csv", "bom", 3, 2, 0, 1, "Aménagement du marché couvert", "", kCsv},
        {"tabs.tsv", "tabs", 3, 2, 0, 1, "Aménagement du marché couvert", "", kCsv},
        {"libre.xlsx", "libre", 3, 2, 0, 1, "Aménagement du marché couvert", "", kCsv},
        {"libre.ods", "libre", 3, 2, 0, 1, "Aménagement du marché couvert", "", kCsv},
        {"ods-text.ods",
         "F",
         1,
         0,
         0,
         0,
         "ods-text",
         "",
         {R"({"designation": "Mur en  briques\ncreuses", "quantite": 7.25, "ligne_source": 1000002})"}},
    };
    for (const Expected& expected : cases) {
        SCOPED_TRACE(expected.file);
        // Only the files whose name starts with "libre" may be missing. Any other absent file goes
        // on to the import, which throws and fails the test instead of passing unnoticed.
        if (std::string(expected.file).starts_with("libre") &&
            !std::filesystem::exists(file(expected.file))) {
            std::printf("SKIP %s: LibreOffice (soffice) is not installed\n", expected.file);
            continue;
        }
        const ImportResult result = import_spreadsheet(file(expected.file));
        const ImportSummary& summary = result.summary;
        EXPECT_EQ(expected.sheet, summary.sheet_name);
        EXPECT_EQ(expected.prices, summary.price_lines);
        EXPECT_EQ(expected.lots, summary.lot_lines);
        EXPECT_EQ(expected.chapters, summary.chapter_lines);
        EXPECT_EQ(expected.skipped, summary.skipped_lines);
        EXPECT_EQ(expected.project_name, result.project.project_name);
        EXPECT_EQ(expected.client_name, result.project.client_name);
        // A fatal check, because the loop below indexes the imported rows by the expected count
        // and would run past the end of a shorter project. It leaves the whole test, so the cases
        // after a mismatch are not run.
        ASSERT_EQ(expected.rows.size(), result.project.rows.size());
        for (std::size_t i = 0; i < expected.rows.size(); ++i)
            EXPECT_EQ(expected.rows[i], row_json(result.project, i)) << "row " << i;
        EXPECT_TRUE(result.project.imposed);
        ASSERT_TRUE(result.project.source.has_value());
        EXPECT_EQ(expected.file, result.project.source->fichier);
        EXPECT_EQ(expected.sheet, result.project.source->feuille);
        // sha256sum prints the digest first and the file name after it. The first 64 characters
        // are the 256 bits in hexadecimal, the form in which the project keeps the fingerprint of
        // its source.
        const std::string sum =
            run_command("sha256sum " + shell_quote(file(expected.file).string()))
                .output.substr(0, 64);
        EXPECT_EQ(sum, result.project.source->empreinte);
    }
}

// The DPGF of make_workbooks.py as every writer gives it: the sheet after the cover sheet, the
// numbers of the unheaded column, titles whatever their quantity cell computes, the sub-lines
// as laid out, the bidder's quantity, the mentions and a duplicate number kept.
const std::vector<std::string> kDpgf = {
    R"({"designation": "1 GROS ŒUVRE", "section": 1, "ligne_source": 3})",
    R"({"designation": "1.1 Terrassements", "section": 2, "ligne_source": 4})",
    R"({"numero": "1.1.1", "designation": "Fouilles en pleine masse", "unite": "m3", "quantite_soumissionnaire": true, "ligne_source": 5})",
    R"({"designation": "marque :", "section": 2, "ligne_source": 6})",
    R"({"numero": "1.1.2", "designation": "Béton de propreté", "unite": "m3", "quantite": 12.0, "mention": "PM", "ligne_source": 7})",
    R"({"numero": "1.1.2", "designation": "Béton armé", "unite": "m3", "quantite": 3.5, "ligne_source": 8})",
    R"({"designation": "type :", "unite": "u", "quantite": 1.0, "ligne_source": 9})",
    R"({"numero": "1.2", "designation": "Installation de chantier", "unite": "ens", "quantite": 1.0, "mention": "Inclus", "ligne_source": 10})",
    R"({"numero": "A-12", "designation": "Nettoyage", "unite": "u", "quantite": 2.0, "ligne_source": 11})",
};

TEST_F(Corpus, ABuyersDpgfIsReadAsLaidOut) {
    for (const char* name : {"dpgf.xlsx", "dpgf.ods", "dpgf-libre.xlsx"}) {
        SCOPED_TRACE(name);
        if (!std::filesystem::exists(file(name))) {
            std::printf("SKIP %s: LibreOffice (soffice) is not installed\n", name);
            continue;
        }
        // The two steps are taken separately here so that the choice of sheet, kept in the plan,
        // can be checked before the project is built from it.
        const ImportPlan plan = plan_import(read_spreadsheet(file(name)));
        EXPECT_EQ("DPGF", plan.sheet.sheet_name);
        // The sheet that was chosen is itself among the candidates, in first place, while the
        // cover sheet is not listed. The order of the pairs counts in this comparison.
        EXPECT_EQ(
            (std::vector<std::pair<std::string, std::size_t>>{{"DPGF", 6}, {"Ancien DPGF", 2}}),
            plan.sheet.candidates);
        const ImportResult result = build_project(plan);
        ASSERT_EQ(kDpgf.size(), result.project.rows.size());
        for (std::size_t i = 0; i < kDpgf.size(); ++i)
            EXPECT_EQ(kDpgf[i], row_json(result.project, i)) << "row " << i;
        // The discount's amount is 2 % of the total HT alone, not of the total with the prorata.
        EXPECT_EQ((std::vector<Adjustment>{{"Prorata 1,5 %", 0.015},
                                           {"Remise", -0.02, AdjustmentBase::TotalHt}}),
                  result.project.ajustements);
        // The sheet states no object: its cover sheet's "Objet :" names the project.
        EXPECT_EQ("Rénovation du gymnase", result.project.objet);
        EXPECT_EQ("Rénovation du gymnase", result.project.project_name);
        // The quantity left to the bidder is that of 1.1.1, on row 5. The two mentions are "PM" on
        // row 7 and "Inclus" on row 10; both lines keep their quantity beside the mention.
        EXPECT_EQ(1u, result.summary.bidder_quantities);
        EXPECT_EQ(2u, result.summary.mentions);
        EXPECT_TRUE(result.summary.unread.empty());
        // The line with a price line's unit but no designation, set aside, is recorded so.
        EXPECT_EQ(std::vector<std::uint32_t>{12}, result.project.source->lignes_ignorees);
    }
    // The user sets the discount aside in the preview: it is no longer an adjustment.
    ImportPlan plan = plan_import(read_spreadsheet(file("dpgf.xlsx")));
    // A plan line holds an index into the sheet's table, not a sheet row number, so the discount
    // on sheet row 15 is found by going through the table.
    const auto discount = std::find_if(plan.lines.begin(), plan.lines.end(), [&](const auto& line) {
        return plan.sheet.table.row(line.row).number == 15;
    });
    ASSERT_EQ(SkipReason::Adjustment, discount->reason);
    // set_line_kind takes the position in plan.lines, hence the distance from the start and not
    // the row number 15.
    set_line_kind(plan, static_cast<std::size_t>(discount - plan.lines.begin()), LineKind::Skipped);
    const Project project = build_project(plan).project;
    EXPECT_EQ((std::vector<Adjustment>{{"Prorata 1,5 %", 0.015}}), project.ajustements);
    // A line set aside as an adjustment is not recorded as ignored, but one skipped by the user
    // is: the list that was {12} for the untouched plan becomes {12, 15}.
    EXPECT_EQ((std::vector<std::uint32_t>{12, 15}), project.source->lignes_ignorees);
    // A sheet named is read, hidden or not, and no other is looked at.
    const ImportedSheet chosen = read_spreadsheet(file("dpgf.xlsx"), {"Ancien DPGF", 0});
    EXPECT_EQ("Ancien DPGF", chosen.sheet_name);
    EXPECT_TRUE(chosen.candidates.empty());
    // The shell applies redirections from left to right: stderr first takes the captured output,
    // then stdout is thrown away. In the other order both would be discarded. What is searched
    // below is therefore the messages, without the project that goes to stdout when no -o is
    // given.
    const test::CommandResult run = run_command(shell_quote(BORDEREAU_CLI) + " importer " +
                                                shell_quote(file("dpgf.xlsx").string()) +
                                                " --feuille 'Ancien DPGF' 2>&1 >/dev/null");
    EXPECT_EQ(0, run.exit_code);
    EXPECT_NE(std::string::npos, run.output.find("Feuille « Ancien DPGF »")) << run.output;
    // The project never replaces the buyer's file it was read from.
    test::TempDir out;
    const std::filesystem::path buyer = out / "acheteur.xlsx";
    std::filesystem::copy_file(file("dpgf.xlsx"), buyer);
    // The extra "." spells the same file another way, so comparing the two paths as plain strings
    // would not notice that the output is the input.
    const test::CommandResult over =
        run_command(shell_quote(BORDEREAU_CLI) + " importer " + shell_quote(buyer.string()) +
                    " -o " + shell_quote((out / "." / "acheteur.xlsx").string()) + " 2>&1");
    EXPECT_EQ(1, over.exit_code);
    EXPECT_NE(std::string::npos, over.output.find("est le fichier lu")) << over.output;
    // The refusal has to come before the output is opened for writing, or the copy would already
    // have been cut short. Its size is compared with that of the file it was copied from.
    EXPECT_EQ(std::filesystem::file_size(file("dpgf.xlsx")), std::filesystem::file_size(buyer));
}

// The economist's quantities beside the bidder's: the column the amount formulas multiply is
// read, the amounts rounded to the centime make the project count to the centime, a quantity
// without a stored result is computed, and one formatted as a date is listed, never read as a
// day count.
TEST_F(Corpus, TheQuantityIsTheOneTheAmountFormulaUses) {
    // 46023 is the spreadsheet's day number for 2026-01-01: 45658 for 2025-01-01, plus 365. The
    // message quotes it so the user can see which number the date hides.
    const char* const kDated = "quantité « 2026-01-01 » : la cellule E5 est au format date (le "
                               "tableur y compte 46023) ; quantité à donner par le soumissionnaire";
    struct Case {
        const char* file;
        const char* sable; // its quantity of a function computed by LibreOffice only
        std::vector<std::string> unread;
    };
    // The two files differ on =SQRT(36). The .ods holds a stored result, 6.0, and gives no note
    // for it. The .xlsx holds none and the importer does not compute this function, so the row has
    // no quantity and a second note is listed. It is not marked as the bidder's to give either,
    // unlike the dated cell.
    const Case cases[] = {
        {"two-quantities.xlsx",
         R"({"numero": "5", "designation": "Sable", "unite": "m3", "ligne_source": 6})",
         {kDated, "quantité « =SQRT(36) », formule sans résultat enregistré que ce programme ne "
                  "sait pas calculer"}},
        {"two-quantities.ods",
         R"({"numero": "5", "designation": "Sable", "unite": "m3", "quantite": 6.0, "ligne_source": 6})",
         {kDated}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!std::filesystem::exists(file(c.file))) {
            std::printf("SKIP %s: LibreOffice (soffice) is not installed\n", c.file);
            continue;
        }
        const ImportResult result = import_spreadsheet(file(c.file));
        // Columns are counted from zero, so 4 is column E, the one named in the note below.
        EXPECT_EQ(4u, result.summary.mapping[ImportField::Quantite]);
        EXPECT_EQ("Quantité lue en colonne E « Quantité entreprise », celle des formules du "
                  "montant (parmi D, E).",
                  result.summary.quantity_note);
        EXPECT_TRUE(result.project.options.arrondi_centime);
        ASSERT_EQ(5u, result.project.rows.size());
        EXPECT_EQ(
            R"({"numero": "1", "designation": "Béton", "unite": "m3", "quantite_soumissionnaire": true, "ligne_source": 2})",
            row_json(result.project, 0));
        // =2*3, stored by LibreOffice, computed here when openpyxl stores no result.
        EXPECT_EQ(
            R"({"numero": "3", "designation": "Acier", "unite": "kg", "quantite": 6.0, "ligne_source": 4})",
            row_json(result.project, 2));
        // A date where the quantity belongs is the bidder's to give.
        EXPECT_EQ(
            R"({"numero": "4", "designation": "Joint", "unite": "ml", "quantite_soumissionnaire": true, "ligne_source": 5})",
            row_json(result.project, 3));
        EXPECT_EQ(c.sable, row_json(result.project, 4));
        // The notes are gathered in the order of the summary and compared as a whole, so a
        // missing, extra or reordered note fails.
        std::vector<std::string> unread;
        for (const ImportNote& note : result.summary.unread)
            unread.push_back(note.reason);
        EXPECT_EQ(c.unread, unread);
    }
    // Amounts that do not round leave the project counting as before.
    EXPECT_FALSE(import_spreadsheet(file("xlsxwriter.xlsx")).project.options.arrondi_centime);
}

// The minus sign before ROUND makes the rate negative, -0.02, and the rounding sets the last
// member of the adjustment. The prorata keeps the defaults for its base and its rounding.
TEST_F(Corpus, AnAdjustmentsRateComesFromItsFormula) {
    // Neither label states a rate and openpyxl stores no result: the formulas are computed. The
    // discount, =-ROUND(F4*2%,2), is rounded and counted on the total HT alone.
    EXPECT_EQ((std::vector<Adjustment>{{"Compte prorata", 0.015},
                                       {"Rabais consenti", -0.02, AdjustmentBase::TotalHt, true}}),
              import_spreadsheet(file("prorata-formulas.xlsx")).project.ajustements);
}

TEST(AmountFormula, TheLinesOwnCellsAndTheRounding) {
    // Columns are counted from zero and a reference made absolute with $ still counts: E12 and
    // $F$12 on row 12 give 4 and 5.
    EXPECT_EQ((std::vector<std::uint32_t>{4, 5}), own_row_columns("ROUND(E12*$F$12,2)", 12));
    // The OpenDocument spelling, with its "of:=" prefix and bracketed references, must give the
    // same kind of answer: D and E on row 7 are 3 and 4.
    EXPECT_EQ((std::vector<std::uint32_t>{3, 4}), own_row_columns("of:=[.D7]*[.E7]", 7));
    // Only F7 is kept, column 5. Lot1!D7 has the right row but belongs to another sheet, and the
    // range D2:D9 does not count as a cell of the line although it passes through row 7.
    EXPECT_EQ(std::vector<std::uint32_t>{5}, own_row_columns("Lot1!D7*F7+SUM(D2:D9)", 7));
    // An amount counts as rounded when ROUND to two decimals encloses the whole expression, with
    // or without a leading minus. The refused forms round to the unit, round one term of a sum, or
    // round a factor before the product, so their result may still hold fractions of a centime.
    EXPECT_TRUE(rounds_to_centime("ROUND(D5*E5,2)"));
    EXPECT_TRUE(rounds_to_centime("of:=ROUND([.D5]*[.E5];2)"));
    EXPECT_FALSE(rounds_to_centime("ROUND(D5*E5,0)"));
    EXPECT_TRUE(rounds_to_centime("-ROUND(F4*2%,2)"));
    EXPECT_FALSE(rounds_to_centime("-F4*2%+ROUND(F5,2)"));
    EXPECT_FALSE(rounds_to_centime("ROUND(D5,2)*E5"));
    EXPECT_FALSE(rounds_to_centime("D5*E5"));
}

// A round trip: the rows of the example project are compared one by one, in order, with those read
// back from the exported workbook. Values are compared here and not their text, so the spelling of
// the JSON does not matter.
TEST_F(Corpus, OurOwnWorkbookGivesBackTheProjectsRows) {
    const ImportResult result = import_spreadsheet(file("exporter.xlsx"));
    const Project original = read_project(std::string(BORDEREAU_EXAMPLES) + "/immeuble-lots.json");
    ASSERT_EQ(original.rows.size(), result.project.rows.size());
    for (std::size_t i = 0; i < original.rows.size(); ++i) {
        const JsonValue imported = result.project.rows[i];
        EXPECT_EQ(original.rows[i], imported) << "row " << i; // shown members, numero aside
    }
    EXPECT_EQ(original.project_name, result.project.project_name);
    EXPECT_EQ(original.client_name, result.project.client_name);
    EXPECT_EQ(2u, result.summary.lot_lines);
    EXPECT_EQ(3u, result.summary.chapter_lines);
}

TEST_F(Corpus, SheetsAreChosenByNameOrVisibleNumber) {
    // A number counts visible sheets from 1. The hidden "Notes" comes first in this file, yet
    // number 1 is "BPU".
    EXPECT_EQ("BPU", import_spreadsheet(file("openpyxl.xlsx"), {"", 1}).summary.sheet_name);
    // A hidden sheet is read when named.
    const std::string message = [&] {
        try {
            import_spreadsheet(file("openpyxl.xlsx"), {"Notes", 0});
        } catch (const ImportError& error) {
            return std::string(error.what());
        }
        // Reached when the import throws nothing. The empty text makes the search below fail, so a
        // missing refusal does not pass.
        return std::string();
    }();
    EXPECT_NE(std::string::npos, message.find("feuille « Notes »")) << message;
}

struct Refusal {
    const char* file;
    SheetChoice choice;
    const char* words; // a part of the message that names the fault
};

TEST_F(Corpus, RefusedFilesSayWhyAndNameTheFile) {
    // Each case is checked twice below, for the words that tell the fault and for the file's name.
    // For openpyxl.xlsx, sheet number 2 is refused although the file holds two sheets, because the
    // hidden one is not counted; the message for an unknown name lists both and marks the hidden
    // one.
    const Refusal cases[] = {
        {"old.xls", {}, "est un classeur Excel ancien (.xls) : enregistrez-le en .xlsx ou .ods"},
        {"encrypted.xlsx", {}, "est protégé par un mot de passe"},
        {"encrypted.ods", {}, "est protégé par un mot de passe"},
        {"damaged.xlsx", {}, "est endommagé : son archive (zip) ne peut pas être lue"},
        {"bomb.xlsx", {}, "C'est la marque d'une « bombe zip »."},
        {"dtd.xlsx", {}, "contient une déclaration de type de document (DTD)"},
        {"no-heading.xlsx", {}, "Premières lignes lues : « Liste des prix » ; « Béton | 12 »."},
        {"no-sheet.xlsx", {}, "ne contient aucune feuille."},
        {"unknown.pdf", {}, "n'est pas un tableur reconnu"},
        {"repeated.ods", {}, "est trop grande pour être importée"},
        {"openpyxl.xlsx",
         {"Absente", 0},
         "n'a pas de feuille « Absente ». Ses feuilles : « Notes » (masquée), « BPU »."},
        {"openpyxl.xlsx", {"", 2}, "n'a que 1 feuille(s) visible(s), pas de feuille n° 2"},
        {"absent.xlsx", {}, "Impossible d'ouvrir le fichier"},
        {"unclosed.csv",
         {},
         "a un guillemet ouvert à la ligne 3 qui n'est jamais fermé : « \"Mur en briques;m2;12 »"},
        {"no-lines.xlsx", {}, "Rien à importer : la feuille « Vide »"},
    };
    for (const Refusal& refusal : cases) {
        SCOPED_TRACE(refusal.file);
        try {
            import_spreadsheet(file(refusal.file), refusal.choice);
            // A non-fatal failure, so the remaining files are still tried. An exception other than
            // ImportError is not caught here and ends the test as failed.
            ADD_FAILURE() << "not refused";
        } catch (const ImportError& error) {
            const std::string message = error.what();
            EXPECT_NE(std::string::npos, message.find(refusal.words)) << message;
            EXPECT_NE(std::string::npos, message.find(refusal.file)) << message;
        }
    }
}

TEST_F(Corpus, HugeSheetsAreReadWithinBounds) {
    // A heading and one line, then empty rows up to the last of 1,048,576.
    const ImportResult rows = import_spreadsheet(file("million-rows.xlsx"));
    EXPECT_EQ(1u, rows.summary.price_lines);
    // A 10 MB designation is read whole.
    const ImportResult cell = import_spreadsheet(file("big-cell.xlsx"));
    ASSERT_EQ(1u, cell.project.rows.size());
    // 10 << 20 is 10,485,760 bytes. The row's text also holds its member names and punctuation, so
    // the limit is passed when the designation comes through whole.
    EXPECT_GT(cell.project.rows.text(0).size(), std::size_t{10} << 20);
}

TEST_F(Corpus, TheCommandLineWritesTheProjectAndItsSummary) {
    test::TempDir out;
    const std::string project = (out / "p.json").string();
    // Naming the amount column on the command line must leave the classification as it is: the
    // counts expected below, 3, 1, 2 and 1, are those of the same file imported without options.
    const test::CommandResult run = run_command(
        shell_quote(BORDEREAU_CLI) + " importer " + shell_quote(file("openpyxl.xlsx").string()) +
        " -o " + shell_quote(project) + " --colonnes montant=F");
    ASSERT_EQ(0, run.exit_code);
    EXPECT_NE(
        std::string::npos,
        run.output.find("Lignes de prix : 3 ; lots : 1 ; chapitres : 2 ; lignes écartées : 1."))
        << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("Mentions à la place du prix (PM, Inclus…) : 1 ligne(s)."))
        << run.output;
    EXPECT_EQ(6u, read_project(project).rows.size());
    // "prix" is not a field name, the accepted one being "prix_unit". A faulty argument ends with
    // exit code 2, while a file that cannot be imported, as in the loop below, ends with 1.
    EXPECT_EQ(2, run_command(shell_quote(BORDEREAU_CLI) + " importer " +
                             shell_quote(file("openpyxl.xlsx").string()) +
                             " --colonnes prix=Z 2>/dev/null")
                     .exit_code);
    for (const char* refused : {"old.xls", "no-lines.xlsx"})
        EXPECT_EQ(1, run_command(shell_quote(BORDEREAU_CLI) + " importer " +
                                 shell_quote(file(refused).string()) + " 2>/dev/null")
                         .exit_code)
            << refused;
    // Without -o the project is the standard output, byte for byte what a save writes.
    const test::CommandResult printed =
        run_command(shell_quote(BORDEREAU_CLI) + " importer " +
                    shell_quote(file("tabs.tsv").string()) + " 2>/dev/null");
    ASSERT_EQ(0, printed.exit_code);
    // The messages on stderr were dropped by the command, so the captured text must be the project
    // alone. It is compared with a second import of the same file, which must therefore give the
    // same bytes.
    EXPECT_EQ(project_json(import_spreadsheet(file("tabs.tsv")).project), printed.output);
}

TEST_F(Corpus, NumbersThatReadTwoWaysAreListedAsRead) {
    // Both numbers have one separator followed by exactly three digits, which could mean decimals
    // or thousands. The importer takes the decimal reading, 12.5 and not 12500, 1.234 and not
    // 1234, and lists each choice with its sheet row.
    const ImportResult result = import_spreadsheet(file("ambiguous.csv"));
    std::vector<std::string> listed;
    for (const ImportNote& note : result.summary.ambiguous)
        listed.push_back(std::to_string(note.sheet_row) + " " + note.reason);
    EXPECT_EQ((std::vector<std::string>{"2 quantité « 12.500 » lu comme 12,5",
                                        "2 prix unitaire « 1,234 » lu comme 1,234"}),
              listed);
    const std::vector<std::string> lines = summary_lines(result.summary);
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                     "Nombres à vérifier (décimales ou milliers ?) :"));
}

TEST_F(Corpus, APlanChangedByTheUserBuildsAgain) {
    ImportPlan plan = plan_import(read_spreadsheet(file("openpyxl.xlsx")));
    // The plan keeps skipped lines too: the six lines that become rows, and "Total lot 1" at index
    // 4. The indexes used below rest on this layout.
    ASSERT_EQ(7u, plan.lines.size());
    // The user makes "1.1 Terrassements" a lot and skips the paint line.
    plan.lines[1].kind = LineKind::Lot;
    plan.lines[6].kind = LineKind::Skipped;
    // Writing the kind directly leaves the reason to the caller, and the reason decides what is
    // reported. Chosen gives the words "écartée à la main" and puts row 12 among the ignored rows,
    // where the total line does not appear.
    plan.lines[6].reason = SkipReason::Chosen;
    const ImportResult changed = build_project(plan);
    EXPECT_EQ(2u, changed.summary.lot_lines);
    EXPECT_EQ(2u, changed.summary.price_lines);
    EXPECT_EQ("écartée à la main", changed.summary.skipped.back().reason);
    EXPECT_EQ(std::vector<std::uint32_t>{12}, changed.project.source->lignes_ignorees);
    // Then moves the designation to another column and asks for the kinds again.
    plan.mapping[ImportField::Designation] = 0;
    // Column A held the numbers. With the mapping edited directly, the number field has to be
    // released by hand, or the column would serve two fields; set_field_column does this itself.
    plan.mapping[ImportField::Numero].reset();
    // Changing the mapping does not reclassify anything by itself. This call works out the kinds
    // again from the new columns.
    guess_kinds(plan);
    EXPECT_EQ(LineKind::Price, plan.lines[2].kind);
    EXPECT_EQ(R"({"designation": "1.1.01", "unite": "m3", "quantite": 12.5, "ligne_source": 8})",
              row_json(build_project(plan).project, 2));
}

TEST_F(Corpus, ThePlansOwnStepsChangeALineAndAColumn) {
    ImportPlan plan = plan_import(read_spreadsheet(file("openpyxl.xlsx")));
    ASSERT_EQ(7u, plan.lines.size());
    set_line_kind(plan, 6, LineKind::Skipped); // the paint line
    // Skipping a line that is already skipped must keep its first reason: it stays Total and does
    // not become Chosen.
    set_line_kind(plan, 4, LineKind::Skipped); // "Total lot 1", skipped already
    set_line_kind(plan, 1, LineKind::Lot);
    EXPECT_EQ(SkipReason::Chosen, plan.lines[6].reason);
    EXPECT_EQ(SkipReason::Total, plan.lines[4].reason);
    const LineCounts counts = count_lines(plan);
    EXPECT_EQ(1u, counts.by_reason[static_cast<std::size_t>(SkipReason::Chosen)]);
    EXPECT_EQ(1u, counts.by_reason[static_cast<std::size_t>(SkipReason::Total)]);
    EXPECT_EQ("2 lignes de prix, 2 lots, 1 chapitre, 2 lignes ignorées", counts_text(counts));
    // The counts shown for a plan and those of the project built from it must agree, or the
    // preview would announce something other than the result.
    const ImportSummary summary = build_project(plan).summary;
    EXPECT_EQ(counts.prices, summary.price_lines);
    EXPECT_EQ(counts.lots, summary.lot_lines);
    EXPECT_EQ(counts.chapters, summary.chapter_lines);
    EXPECT_EQ(counts.skipped, summary.skipped_lines);
    // Column A, the numbers, becomes the designation: the number field loses it and the
    // lines are guessed again, the user's choices with them.
    set_field_column(plan, ImportField::Designation, 0);
    EXPECT_FALSE(plan.mapping[ImportField::Numero].has_value());
    EXPECT_EQ(LineKind::Price, plan.lines[6].kind);
    EXPECT_EQ(LineKind::Chapter, plan.lines[1].kind);
    EXPECT_EQ("3 lignes de prix, 1 lot, 2 chapitres, 1 ligne ignorée",
              counts_text(count_lines(plan)));
}

struct HeaderCase {
    const char* file;
    const char* objet;
    const char* reference;
};

TEST_F(Corpus, TheLinesAboveTheHeadingGiveTheObjectAndTheReference) {
    // Whatever the sheet does not state is an empty text. For ods-text.ods the object stays empty
    // even though the project's name is filled from the file name, so that fallback does not reach
    // the object.
    const HeaderCase cases[] = {
        {"openpyxl.xlsx", "Construction d'une école", "Appel d'offres n° 12/2026"},
        {"xlsxwriter.xlsx", "Réfection de la route RP 1002", ""},
        {"tabs.tsv", "Aménagement du marché couvert", ""},
        {"ods-text.ods", "", ""},
    };
    for (const HeaderCase& expected : cases) {
        SCOPED_TRACE(expected.file);
        const Project project = import_spreadsheet(file(expected.file)).project;
        EXPECT_EQ(expected.objet, project.objet);
        EXPECT_EQ(expected.reference, project.reference);
    }
}

struct SheetsCase {
    const char* file;
    const char* chosen; // the sheet read, by name; the first visible one when empty
    std::vector<std::pair<std::string, bool>> sheets; // name, hidden
};

TEST_F(Corpus, EverySheetOfTheFileIsListed) {
    const SheetsCase cases[] = {
        {"openpyxl.xlsx", "", {{"Notes", true}, {"BPU", false}}},
        {"xlsxwriter.xlsx", "", {{"Cachée", true}, {"Bordereau", false}}},
        // The sheets after the one read are listed too.
        {"openpyxl.ods", "Notes", {{"Notes", true}, {"BPU", false}}},
        {"tabs.tsv", "", {{"tabs", false}}},
    };
    for (const SheetsCase& expected : cases) {
        SCOPED_TRACE(expected.file);
        if (!std::filesystem::exists(file(expected.file))) {
            std::printf("SKIP %s: LibreOffice (soffice) is not installed\n", expected.file);
            continue;
        }
        std::vector<std::pair<std::string, bool>> listed;
        // The loop reads a member of a temporary result. Binding that member to the loop's hidden
        // reference keeps the whole result alive until the loop ends; going through a function
        // that returns a reference into it would not give that guarantee before C++23.
        for (const SheetEntry& sheet :
             read_spreadsheet(file(expected.file), SheetChoice{expected.chosen, 0}).sheets)
            listed.emplace_back(sheet.name, sheet.hidden);
        EXPECT_EQ(expected.sheets, listed);
    }
}

struct NumberCase {
    const char* text;
    std::optional<double> value;
};

TEST(TextNumber, FrenchAndEnglishForms) {
    // With both separators present the last one is the decimal: "1.234,50" and "1,234.50" are both
    // 1234.5. One repeated separator marks thousands only when the groups have three digits, so
    // "1,234,567" is read but "1,2,3" is not. Spaces, ordinary, no-break or narrow, follow the
    // same grouping, which refuses "12 3". A currency may follow the number, a percent sign may
    // not.
    const NumberCase cases[] = {
        {"12,5", 12.5},         {"1 234,50", 1234.5},    {"1\u00a0234,50", 1234.5},
        {"1\u202f234", 1234.0}, {"1.234,50", 1234.5},    {"1,234.50", 1234.5},
        {"1234.5", 1234.5},     {"15,00 MAD", 15.0},     {"3 €", 3.0},
        {"-2,5", -2.5},         {"1,234,567", 1234567},  {"PM", std::nullopt},
        {"12 3", std::nullopt}, {"1,2,3", std::nullopt}, {"15 %", std::nullopt},
        {"", std::nullopt},     {"1.2.3", std::nullopt}, {"Forfait", std::nullopt},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value, text_number(c.text));
    }
}

TEST(PriceCode, TheNumbersBuyersWrite) {
    // One closing point or parenthesis is allowed, as in "4." and "A)", and letters may mix with
    // digits between separators.
    for (const char* code :
         {"1", "2.1", "3.1.1.2", "1.1.01", "A-12", "I.2", "B", "4.", "A)", "2.1.a", "IV"})
        EXPECT_TRUE(is_price_code(code)) << code;
    // Near misses that would turn ordinary cells into numbers: quantities, a unit, a number
    // followed by its title, five digits in a row, a doubled dash. Of the letter runs, the Roman
    // numeral "IV" is accepted above and "ABC" is refused here.
    for (const char* text :
         {"", "Terrassements", "1 234,50", "12,5", "m3", "1.1 Fouilles", "ABC", "12345", "A--1"})
        EXPECT_FALSE(is_price_code(text)) << text;
}

TEST(PriceMention, AnyCaseAndAccents) {
    for (const char* mention : {"PM", "p.m.", "Pour mémoire", "POUR MEMOIRE", "Inclus",
                                "inclus dans 1.2", "Compris", "NÉANT", "néant", "Sans objet"})
        EXPECT_TRUE(is_price_mention(mention)) << mention;
    // A shared beginning is not enough: "PMR", "Incluses" and "Compresseur" start like accepted
    // mentions but are other words, and "Sans" lacks the rest of "Sans objet". Words after a
    // complete mention are accepted above, as in "inclus dans 1.2".
    for (const char* text :
         {"", "12,50", "Forfait", "PMR", "Incluses les fournitures?", "Sans", "Compresseur"})
        EXPECT_FALSE(is_price_mention(text)) << text;
}

struct RateCase {
    const char* label;
    bool adjustment;
    std::optional<double> rate;
};

TEST(TotalAdjustment, LabelsAndTheirRates) {
    // The two functions answer separately: "TVA 20 %" has a rate but is no adjustment, and
    // "Rabais" is an adjustment without a rate. The rate of "Remise 5 %" is positive here,
    // although a discount is negative in a built project.
    const RateCase cases[] = {
        {"Prorata 1,5 %", true, 0.015},
        {"Compte prorata (2%)", true, 0.02},
        {"Remise 5 %", true, 0.05},
        {"Rabais", true, std::nullopt},
        {"Frais de gestion 3.5 %", true, 0.035},
        {"TVA 20 %", false, 0.2},
        {"Total HT", false, std::nullopt},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.adjustment, is_adjustment_label(c.label));
        EXPECT_EQ(c.rate.has_value(), label_rate(c.label).has_value());
        // The check before this one does not stop the test, so both sides are tested again before
        // they are read.
        if (c.rate && label_rate(c.label)) {
            // Dividing a percentage by 100 may differ from the decimal literal in the last bits,
            // so the comparison allows a few units in the last place.
            EXPECT_DOUBLE_EQ(*c.rate, *label_rate(c.label));
        }
    }
    EXPECT_TRUE(is_discount_label("Rabais commercial"));
    EXPECT_FALSE(is_discount_label("Prorata"));
    EXPECT_TRUE(is_total_before_tax("Montant total hors taxes"));
    EXPECT_FALSE(is_total_before_tax("Total TTC"));
    EXPECT_TRUE(is_total_with_tax("Montant T.T.C."));
}

struct ColumnsCase {
    const char* text;
    const char* mapping; // as mapping_text writes it; nullptr when refused
};

TEST(ColumnMapping, ReadFromTheCommandLine) {
    const ColumnsCase cases[] = {
        {"numero=A,designation=B,unite=C,quantite=D,prix_unit=E",
         "numero=A, designation=B, unite=C, quantite=D, prix_unit=E"},
        {"designation = aa , montant=IV", "designation=AA, montant=IV"},
        {"designation=IW", nullptr},
        {"prix=A", nullptr},
        {"designation", nullptr},
        {"designation=B,", nullptr},
    };
    for (const ColumnsCase& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.mapping == nullptr) {
            EXPECT_THROW(parse_column_mapping(c.text), ImportError);
        } else {
            EXPECT_EQ(c.mapping, mapping_text(parse_column_mapping(c.text)));
        }
    }
}

} // namespace
} // namespace bordereau
