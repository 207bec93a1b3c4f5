/*
 * Puts a PriceLibrary through its whole round: projects are learned into a library in a temporary
 * folder, then searched, proposed for rows without a price, exported and imported, first through
 * the class and then through the command line. Learning goes by source key: what a key taught
 * before is replaced as a whole when it is learned again, so tests that want several prices for
 * one article use several keys. Proposals refer to rows by index, and apply_proposals must be
 * given the same rows they were made for. The doubt on a proposal decides whether the command line
 * takes it.
 */
#include "library/learned_project.h"
#include "library/library_error.h"
#include "library/price_library.h"
#include "library/proposal_doubt.h"
#include "library_test_support.h"
#include "model/totals.h"

#include "model/price_row.h"
#include "model/project_file.h"
#include "shell_command.h"
#include "temp_dir.h"
#include "test_files.h"
#include "json/json_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bordereau::library {
namespace {

using test::designations;
using test::library_project;

// The examples are read where they lie in the source tree, so the build has to define
// BORDEREAU_SOURCE_ROOT as a string.
const std::filesystem::path kExamples = std::filesystem::path(BORDEREAU_SOURCE_ROOT) / "examples";

// Googletest builds a new fixture for each test, so every test here starts from an empty library
// and counts such as 4 or 1 need no allowance for earlier tests.
class PriceLibraryTest : public ::testing::Test {
protected:
    // The order of these three members matters: each is built from the one before it, and they are
    // destroyed in reverse, so the library is gone before its folder is.
    test::TempDir folder_;
    test::LibraryPlace place_{folder_.path()};
    PriceLibrary library_{place_.location()};

