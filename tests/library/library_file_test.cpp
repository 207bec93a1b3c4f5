#include "library/library_error.h"
#include "library/library_file.h"
#include "library/price_library.h"
#include "library_test_support.h"
#include "model/price_row.h"
#include "json/json_reader.h"

#include "temp_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace bordereau::library {
namespace {

using test::library_project;
using test::PricedRow;

// A library holding enough rows to span many pages, closed again.
void make_library(const std::filesystem::path& path, int rows = 400) {
    std::vector<PricedRow> priced;
    for (int i = 0; i < rows; ++i)
        priced.push_back(
            {"Article numéro " + std::to_string(i) + " en béton armé", "m³", 100.0 + i});
    PriceLibrary library(path);
    library.learn(library_project("Grand projet", "01/02/2026", priced),
                  {"projet:grand", "", false});
}

struct RefusedFile {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* message;
};

TEST(LibraryFile, RefusesWhatIsNoSoundLibraryAndLeavesItByteForByte) {
    const RefusedFile cases[] = {
        {"texte",
         [](const auto& path) {
             test::write_file(path, std::string(300, 'x') + "\nUne liste de prix en texte.\n");
         },
         "n'est pas une bibliothèque de prix (ce n'est pas un fichier SQLite)"},
        {"court", [](const auto& path) { test::write_file(path, "SQLite format 3"); },
         "ce n'est pas un fichier SQLite"},
        {"autre base",
         [](const auto& path) {
             test::run_sqlite(path, {"CREATE TABLE client (id INTEGER PRIMARY KEY, nom TEXT)",
                                     "INSERT INTO client (nom) VALUES ('Atlas')"});
         },
         "est une base SQLite d'un autre programme"},
        {"tronquée",
         [](const auto& path) {
             make_library(path);
             const std::string bytes = test::read_file(path);
             test::write_file(path, bytes.substr(0, bytes.size() / 2));
         },
         "endommagée (fichier tronqué)"},
        {"version future",
         [](const auto& path) {
             make_library(path, 3);
             test::run_sqlite(path, {"PRAGMA user_version = 9"});
         },
         "vient d'une version plus récente de Bordereau (format 9"},
    };
    for (const RefusedFile& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        const std::filesystem::path path = folder / "bibliotheque.sqlite";
        c.make(path);
        const std::string before = test::read_file(path);
        try {
            PriceLibrary library(path);
            ADD_FAILURE() << "accepted";
        } catch (const LibraryError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("n'a pas été modifié"), std::string::npos);
        }
        EXPECT_EQ(test::read_file(path), before);
    }
}

// Its pages are read before its first write, not when it is opened: a damaged library may be
// opened, and is refused untouched when it would be written.
TEST(LibraryFile, ADamagedLibraryIsRefusedUntouchedBeforeItsFirstWrite) {
    test::TempDir folder;
    const std::filesystem::path path = folder / "bibliotheque.sqlite";
    make_library(path);
    std::string bytes = test::read_file(path);
    const std::size_t page = 4096;
    ASSERT_GT(bytes.size(), 6 * page);
    for (std::size_t i = 2 * page; i < 5 * page; ++i)
        bytes[i] = static_cast<char>(0xA5);
    test::write_file(path, bytes);
    try {
        PriceLibrary library(path);
        library.learn(library_project("Nouveau", "01/01/2026", {{"Enduit", "m²", 40}}),
                      {"projet:nouveau", "", false});
        ADD_FAILURE() << "appris";
    } catch (const LibraryError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "« " + path.string() +
                      " » est une bibliothèque de prix endommagée ; le fichier n'a pas été "
                      "modifié.");
    }
    EXPECT_EQ(test::read_file(path), bytes);
}

TEST(LibraryFile, MakesANewLibraryInAFolderThatDoesNotExistYet) {
    test::TempDir folder;
    const std::filesystem::path path = folder / "a" / "b" / "bibliotheque.sqlite";
    {
        PriceLibrary library(path);
        EXPECT_EQ(library.observation_count(), 0u);
    }
    EXPECT_EQ(check_library_file(path), LibraryFileState::Library);
    EXPECT_EQ(test::sqlite_value(path, "PRAGMA user_version"), std::to_string(kLibraryVersion));
    EXPECT_EQ(test::sqlite_value(path, "PRAGMA journal_mode"), "wal");
}

