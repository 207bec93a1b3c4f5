#include "library/library_error.h"
#include "library/price_library.h"
#include "library/search_terms.h"
#include "library_test_support.h"

#include "model/project_file.h"
#include "shell_command.h"
#include "temp_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

// The library's behaviour that holds on either store: these tests run once against SQLite
// files and once against the throwaway PostgreSQL cluster (see CMakeLists.txt).

namespace bordereau::library {
namespace {

using test::designations;
using test::library_project;
using test::PricedRow;

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string cli() {
    return test::shell_quote(BORDEREAU_CLI) + " bibliotheque --bibliotheque ";
}

// 900 characters of b* and 3,000 different words, which once searched for tens of seconds,
// look for what "b*" and the first eight words look for, on a library where every article
// starts a word with b.
TEST(SearchTerms, AHostileTextSearchesForItsBoundedWordsOnly) {
    test::TempDir folder;
    test::LibraryPlace place(folder.path());
    PriceLibrary library(place.location());
    std::vector<PricedRow> rows;
    rows.reserve(5000);
    for (int i = 0; i < 5000; ++i)
        rows.push_back({"Bordure béton n" + std::to_string(i) + " bande " + std::to_string(i % 7),
                        "ml", 10.0 + i});
    library.learn(library_project("Voirie", "01/01/2026", rows), {"projet:voirie", "", false});

    const std::string same_prefix = repeated("b* ", 300);
    ASSERT_EQ(same_prefix.size(), 900u);
    EXPECT_EQ(bounded_search_words(same_prefix).size(), 1u);
    EXPECT_EQ(designations(library.search(same_prefix)), designations(library.search("b*")));

    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += "bande n" + std::to_string(i) + "* ";
    EXPECT_EQ(bounded_search_words(many).size(), kMostSearchWords);
    EXPECT_EQ(designations(library.search(many)),
              designations(library.search("bande n0* n1* n2* n3* n4* n5* n6*")));
}

struct TooLarge {
    const char* name;
    double price;
};

TEST(LibraryLimits, APriceNoDocumentPrintsIsRefusedAtLearning) {
    test::TempDir folder;
    test::LibraryPlace place(folder.path());
    PriceLibrary library(place.location());
    for (const TooLarge c : {TooLarge{"1e+300", 1e300}, TooLarge{"1e+15", 1e15}}) {
        try {
            library.learn(library_project("Démesuré", "01/01/2026",
                                          {{"Enduit", "m²", 40}, {"Béton", "m³", c.price}}),
                          {"fichier:/demesure.json", "/demesure.json", false});
            ADD_FAILURE() << c.name;
        } catch (const LibraryError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "« /demesure.json », ligne 2 : le prix unitaire " + std::string(c.name) +
                          " dépasse le plus grand montant que les documents écrivent "
                          "(999 999 999 999 999,99) ; rien n'a été appris.");
        }
    }
    EXPECT_EQ(library.observation_count(), 0u);
    library.learn(library_project("Juste", "01/01/2026", {{"Béton", "m³", 999999999999999.0}}),
                  {"projet:juste", "", false});
    std::string lines;
    library.export_lines([&lines](std::string_view piece) { lines += piece; });
    const std::string refused = std::regex_replace(lines, std::regex("999999999999999.0"), "1e300");
    try {
        library.import_lines(refused);
        ADD_FAILURE() << refused;
    } catch (const LibraryError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Ligne 1 : le prix unitaire 1e+300 dépasse", 0),
                  0u)
            << error.what();
    }
}

// chercher, proposer and exporter only read: a library that is not there, a file or a
// database, is a mistyped name.
TEST(LibraryCommand, ReadingCommandsRefuseALibraryThatDoesNotExist) {
    test::TempDir folder;
    test::write_file(folder / "projet.json",
                     test::read_file(std::filesystem::path(BORDEREAU_SOURCE_ROOT) / "examples" /
                                     "villa-r1.json"));
    const std::string cluster = test::postgres_folder();
    const std::string missing = cluster.empty() ? (folder / "manquante.sqlite").string()
                                                : test::postgres_url(cluster, "manquante");
    const std::string project = test::shell_quote((folder / "projet.json").string());
    for (const std::string& command :
         std::vector<std::string>{" chercher beton", " proposer " + project, " exporter"}) {
        const test::CommandResult result =
            test::run_command(cli() + test::shell_quote(missing) + command + " 2>&1");
        EXPECT_EQ(result.exit_code, 1) << command;
        EXPECT_NE(result.output.find(missing + " » n'existe pas"), std::string::npos)
            << result.output;
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"projet.json"});
}

// Prices are written as the documents round them, halves away from zero on the figure a
// spreadsheet shows: 2.675 as 2,68 and 1.005 as 1,01 where binary rounding gave 2.67 and 1.00.
TEST(LibraryCommand, PricesAreShownAsTheDocumentsRoundThem) {
    test::TempDir folder;
    const test::LibraryPlace place(folder.path(), "prix");
    {
        PriceLibrary library(place.location());
        library.learn(
            library_project("Arrondis", "01/01/2026",
                            {{"Enduit plâtre", "m²", 2.675}, {"Enduit chaux", "m²", 1.005}}),
            {"projet:arrondis", "", false});
    }
    const test::CommandResult result =
        test::run_command(cli() + test::shell_quote(place.shown()) + " chercher enduit");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_NE(result.output.find("Enduit plâtre [m²] : 2,68 MAD"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Enduit chaux [m²] : 1,01 MAD"), std::string::npos)
        << result.output;
}

// Four programs learning at once, three projects sharing most of their words and one of them
// twice: every project's prices are kept, and the one learned twice once.
TEST(LibraryCommand, ProgramsLearningAtOnceLoseNothing) {
    test::TempDir folder;
    const test::LibraryPlace place(folder.path());
    { PriceLibrary library(place.location()); }
    constexpr int kRows = 400;
    std::string commands;
    for (int p = 0; p < 4; ++p) {
        const int project = p == 3 ? 0 : p;
        std::vector<PricedRow> rows;
        rows.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            rows.push_back({"Béton armé pour ouvrage " + std::to_string(i) + " du lot " +
                                std::to_string(project) + " mot" + std::to_string(i % 13),
                            "m³", 100.0 + i});
        const std::filesystem::path file = folder / ("projet" + std::to_string(project) + ".json");
        save_project(file,
                     library_project("Projet " + std::to_string(project), "01/01/2026", rows));
        commands += "(" + cli() + test::shell_quote(place.shown()) + " ajouter " +
                    test::shell_quote(file.string()) + " >/dev/null 2>" +
                    test::shell_quote((folder / ("erreur" + std::to_string(p))).string()) +
                    "; echo $? >" +
                    test::shell_quote((folder / ("fin" + std::to_string(p))).string()) + ") & ";
    }
    ASSERT_EQ(test::run_command(commands + "wait").exit_code, 0);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(test::read_file(folder / ("fin" + std::to_string(p))), "0\n") << p;
        EXPECT_EQ(test::read_file(folder / ("erreur" + std::to_string(p))), "") << p;
    }
    PriceLibrary library(place.location());
    EXPECT_EQ(library.observation_count(), 3u * kRows);
    EXPECT_EQ(library.article_count(), 3u * kRows);
    EXPECT_EQ(library.search("ouvrage 7 lot").size(), 3u);
}

} // namespace
} // namespace bordereau::library