    // Teaches four articles under the key "projet:A". Two hold "béton" and two hold "fondations",
    // but one alone holds both, which lets the searches tell "both words" from "either word". The
    // units differ as well, for the filter by unit.
    void learn_chantier() {
        library_.learn(library_project("Chantier A", "10/01/2026",
                                       {{"Béton armé pour fondations superficielles", "m³", 2400},
                                        {"Maçonnerie en briques creuses de 20 cm", "m²", 165},
                                        {"Béton de propreté", "m³", 850},
                                        {"Fondations spéciales : pieux forés", "ml", 1200}}),
                       {"projet:A", "", false});
    }
};

// The source key, not the title or the date, identifies what is replaced: the third project is
// dated a month later and still takes the place of the first, because its key is again "projet:A".
TEST_F(PriceLibraryTest, LearningTheSameProjectAgainReplacesItsPrices) {
    learn_chantier();
    learn_chantier();
    EXPECT_EQ(library_.observation_count(), 4u);
    // One of the two rows has a price of 0 and teaches nothing. The other is written with other
    // case, spaces, full stop and unit than before.
    const LearnReport again = library_.learn(
        library_project("Chantier A", "10/02/2026",
                        {{"  BÉTON ARMÉ pour fondations superficielles. ", "M3", 2500},
                         {"Béton de propreté", "m³", 0}}),
        {"projet:A", "", false});
    EXPECT_EQ(again.learned, 1u);
    // `replaced` counts the observations removed, here the four of the former learning, and not
    // the rows that found a successor: 4 go and 1 comes, which leaves 1.
    EXPECT_EQ(again.replaced, 4u);
    EXPECT_EQ(library_.observation_count(), 1u);
    // An article whose last observation is gone is no longer counted or found, hence one article
    // instead of four and no masonry.
    EXPECT_EQ(library_.article_count(), 1u);
    EXPECT_TRUE(library_.search("maconnerie").empty());
}

TEST_F(PriceLibraryTest, SectionsAndRowsWithoutAPriceTeachNothing) {
    // One row with a price, then three that must be passed over: a section, a price of 0 and a
    // negative price. A count above 1 would mean that one of them was taken for an observation.
    Project project = library_project("Lots", "01/01/2026", {{"Enduit", "m²", 55}});
    project.rows.push_back(make_section("LOT 1 — GROS ŒUVRE", RowKind::Lot));
    project.rows.push_back(make_row("Peinture", "m²", 3, 0.0));
    project.rows.push_back(make_row("Remise", "U", 1, -10.0));
    EXPECT_EQ(library_.learn(project, {"projet:lots", "", false}).learned, 1u);
}

// One search and the designations it must give. An empty `unit` means no filter by unit.
struct SearchCase {
    const char* text;
    const char* unit;
    std::vector<std::string> found;
};

TEST_F(PriceLibraryTest, SearchIgnoresAccentsAndCaseAndFiltersByUnit) {
    learn_chantier();
    // Words are matched whole unless they end in a star: "fondation" finds nothing, while
    // "fondation*" reaches "fondations". All the words must be held, so "beton fondation*" leaves
    // out "Béton de propreté". The unit is compared in a folded form too, "m3" finding "m³", and
    // "beton" with "ml" is empty because the one article in "ml" is about piles.
    const SearchCase cases[] = {
        {"beton fondation*", "", {"Béton armé pour fondations superficielles"}},
        {"maconnerie", "", {"Maçonnerie en briques creuses de 20 cm"}},
        {"BÉTON", "m3", {"Béton de propreté", "Béton armé pour fondations superficielles"}},
        {"fondations", "ml", {"Fondations spéciales : pieux forés"}},
        {"beton", "ml", {}},
        {"fondation", "", {}},
    };
    for (const SearchCase& c : cases) {
        std::vector<std::string> found = designations(library_.search(c.text, c.unit));
        std::vector<std::string> expected = c.found;
        // Both lists are sorted first, so these cases check which articles are found and leave
        // their ranking free.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << c.text << " / " << c.unit;
    }
}

TEST_F(PriceLibraryTest, SearchGivesLastPriceMedianAndCountInTheLastCurrency) {
    // The dates come in two notations and out of order. In order of time the prices are 90, 100,
    // 160 and 300, so the last price is 300 although 90 is learned after it: the project's date
    // counts, not the order of learning.
    const std::pair<const char*, double> seen[] = {
        {"01/01/2025", 100}, {"01/06/2025", 300}, {"2025-03-01", 160}, {"01/09/2024", 90}};
    // The date is part of the key, which keeps the four projects side by side. With one shared key
    // each would replace the one before and the count would be 1.
    for (const auto& [date, price] : seen)
        library_.learn(library_project(std::string("P ") + date, date, {{"Enduit", "m²", price}}),
                       {std::string("projet:") + date, "", false});
    // The oldest price is in another currency. It must stay out of the figures: counted in, it
    // would make 5 prices with a median of 100 instead of 4 with a median of 130.
    Project euros = library_project("En euros", "01/01/2020", {{"Enduit", "m²", 9}});
    euros.currency = "EUR";
    library_.learn(euros, {"projet:euros", "", false});
    const std::vector<SearchHit> hits = library_.search("enduit");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].last_price, 300.0);
    EXPECT_EQ(hits[0].last_date, "01/06/2025");
    EXPECT_EQ(hits[0].currency, "MAD");
    EXPECT_EQ(hits[0].count, 4u);
    // With an even number of prices the median is the mean of the two in the middle: of 90, 100,
    // 160 and 300 these are 100 and 160, which gives 130.
    EXPECT_EQ(hits[0].median, (100.0 + 160.0) / 2);
}