TEST(LibraryFile, BringsAVersionOneLibraryUpToDateKeepingItsPrices) {
    test::TempDir folder;
    const std::filesystem::path path = folder / "ancienne.sqlite";
    // Version 1, as the first program to keep a library wrote it: no imposed flag, no index
    // of observations by article.
    test::run_sqlite(
        path,
        {"CREATE TABLE article (id INTEGER PRIMARY KEY, designation TEXT NOT NULL, unite TEXT "
         "NOT NULL, cle TEXT NOT NULL, unite_cle TEXT NOT NULL, UNIQUE (cle, unite_cle))",
         "CREATE VIRTUAL TABLE article_texte USING fts5(cle, content='article', "
         "content_rowid='id', detail=none, tokenize='unicode61 remove_diacritics 2')",
         "CREATE TRIGGER article_ajout AFTER INSERT ON article BEGIN INSERT INTO "
         "article_texte(rowid, cle) VALUES (new.id, new.cle); END",
         "CREATE TRIGGER article_retrait AFTER DELETE ON article BEGIN INSERT INTO "
         "article_texte(article_texte, rowid, cle) VALUES ('delete', old.id, old.cle); END",
         "CREATE TABLE source (id INTEGER PRIMARY KEY, cle TEXT NOT NULL UNIQUE, projet TEXT NOT "
         "NULL, client TEXT NOT NULL, date TEXT NOT NULL, jour TEXT NOT NULL, fichier TEXT NOT "
         "NULL)",
         "CREATE TABLE observation (id INTEGER PRIMARY KEY, article INTEGER NOT NULL, source "
         "INTEGER NOT NULL, ligne INTEGER NOT NULL, prix REAL NOT NULL, devise TEXT NOT NULL)",
         "CREATE INDEX observation_source ON observation(source, ligne)",
         "INSERT INTO article VALUES (1, 'Béton armé pour fondations', 'm³', "
         "'beton arme pour fondations', 'm3')",
         "INSERT INTO source VALUES (1, 'fichier:/ancien.json', 'Ancien', 'Client', "
         "'01/02/2024', '2024-02-01', '/ancien.json')",
         "INSERT INTO observation VALUES (1, 1, 1, 3, 2100.0, 'MAD')",
         "PRAGMA application_id = " + std::to_string(kLibraryApplicationId),
         "PRAGMA user_version = 1"});
    {
        PriceLibrary library(path);
        const std::vector<SearchHit> hits = library.search("beton fondation*");
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].last_price, 2100.0);
        EXPECT_FALSE(hits[0].imposed);
        library.learn(library_project("Nouveau", "01/03/2026",
                                      {{"Béton armé pour fondations", "m3", 2300.0}}),
                      {"projet:nouveau", "", true});
        const std::vector<SearchHit> after = library.search("fondations");
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].last_price, 2300.0);
        EXPECT_EQ(after[0].count, 2u);
        EXPECT_TRUE(after[0].imposed);
        // The same designation and unit learned as a resource line is another article.
        Project built_up =
            library_project("Fondations", "02/03/2026", {{"Semelles isolées", "m3", 2500.0}});
        JsonValue row = built_up.rows[0];
        set_member(row, kSousDetail,
                   parse_json(R"([{"nature": "MAT", "designation": "Béton armé pour )"
                              R"(fondations", "unite": "m³", "quantite": 1.1, "prix": 1950}])"));
        built_up.rows.replace(0, row);
        EXPECT_EQ(library.learn(built_up, {"projet:fondations", "", false}).resources, 1u);
        EXPECT_EQ(library.search("fondations").size(), 1u);
        const std::vector<SearchHit> resources = library.search_resources("fondations");
        ASSERT_EQ(resources.size(), 1u);
        EXPECT_EQ(resources[0].last_price, 1950.0);
        EXPECT_FALSE(library.search("semelles")[0].sous_detail.empty());
    }
    EXPECT_EQ(test::sqlite_value(path, "PRAGMA user_version"), std::to_string(kLibraryVersion));
    EXPECT_EQ(test::sqlite_value(path, "SELECT count(*) FROM sqlite_master WHERE name = "
                                       "'observation_article'"),
              "1");
}

TEST(LibraryFile, TwoProcessesWritingAtOnceLoseNothing) {
    test::TempDir folder;
    const std::filesystem::path path = folder / "partagee.sqlite";
    constexpr int kProjects = 12;
    constexpr int kRows = 60;
    std::vector<pid_t> children;
    for (int writer = 0; writer < 2; ++writer) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int status = 0;
            try {
                PriceLibrary library(path);
                for (int p = 0; p < kProjects; ++p) {
                    std::vector<PricedRow> rows;
                    for (int r = 0; r < kRows; ++r)
                        rows.push_back(
                            {"Article " + std::to_string(writer) + "-" + std::to_string(r), "U",
                             10.0 + p});
                    const std::string name =
                        "Projet " + std::to_string(writer) + "-" + std::to_string(p);
                    library.learn(library_project(name, "01/01/2026", rows),
                                  {"projet:" + name, "", false});
                }
            } catch (...) {
                status = 1;
            }
            _exit(status);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    PriceLibrary library(path);
    EXPECT_EQ(library.observation_count(), 2u * kProjects * kRows);
    EXPECT_EQ(library.article_count(), 2u * kRows);
    EXPECT_EQ(test::sqlite_value(path, "PRAGMA integrity_check"), "ok");
}

} // namespace
} // namespace bordereau::library
