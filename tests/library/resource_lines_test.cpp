/*
 * Checks how the lines of a row's build-up, its "sous_detail", travel with the price of the row.
 * Learning a project stores each priced row as an article with its build-up kept whole, and also
 * the priced lines of that build-up as resources with a nature, searched apart from the articles.
 * A proposal then carries the build-up into a row that lacks one, and export and import carry both
 * kinds of line to another library. The tests share one made-up project and go through the class
 * as well as the command line.
 */
#include "library/library_error.h"
#include "library/price_library.h"
#include "library/resource_lines.h"
#include "library_test_support.h"

#include "model/price_row.h"
#include "model/project_file.h"
#include "shell_command.h"
#include "temp_dir.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

#include <gtest/gtest.h>

namespace bordereau::library {
namespace {

// A priced row of quantity 1 with `build_up` (a JSON list) as its "sous_detail".
JsonValue built_up_row(const std::string& designation, const std::string& unite, double price,
                       std::string_view build_up) {
    JsonValue row = make_row(designation, unite, 1.0, price);
    // The text is parsed first so that the row holds a real list; set as a string, it would not
    // read as a build-up.
    set_member(row, kSousDetail, parse_json(build_up));
    return row;
}

// Three lines, of which the last has no "prix" and so teaches no resource. The row using them is
// priced 145, which is not their sum (0.6 × 42.5 is 25.5 and 10 × 6.2 is 62 before the loss): a
// price recomputed from the build-up would show in the tests.
constexpr std::string_view kWallBuildUp =
    R"([{"nature": "MO", "designation": "Maçon qualifié", "unite": "h", "quantite": 0.6, )"
    R"("prix": 42.5}, {"nature": "MAT", "designation": "Parpaing creux 20 cm", "unite": "u", )"
    R"("quantite": 10, "prix": 6.2, "perte": 0.05, "fournisseur": "Carrière du Nord"}, )"
    R"({"nature": "MATL", "designation": "Bétonnière", "unite": "h", "quantite": 0.1}])";

// Two priced lines, one of them with "béton" in its text, as the row holding it also has. The word
// then tells a search of resources from a search of articles.
constexpr std::string_view kFootingBuildUp =
    R"([{"nature": "MO", "designation": "Manœuvre", "unite": "h", "quantite": 1.5, )"
    R"("prix": 30.0}, {"nature": "MAT", "designation": "Béton armé pour fondations", )"
    R"("unite": "m³", "quantite": 1.0, "prix": 1900.0}])";

// Gives three priced rows, two with a build-up and one without: 3 articles and, with the usual
// wall, 2 + 2 = 4 resources. The wall's build-up is a parameter so that a test can learn the same
// project again with other lines.
Project built_up_project(std::string_view wall_build_up) {
    Project project = test::library_project("Chantier B", "12/03/2026", {});
    project.rows.push_back(
        built_up_row("Maçonnerie en parpaings de 20 cm", "m²", 145.0, wall_build_up));
    project.rows.push_back(
        built_up_row("Semelles filantes en béton armé", "m³", 2450.0, kFootingBuildUp));
    project.rows.push_back(make_row("Enduit de façade", "m²", 1.0, 95.0));
    return project;
}

// The part of a search hit these tests compare. An article has an empty `nature`, which tells it
// from a resource.
struct Found {
    std::string designation;
    std::string unite;
    std::string nature;
    double price;
};

std::vector<Found> found(const std::vector<SearchHit>& hits) {
    std::vector<Found> list;
    for (const SearchHit& hit : hits)
        list.push_back({hit.designation, hit.unite, hit.nature, hit.last_price});
    return list;
}

// EXPECT_EQ on vectors of Found needs this operator, and finds it because it is in the namespace
// of the type. The prices are compared exactly, which suits values that are stored and read back
// without arithmetic.
bool operator==(const Found& a, const Found& b) {
    return a.designation == b.designation && a.unite == b.unite && a.nature == b.nature &&
           a.price == b.price;
}

// Googletest calls this to print a Found when a comparison fails; it too must stay in the
// namespace of the type to be found.
void PrintTo(const Found& f, std::ostream* out) {
    *out << f.designation << " [" << f.unite << "] " << f.nature << ' ' << f.price;
}

TEST(ResourceLines, BuildUpLinesAreLearnedAsResourcesAndSearchedByPrefixAndNature) {
    test::TempDir folder;
    test::LibraryPlace place(folder.path());
    PriceLibrary library(place.location());
    const LearnReport report =
        library.learn(built_up_project(kWallBuildUp), {"projet:B", "", false});
    // `learned` counts the rows with a price and `resources` the lines of their build-ups, so a
    // line does not add to the number of observations.
    EXPECT_EQ(report.learned, 3u);
    // The plant has no price yet: it is not learned.
    EXPECT_EQ(report.resources, 4u);
    EXPECT_EQ(library.resource_count(), 4u);
    EXPECT_EQ(library.article_count(), 3u);
    EXPECT_EQ(library.observation_count(), 3u);

    const Found mason{"Maçon qualifié", "h", "MO", 42.5};
    const Found labourer{"Manœuvre", "h", "MO", 30.0};
    const Found blocks{"Parpaing creux 20 cm", "u", "MAT", 6.2};
    const Found concrete{"Béton armé pour fondations", "m³", "MAT", 1900.0};
    // Resources follow the rules of the articles: accents, case and ligatures are folded, so
    // "manoeuvre" finds "Manœuvre", a star asks for a beginning, and without it the word must be
    // whole.
    EXPECT_EQ(found(library.search_resources("MACON")), std::vector<Found>{mason});
    EXPECT_EQ(found(library.search_resources("maco*")), std::vector<Found>{mason});
    EXPECT_EQ(found(library.search_resources("manoeuvre")), std::vector<Found>{labourer});
    EXPECT_EQ(found(library.search_resources("parp* 20")), std::vector<Found>{blocks});
    EXPECT_EQ(found(library.search_resources("beton")), std::vector<Found>{concrete});
    EXPECT_EQ(found(library.search_resources("beton", Nature::MO)), std::vector<Found>{});
    EXPECT_EQ(found(library.search_resources("beton", Nature::MAT)), std::vector<Found>{concrete});
    EXPECT_TRUE(library.search_resources("betonniere").empty());
    // The price articles and the resources are searched apart.
    EXPECT_EQ(found(library.search("beton")),
              (std::vector<Found>{{"Semelles filantes en béton armé", "m³", "", 2450.0}}));
    // "Maçon" is a resource, and the article "Maçonnerie" merely begins with the word, which
    // without a star is not enough.
    EXPECT_TRUE(library.search("macon").empty());

    // Learning the project again replaces its resources as it replaces its prices.
    std::string cheaper(kWallBuildUp);
    // Each find must succeed for the edit to work: a new price for the mason and a new name for
    // the blocks, with the number of lines unchanged.
    cheaper.replace(cheaper.find("42.5"), 4, "44.0");
    cheaper.replace(cheaper.find("Parpaing"), 8, "Bloc");
    const LearnReport again = library.learn(built_up_project(cheaper), {"projet:B", "", false});
    // `replaced` counts the three prices and leaves out the four resources, though these are
    // replaced too: the count stays at 4 and the old name is no longer found.
    EXPECT_EQ(again.replaced, 3u);
    EXPECT_EQ(library.resource_count(), 4u);
    EXPECT_EQ(found(library.search_resources("macon")),
              (std::vector<Found>{{"Maçon qualifié", "h", "MO", 44.0}}));
    EXPECT_TRUE(library.search_resources("parpaing").empty());

    // The row's build-up is kept whole with its price, unknown members too.
    const std::vector<SearchHit> wall = library.search("maconnerie parpaings");
    ASSERT_EQ(wall.size(), 1u);
    // Both texts are parsed before they are compared, so spacing does not matter, while a lost
    // member such as "perte" or "fournisseur" would.
    EXPECT_EQ(parse_json(wall[0].sous_detail), parse_json(cheaper));
    // An article learned without a build-up gives an empty text, not "[]", so it must be tested
    // with empty() before it is parsed.
    EXPECT_TRUE(library.search("enduit")[0].sous_detail.empty());
}

// A proposal brings the article's build-up into a row that has none, and leaves alone one
// that has its own; the price is the proposal's either way.
TEST(ResourceLines, AProposalBringsTheBuildUpAlongIntoARowWithoutOne) {
    test::TempDir folder;
    test::LibraryPlace place(folder.path());
    PriceLibrary library(place.location());
    library.learn(built_up_project(kWallBuildUp), {"projet:B", "", false});

    const std::string own =
        R"([{"nature": "ST", "designation": "Façadier", "unite": "m²", "quantite": 1, )"
        R"("prix": 120}])";
    RowList rows;
    // Three states of a row to price: no "sous_detail", an empty list, and one of its own. The
    // first two count as having none and are filled; the third keeps its text.
    rows.push_back(make_row("Maçonnerie en parpaings de 20 cm", "m²", 30.0, 0.0));
    rows.push_back(built_up_row("Semelles filantes en béton armé", "m³", 0.0, "[]"));
    rows.push_back(built_up_row("Enduit de façade", "m²", 0.0, own));
    const std::vector<Proposal> proposals = library.propose(rows, {0, 1, 2});
    ASSERT_EQ(proposals.size(), 3u);
    apply_proposals(rows, proposals);

    // Reads a member of a row from its JSON text as it is after the proposals. `value` points into
    // `fields`, which ends with the call, so a fresh value is parsed and returned; a missing
    // member gives a default JsonValue, which fails the comparison instead of crashing.
    const auto member = [&rows](std::size_t row, std::string_view key) {
        const JsonValue fields = parse_json(rows.text(row));
        const JsonValue* value = fields.find(key);
        return value == nullptr ? JsonValue() : parse_json(to_json(*value, ""));
    };
    EXPECT_EQ(member(0, kSousDetail), parse_json(kWallBuildUp));
    EXPECT_EQ(member(0, kPrixUnit), JsonValue(145.0));
    EXPECT_EQ(member(1, kSousDetail), parse_json(kFootingBuildUp));
    EXPECT_EQ(member(1, kPrixUnit), JsonValue(2450.0));
    EXPECT_EQ(member(2, kSousDetail), parse_json(own));
    // The price of 95 comes from the learned article although the row's own build-up speaks of
    // 120: keeping the build-up does not keep the row from taking the price.
    EXPECT_EQ(member(2, kPrixUnit), JsonValue(95.0));
}

TEST(LibraryCommand, ChercherFindsResourcesWithTheirNature) {
    test::TempDir folder;
    save_project(folder / "chantier.json", built_up_project(kWallBuildUp));
    const test::LibraryPlace place(folder.path(), "b");
    const std::string bibliotheque = test::shell_quote(BORDEREAU_CLI) +
                                     " bibliotheque --bibliotheque " +
                                     test::shell_quote(place.shown()) + ' ';
    const test::CommandResult learned = test::run_command(
        bibliotheque + "ajouter " + test::shell_quote((folder / "chantier.json").string()));
    EXPECT_EQ(learned.exit_code, 0);
    EXPECT_NE(learned.output.find(": 3 prix appris avec 4 ressources de sous-détails."),
              std::string::npos)
        << learned.output;

    struct Case {
        std::string arguments;
        int exit_code;
        std::string output;
    };
    // Naming a nature is enough to search the resources, without "--ressources". A search that
    // finds nothing still exits with 0, while an unknown nature is a mistake in the command and
    // exits with 2. The expected text may be any part of the output, so the price of the concrete
    // is checked by its first digit alone.
    const Case cases[] = {
        {"chercher maco* --ressources", 0, "MO Maçon qualifié [h] : 42,50 MAD le 12/03/2026"},
        {"chercher beton --nature MAT", 0, "MAT Béton armé pour fondations [m³] : 1"},
        {"chercher beton --nature MO", 0, "Aucune ressource ne correspond."},
        {"chercher macon", 0, "Aucun article ne correspond."},
        {"chercher manoeuvre --ressources --unite H --json", 0, R"("nature": "MO",)"},
        {"chercher beton --nature XX", 2, "Nature de ressource inconnue « XX » : MO, MAT"},
    };
    for (const Case& c : cases) {
        // Error output is joined to the normal output, so one comparison serves for the results
        // and for the message about the unknown nature.
        const test::CommandResult result = test::run_command(bibliotheque + c.arguments + " 2>&1");
        EXPECT_EQ(result.exit_code, c.exit_code) << c.arguments;
        EXPECT_NE(result.output.find(c.output), std::string::npos) << c.arguments << '\n'
                                                                   << result.output;
    }
}

// An exported library carries the resource lines and the build-ups, and another library
// learns them from it once.
TEST(ResourceLines, ExportedLinesCarryTheResourcesAndTheBuildUps) {
    test::TempDir folder;
    test::LibraryPlace place(folder.path());
    PriceLibrary library(place.location());
    library.learn(built_up_project(kWallBuildUp), {"projet:B", "", false});
    std::string lines;
    library.export_lines([&lines](std::string_view text) { lines += text; });
    // A resource line begins with its nature, and its price goes under "prix_unit" as in a price
    // line, not under "prix" as in the build-up it came from.
    EXPECT_NE(lines.find(R"({"nature": "MO", "designation": "Maçon qualifié", "unite": "h", )"
                         R"("prix_unit": 42.5, )"),
              std::string::npos)
        << lines;

    test::LibraryPlace other_place(folder.path(), "autre");

    PriceLibrary other(other_place.location());
    const ImportReport imported = other.import_lines(lines);
    // Three prices and four resources make seven lines, counted together here; the counts of
    // articles and resources then show that each line went to its own kind.
    EXPECT_EQ(imported.added, 7u);
    EXPECT_EQ(other.article_count(), 3u);
    EXPECT_EQ(other.resource_count(), 4u);
    EXPECT_EQ(found(other.search_resources("parpaing")),
              (std::vector<Found>{{"Parpaing creux 20 cm", "u", "MAT", 6.2}}));
    EXPECT_EQ(parse_json(other.search("semelles")[0].sous_detail), parse_json(kFootingBuildUp));
    // Resource lines are recognised on a second import as price lines are, so that nothing is
    // added twice.
    EXPECT_EQ(other.import_lines(lines).already_known, 7u);

    const std::string bad_nature = R"({"nature": "XX", "designation": "Maçon", "unite": "h", )"
                                   R"("prix_unit": 42.5, "devise": "MAD", "projet": "P", )"
                                   R"("client": "C", "date": "", "fichier": "", )"
                                   R"("bordereau_impose": false, "source": "s", "ligne": 1})";
    try {
        other.import_lines(bad_nature);
        ADD_FAILURE() << "a line of an unknown nature was imported";
    } catch (const LibraryError& error) {
        EXPECT_STREQ(error.what(), "Ligne 1 : « nature » n'est pas MO, MAT, MATL, TR, ST ou DIV.");
    }
}

TEST(LibraryCommand, ProposerBringsTheBuildUpAlong) {
    test::TempDir folder;
    save_project(folder / "chantier.json", built_up_project(kWallBuildUp));
    Project next = test::library_project("Chantier C", "01/04/2026", {});
    // The row has the designation of the learned wall, no price and no build-up, so the proposal
    // is a full match and the command takes it without leaving it to be examined.
    next.rows.push_back(make_row("Maçonnerie en parpaings de 20 cm", "m²", 12.0, 0.0));
    save_project(folder / "suivant.json", next);
    const test::LibraryPlace place(folder.path(), "b");
    const std::string bibliotheque = test::shell_quote(BORDEREAU_CLI) +
                                     " bibliotheque --bibliotheque " +
                                     test::shell_quote(place.shown()) + ' ';
    ASSERT_EQ(test::run_command(bibliotheque + "ajouter " +
                                test::shell_quote((folder / "chantier.json").string()))
                  .exit_code,
              0);
    ASSERT_EQ(test::run_command(bibliotheque + "proposer " +
                                test::shell_quote((folder / "suivant.json").string()) + " -o " +
                                test::shell_quote((folder / "sortie.json").string()))
                  .exit_code,
              0);
    // The result is read back from the file written, which shows that the build-up went through
    // the library and through saving, not just into rows in memory.
    const Project proposed = read_project(folder / "sortie.json");
    const JsonValue row = parse_json(proposed.rows.text(0));
    // ASSERT stops the test here if the member is missing; with EXPECT the next line would
    // dereference a null pointer.
    ASSERT_NE(row.find(kSousDetail), nullptr);
    EXPECT_EQ(parse_json(to_json(*row.find(kSousDetail), "")), parse_json(kWallBuildUp));
    EXPECT_EQ(proposed.rows.factors(0).unit_price, 145.0);
}

// In each case row_resources must give a result that tests as false, and must not throw, since an
// exception would fail the test. The row itself has a price of 95, so a build-up that does not
// read need not stand in the way of learning that price.
TEST(ResourceLines, ARowWithoutABuildUpOrWithOneThatDoesNotReadTeachesNoResource) {
    EXPECT_FALSE(row_resources(to_json(make_row("Enduit", "m²", 1.0, 95.0), "")));
    // An empty list, a list whose one line has an unknown nature, and a single object where a list
    // is expected.
    for (const std::string_view build_up :
         {std::string_view("[]"), std::string_view(R"([{"nature": "XX", "quantite": 1}])"),
          std::string_view(R"({"nature": "MO"})")}) {
        JsonValue row = make_row("Enduit", "m²", 1.0, 95.0);
        set_member(row, kSousDetail, parse_json(build_up));
        EXPECT_FALSE(row_resources(to_json(row, ""))) << build_up;
    }
}

} // namespace
} // namespace bordereau::library