TEST_F(PriceLibraryTest, TextThatLooksLikeQuerySyntaxIsOnlyText) {
    learn_chantier();
    // Quotes, brackets, stars, column names and operators of full-text queries, several of them
    // unbalanced. Passed on as they are, some would be syntax errors, so the search must reduce
    // them to plain words or to nothing.
    const char* hostile[] = {"\"",        "béton\"",    "*",         "NEAR(beton fondations)",
                             "-beton",    "cle:beton",  "(beton",    "beton OR",
                             "AND",       "^beton",     "beton + -", "fondations* :*",
                             "béton)) *", "\"\"\"\"\"", "{cle}: x",  "NOT beton"};
    for (const char* text : hostile)
        EXPECT_NO_THROW(library_.search(text)) << text;
    // Here "NEAR" is a word like the others, and no article holds it. Read as an operator it would
    // have found the footing article, in which both other words stand close together.
    EXPECT_EQ(designations(library_.search("NEAR(beton fondations)")), std::vector<std::string>{});
    // Brackets and quotes fall away and leave two words, both required, which one article holds.
    EXPECT_EQ(designations(library_.search("(béton) \"fondations\"")),
              std::vector<std::string>{"Béton armé pour fondations superficielles"});
}

// Rows that share no word with the articles under test, so that those articles' words count as
// rare ones.
std::vector<test::PricedRow> unrelated_rows() {
    // Forty rows are many beside the few articles each test adds. A word of those articles is then
    // held by a small share of the library.
    std::vector<test::PricedRow> rows;
    rows.reserve(40);
    for (int i = 0; i < 40; ++i)
        rows.push_back({"Fourniture diverse numéro " + std::to_string(i), "m²", 10});
    return rows;
}

// One row to price and the articles competing for it, each case in a library of its own so that
// the cases cannot feed each other.
struct ProposalCase {
    const char* name;
    // Learned in this order, at 100 each: the best first, so that a tie would go to another.
    std::vector<const char*> articles;
    const char* row;
    const char* matched;
};

// The article proposed is the one sharing the largest part of both designations' words: a
// shorter article before a longer one holding the same words.
TEST(PriceLibraryProposals, BestArticleSharesTheLargestPartOfTheWords) {
    // The score is twice the shared words over the words of both sides. In "shorter", three shared
    // words out of 4 + 3 give 6/7, and the same three weigh less against the longer text. In
    // "word_held_twice", the repeated "grillage" must count once: 2 × 2 / (2 + 3) = 0.8 beats 2 ×
    // 2 / (2 + 4) = 0.67, whereas counting it twice would make a tie.
    const ProposalCase cases[] = {
        {"shorter",
         {"Peinture acrylique mate", "Peinture acrylique mate sur plafond en plâtre lisse"},
         "Peinture acrylique mate intérieure",
         "Peinture acrylique mate"},
        {"word_held_twice",
         {"Grillage galvanisé grillage simple", "Grillage galvanisé maille simple"},
         "Grillage galvanisé",
         "Grillage galvanisé grillage simple"},
    };
    for (const ProposalCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        test::LibraryPlace place(folder.path());
        PriceLibrary library(place.location());
        std::vector<test::PricedRow> rows = unrelated_rows();
        for (const char* article : c.articles)
            rows.push_back({article, "m²", 100});
        library.learn(library_project("Chantier", "01/01/2026", rows), {"projet:c", "", false});
        RowList wanting;
        wanting.push_back(make_row(c.row, "m²", 1, 0.0));
        // The second argument lists the indexes of the rows to price, here the single row 0.
        const std::vector<Proposal> proposals = library.propose(wanting, {0});
        ASSERT_EQ(proposals.size(), 1u);
        EXPECT_EQ(proposals[0].matched, c.matched);
    }
}

// However many articles rank equal, the one priced most recently is proposed.
TEST(PriceLibraryProposals, AmongManyEqualArticlesTheLastPricedIsProposed) {
    test::TempDir folder;
    test::LibraryPlace place(folder.path());
    PriceLibrary library(place.location());
    std::vector<test::PricedRow> rows;
    // Twelve articles differ by their number alone, so each shares the same three words with the
    // row, which names no number, and their scores are equal.
    for (int room = 1; room <= 12; ++room)
        rows.push_back({"Peinture acrylique salle " + std::to_string(room), "m²", 100});
    for (const test::PricedRow& row : unrelated_rows())
        rows.push_back(row);
    library.learn(library_project("Ancien", "01/01/2025", rows), {"projet:ancien", "", false});
    // Another key keeps the old project in place: room 12 now has two prices, 100 and 99, and its
    // later date is what sets it apart from the eleven others.
    library.learn(
        library_project("Récent", "01/06/2026", {{"Peinture acrylique salle 12", "m²", 99}}),
        {"projet:recent", "", false});
    RowList wanting;
    wanting.push_back(make_row("Peinture acrylique salle", "m²", 1, 0.0));
    const std::vector<Proposal> proposals = library.propose(wanting, {0});
    // One row can bring two proposals, the best first and then an alternative marked as such. Code
    // that counts rows has to leave the alternatives out, as the test on the examples does.
    ASSERT_EQ(proposals.size(), 2u);
    EXPECT_EQ(proposals[0].matched, "Peinture acrylique salle 12");
    EXPECT_EQ(proposals[0].price, 99.0);
    // The others score as well at another price: one is shown beside it, neither taken.
    EXPECT_TRUE(proposals[1].alternative);
    EXPECT_EQ(proposals[1].price, 100.0);
    EXPECT_EQ(proposals[0].doubt, Doubt::Close);
    EXPECT_EQ(proposals[1].doubt, Doubt::Close);
}

// The trial's fault: the row's rarest words, "élévation" and "poteaux", are held together only
// by an article of other work, which a search for the rarest words first finds alone; every
// article sharing a word is scored, and the best by the score shown is proposed.
TEST(PriceLibraryProposals, TheBestScoringArticleEvenWhenTheRarestWordsPointElsewhere) {
    test::TempDir folder;
    test::LibraryPlace place(folder.path());
    PriceLibrary library(place.location());
    std::vector<test::PricedRow> rows = unrelated_rows();
    // Five articles share "béton" and "armé" with the row, which makes those two words common and
    // leaves "poteaux" and "élévation" as the rarer ones.
    for (const char* work : {"dalles", "voiles", "longrines", "radier", "escaliers"})
        rows.push_back({std::string("Béton armé pour ") + work, "m³", 2000});
    rows.push_back({"Béton armé pour poteaux, coffrage soigné", "m³", 2950});
    // This is the decoy: it shares the two rare words and scores 2 × 2 / (4 + 3) = 0.57, below the
    // 0.67 of the article expected.
    rows.push_back({"Élévation de poteaux métalliques", "m³", 2250});
    rows.push_back({"Poteaux bois", "m³", 500});
    rows.push_back({"Poteaux béton préfabriqués", "U", 800});
    library.learn(library_project("Chantier", "01/01/2026", rows), {"projet:c", "", false});

    RowList wanting;
    wanting.push_back(make_row("Béton armé pour poteaux en élévation", "M3", 1, 0.0));
    const std::vector<Proposal> proposals = library.propose(wanting, {0});
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0].matched, "Béton armé pour poteaux, coffrage soigné");
    EXPECT_EQ(proposals[0].price, 2950.0);
    // The row counts four words (béton, armé, poteaux, élévation) and the article five (béton,
    // armé, poteaux, coffrage, soigné), three of them shared: 6 / 9 = 0.67. "Pour" and "en" do not
    // enter these figures.
    EXPECT_DOUBLE_EQ(proposals[0].score, 2.0 * 3 / (4 + 5));
    // Each side keeps its own spelling of the unit, though "M3" and "m³" were matched as the same.
    // The row was given no number here, so it goes by its position, counted from 1.
    EXPECT_EQ(proposals[0].line_unite, "M3");
    EXPECT_EQ(proposals[0].unite, "m³");
    EXPECT_EQ(proposals[0].numero, "1");
    EXPECT_EQ(proposals[0].doubt, Doubt::LowScore);
}

// The review reads first the rows whose best article does not have their very text.
TEST(PriceLibraryProposals, RowsBelowAFullScoreComeFirst) {
    test::TempDir folder;
    test::LibraryPlace place(folder.path());
    PriceLibrary library(place.location());
    std::vector<test::PricedRow> rows = unrelated_rows();
    rows.push_back({"Enduit de façade au mortier", "m²", 80});
    rows.push_back({"Peinture vinylique sur murs", "m²", 25});
    library.learn(library_project("Chantier", "01/01/2026", rows), {"projet:c", "", false});
    RowList wanting;
    wanting.push_back(make_row("Enduit de façade au mortier", "m²", 1, 0.0));
    // This row has one word more than its article, which puts it below a full score, and a number
    // of its own that must be shown instead of its position, 2.
    JsonValue numbered = make_row("Peinture vinylique sur murs intérieurs", "M2", 1, 0.0);
    set_member(numbered, kNumero, JsonValue(std::string("2.05")));
    wanting.push_back(numbered);
    const std::vector<Proposal> proposals = library.propose(wanting, {0, 1});
    ASSERT_EQ(proposals.size(), 2u);
    // Row 1 comes before row 0 although it was asked for second. Its doubt is None all the same: a
    // score below 1 moves a row forward in the list without making it doubtful.
    EXPECT_EQ(proposals[0].row, 1u);
    EXPECT_EQ(proposals[0].numero, "2.05");
    EXPECT_EQ(proposals[0].doubt, Doubt::None);
    EXPECT_EQ(proposals[1].row, 0u);
    EXPECT_EQ(proposals[1].score, 1.0);
}

// The score is given by hand and not computed from the two texts, so that each case isolates one
// reason for doubt.
struct DoubtCase {
    const char* line;
    const char* article;
    double score;
    Doubt doubt;
};

// The trial's wrong proposals and their near relations that are right.
TEST(ProposalDoubt, NumbersDimensionsAndContrariesAreNotTakenUnasked) {
    // Numbers are compared by value and in full: "2,40" equals "2.4", "4 x 16" equals "4X16", but
    // a number on one side alone, as in "sur 2 faces", is a difference. Opposed words raise a
    // doubt when each side holds the contrary of the other, so "creux et pleins" beside "creux"
    // passes. A score of 0.5 is too low, while 0.8 is enough.
    const DoubtCase cases[] = {
        {"Mur de clôture, hauteur 2,40 m", "Mur de clôture, hauteur 2,00 m", 0.9, Doubt::Numbers},
        {"Câble U1000 R2V 4x16 mm²", "Câble U1000 R2V 4x10 mm²", 0.9, Doubt::Numbers},
        {"Câble 4 x 16", "Câble 4x10", 0.9, Doubt::Numbers},
        {"Carrelage 60×60", "Carrelage 30×60", 0.9, Doubt::Numbers},
        {"Enduit ép. 15 cm", "Enduit ép. 15 cm sur 2 faces", 0.9, Doubt::Numbers},
        {"Maçonnerie en agglos pleins de 20", "Maçonnerie en agglos creux de 20", 0.9,
         Doubt::Opposed},
        {"Enduit intérieur au mortier", "Enduit extérieur au mortier", 0.9, Doubt::Opposed},
        {"Béton armé pour poteaux en élévation", "Béton armé pour semelles", 0.5, Doubt::LowScore},
        {"Mur de clôture, hauteur 2,40 m", "Mur de clôture hauteur 2.4 m", 0.9, Doubt::None},
        {"Câble 4 x 16 mm²", "Câble 4X16", 0.9, Doubt::None},
        {"Carrelage 60×60, pose collée", "Carrelage grès 60x60", 0.8, Doubt::None},
        {"Câble U1000 R2V", "Câble U1000 R2V sous fourreau", 0.8, Doubt::None},
        {"Béton dosé à 350 kg/m3", "Béton dosé à 350 kg/m³", 0.9, Doubt::None},
        {"Agglos creux et pleins", "Agglos creux", 0.8, Doubt::None},
    };
    for (const DoubtCase& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " / " + c.article);
        EXPECT_EQ(designation_doubt(c.line, c.article, c.score), c.doubt);
    }
}

TEST(PriceLibraryExamples, ProposesForAHeldOutProjectWhatTheOthersPriced) {
    test::TempDir folder;
    test::LibraryPlace place(folder.path());
    PriceLibrary library(place.location());
    // The villa is left out of the learning, since its own prices would otherwise come back as
    // perfect matches.
    for (const char* name :
         {"refection-route.json", "immeuble-lots.json", "grand-chantier-2000-lignes.json"}) {
        const LearnedProject learned = read_learned_project(kExamples / name);
        library.learn(learned.project, learned.source);
    }
    Project villa = read_project(kExamples / "villa-r1.json");
    // Setting each price to 0 is what makes unpriced_rows pick the row. A row is held as JSON
    // text, so it has to be parsed, changed and put back with replace; changing the parsed value
    // alone would leave the project as it was.
    for (std::size_t i = 0; i < villa.rows.size(); ++i) {
        JsonValue row = parse_json(villa.rows.text(i));
        set_member(row, kPrixUnit, JsonValue(0.0));
        villa.rows.replace(i, row);
    }
    const std::vector<Proposal> proposals = library.propose(villa.rows, unpriced_rows(villa.rows));

    // Read by hand in immeuble-lots.json, the one other project priced in the same words.
    struct Expected {
        std::size_t row;
        const char* matched;
        double price;
    };
    const Expected expected[] = {
        {2, "Béton de propreté dosé à 150 kg/m³", 850.0},
        {3, "Béton armé pour semelles isolées et filantes", 2400.0},
        {4, "Béton armé pour poteaux et poutres", 2950.0},
        {5, "Plancher en corps creux 16+4", 310.0},
        {7, "Enduit extérieur au mortier de ciment", 78.0},
    };
    for (const Expected& e : expected) {
        // Takes the first proposal for the row, since an alternative for the same row may follow
        // the best one.
        const auto found = std::find_if(proposals.begin(), proposals.end(),
                                        [&](const Proposal& p) { return p.row == e.row; });
        ASSERT_NE(found, proposals.end()) << "ligne " << e.row + 1;
        EXPECT_EQ(found->matched, e.matched);
        EXPECT_EQ(found->price, e.price);
        EXPECT_EQ(found->unite, table_text(villa.rows[e.row], kUnite));
        EXPECT_GE(found->score, 0.5);
    }
    // Nothing else priced an armoured door, a site installation or a wiring job.
    for (const std::size_t none : {0u, 13u, 17u})
        EXPECT_TRUE(std::none_of(proposals.begin(), proposals.end(),
                                 [&](const Proposal& p) { return p.row == none; }))
            << "ligne " << none + 1;

    apply_proposals(villa.rows, proposals);
    // Each row proposed for has one entry that is not an alternative, so counting those counts
    // rows. The sum below relies on every villa row having been unpriced before, and takes
    // proposals as applied whatever their doubt.
    const auto rows_proposed = static_cast<std::size_t>(std::count_if(
        proposals.begin(), proposals.end(), [](const Proposal& p) { return !p.alternative; }));
    EXPECT_EQ(unpriced_rows(villa.rows).size(), villa.rows.size() - rows_proposed);
}

TEST_F(PriceLibraryTest, ExportedLinesImportIntoAnotherLibraryOnce) {
    learn_chantier();
    library_.learn(library_project("Route", "03/03/2026", {{"Fraisage de chaussée", "m²", 18.5}}),
                   {"fichier:/route.json", "/route.json", true});
    std::string lines;
    library_.export_lines([&lines](std::string_view piece) { lines += piece; });
    // Four prices of the first project and one of the second, one line each, the last line ended
    // by a newline as well.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 5);

    // Both libraries share the temporary folder, and the second name keeps them apart.
    test::LibraryPlace other_place(folder_.path(), "autre");

    PriceLibrary other(other_place.location());
    const ImportReport first = other.import_lines(lines);
    EXPECT_EQ(first.added, 5u);
    // Importing the same lines again must recognise the five observations instead of doubling
    // them, which would shift counts and medians.
    const ImportReport second = other.import_lines(lines);
    EXPECT_EQ(second.added, 0u);
    EXPECT_EQ(second.already_known, 5u);
    std::string again;
    other.export_lines([&again](std::string_view piece) { again += piece; });
    // Comparing the whole text shows that no member is lost on the way and that the order of
    // export does not depend on which library holds the prices.
    EXPECT_EQ(again, lines);
    // The third member of the source given to learn comes back as `imposed`, and has to survive
    // the export and the import.
    EXPECT_TRUE(other.search("fraisage")[0].imposed);
}

struct BadLine {
    const char* line;
    const char* message;
};

TEST_F(PriceLibraryTest, ABadLineImportsNothingAndIsNamed) {
    learn_chantier();
    std::string lines;
    library_.export_lines([&lines](std::string_view piece) { lines += piece; });
    const std::string first_line = lines.substr(0, lines.find('\n') + 1);
    // Spoils one member of a valid line so that the rest cannot be the cause of the refusal.
    // `from` must occur in the line: otherwise find gives npos and std::string::replace throws
    // std::out_of_range.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string line = first_line;
        line.replace(line.find(from), from.size(), to);
        return line;
    };
    const std::pair<std::string, const char*> cases[] = {
        {"{\"designation\": ", "Ligne 2 : JSON invalide"},
        {"[]\n", "Ligne 2 : ce n'est pas un objet JSON."},
        {replaced("\"unite\"", "\"unit\""), "Ligne 2 : le membre « unite » manque."},
        {replaced("2400.0", "-1.0"), "Ligne 2 : « prix_unit » n'est pas un prix supérieur à 0."},
        {replaced("false", "0"), "Ligne 2 : « bordereau_impose » ne vaut ni true ni false."},
        {replaced("\"ligne\": 1", "\"ligne\": 1.5"), "Ligne 2 : « ligne » n'est pas un numéro"},
    };
    test::LibraryPlace other_place(folder_.path(), "autre");
    PriceLibrary other(other_place.location());
    for (const auto& [bad, message] : cases) {
        try {
            other.import_lines(first_line + bad + "\n");
            ADD_FAILURE() << bad;
        } catch (const LibraryError& error) {
            // rfind from position 0 tests that the text begins with the message, and leaves room
            // for details after it, such as those of the JSON reader.
            EXPECT_EQ(std::string(error.what()).rfind(message, 0), 0u) << error.what();
        }
    }
    // Checked once after the six attempts: even the valid first line of each has been given up.
    EXPECT_EQ(other.observation_count(), 0u);
}

TEST(LibraryCommand, ProposerChangesOnlyThePricesItProposes) {
    test::TempDir folder;
    const std::string cli = test::shell_quote(BORDEREAU_CLI);
    const test::LibraryPlace place(folder.path(), "b");
    // The option stands before the action in some calls and after it in others, and the command
    // has to accept both.
    const std::string library = " --bibliotheque " + test::shell_quote(place.shown());
    const std::string lots = test::shell_quote((kExamples / "immeuble-lots.json").string());
    ASSERT_EQ(test::run_command(cli + " bibliotheque" + library + " ajouter " + lots).exit_code, 0);

    std::string villa = test::read_file(kExamples / "villa-r1.json");
    const std::string priced = "\"prix_unit\": 850.0";
    const std::size_t at = villa.find(priced);
    ASSERT_NE(at, std::string::npos);
    // The price is changed in the text itself, not through read_project and save_project, so that
    // the formatting of the file stays as it was and the output can be compared byte for byte.
    villa.replace(at, priced.size(), "\"prix_unit\": 0");
    test::write_file(folder / "villa.json", villa);
    const test::CommandResult result = test::run_command(
        cli + " bibliotheque proposer " + test::shell_quote((folder / "villa.json").string()) +
        library + " -o " + test::shell_quote((folder / "sortie.json").string()));
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_NE(result.output.find("Béton de propreté dosé à 150 kg/m³"), std::string::npos);
    std::string expected = villa;
    // The expected file is the input with this one price put back, written "850.0" and not "850".
    expected.replace(at, std::string("\"prix_unit\": 0").size(), priced);
    EXPECT_EQ(test::read_file(folder / "sortie.json"), expected);

    // Exit code 2 is for a command that is badly put, here a search without words; 1 is for one
    // that fails at work, here on a file that is not a database.
    EXPECT_EQ(test::run_command(cli + " bibliotheque" + library + " chercher").exit_code, 2);
    test::write_file(folder / "texte.sqlite", "pas une base\n");
    EXPECT_EQ(test::run_command(cli + " bibliotheque --bibliotheque " +
                                test::shell_quote((folder / "texte.sqlite").string()) +
                                " chercher beton 2>/dev/null")
                  .exit_code,
              1);
}

// The command line lists the proposals in the review's order, with the buyer's numbers, and
// takes only those the review checks at first.
TEST(LibraryCommand, ProposerListsAsTheReviewAndTakesOnlyTheSureOnes) {
    test::TempDir folder;
    const std::string cli = test::shell_quote(BORDEREAU_CLI);
    const test::LibraryPlace place(folder.path(), "b");
    const std::string library = " --bibliotheque " + test::shell_quote(place.shown());
    save_project(folder / "appris.json",
                 library_project("Appris", "01/01/2026",
                                 {{"Mur de clôture, hauteur 2,00 m", "ml", 450},
                                  {"Peinture vinylique sur murs", "m²", 25}}));
    ASSERT_EQ(test::run_command(cli + " bibliotheque" + library + " ajouter " +
                                test::shell_quote((folder / "appris.json").string()))
                  .exit_code,
              0);
    Project wanting = library_project("Nouveau", "01/02/2026", {});
    wanting.rows.push_back(make_row("Peinture vinylique sur murs", "M2", 10, 0.0));
    // This wall differs from the one learned by its height. It scores 83 %, as five words shared
    // out of six on each side give 10 / 12, and the numbers still hold it back.
    JsonValue wall = make_row("Mur de clôture, hauteur 2,40 m", "ML", 12, 0.0);
    set_member(wall, kNumero, JsonValue(std::string("3.1")));
    wanting.rows.push_back(wall);
    save_project(folder / "nouveau.json", wanting);

    const test::CommandResult result = test::run_command(
        cli + " bibliotheque proposer " + test::shell_quote((folder / "nouveau.json").string()) +
        library + " -o " + test::shell_quote((folder / "sortie.json").string()));
    EXPECT_EQ(result.exit_code, 0);
    // The whole output is compared, so wording, order and number format count. Row 1 is listed
    // first for its lower score, under its own number 3.1, and the other row goes by its position.
    EXPECT_EQ(result.output,
              "N° 3.1 [ML] : « Mur de clôture, hauteur 2,40 m » ← « Mur de clôture, hauteur 2,00 m "
              "» [ml] 450,00 MAD (Appris, 01/01/2026) ; ressemblance 83 % ; non repris : nombres "
              "ou dimensions différents\n"
              "N° 1 [M2] : « Peinture vinylique sur murs » ← « Peinture vinylique sur murs » [m²] "
              "25,00 MAD (Appris, 01/01/2026) ; ressemblance 100 % ; repris\n"
              "1 prix repris, 1 propositions à examiner, pour 2 lignes sans prix.\n");
    const Project written = read_project(folder / "sortie.json");
    // The output keeps the order of the input rows, whatever the order of the list. The price left
    // to be examined stays at 0.
    EXPECT_EQ(written.rows.factors(0).unit_price, 25.0);
    EXPECT_EQ(written.rows.factors(1).unit_price, 0.0);
}

} // namespace
} // namespace bordereau::library
