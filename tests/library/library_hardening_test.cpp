#include "library/library_error.h"
#include "library/price_library.h"
#include "library/search_terms.h"
#include "library/sqlite_errors.h"
#include "library_test_support.h"

#include "shell_command.h"
#include "temp_dir.h"
#include "test_files.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

namespace bordereau::library {
namespace {

using test::designations;
using test::library_project;
using test::PricedRow;

std::vector<std::string> entries_of(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The user's text and the words a search of it looks for, each ending in * for a prefix.
struct BoundedCase {
    std::string text;
    std::vector<std::string> words;
};

std::vector<std::string> spelled(const std::vector<SearchWord>& words) {
    std::vector<std::string> out;
    out.reserve(words.size());
    for (const SearchWord& word : words)
        out.push_back(word.word + (word.prefix ? "*" : ""));
    return out;
}

TEST(SearchTerms, EachWordOnceNoPrefixAnotherWordImpliesAtMostEightShortWords) {
    std::string numbered;
    for (int i = 0; i < 3000; ++i)
        numbered += "mot" + std::to_string(i) + ' ';
    const BoundedCase cases[] = {
        {repeated("b* ", 300), {"b*"}},
        {"Béton b* BETON be*", {"beton"}},
        {"fond* fondation* fondations", {"fondations"}},
        {"b* beton c* ciment", {"beton", "ciment"}},
        {numbered, {"mot0", "mot1", "mot2", "mot3", "mot4", "mot5", "mot6", "mot7"}},
        {std::string(60, 'x'), {std::string(kLongestSearchWord, 'x') + "*"}},
        {repeated("a ", 5000) + "beton", {"a"}},
    };
    for (const BoundedCase& c : cases) {
        const std::vector<std::string> found = spelled(bounded_search_words(c.text));
        EXPECT_EQ(found, c.words) << c.text.substr(0, 60);
        EXPECT_LE(found.size(), kMostSearchWords);
    }
    EXPECT_EQ(search_words_query(bounded_search_words("béton fondation*")),
              "\"beton\" \"fondation\"*");
}

enum class Protected { Folder, File };

// A library in a read-only folder, or in a read-only file, is searched as any other, says it
// cannot learn, and is left as it was, with nothing beside it.
TEST(LibraryFile, AReadOnlyLibraryIsSearchedAndRefusesToLearn) {
    for (const Protected what : {Protected::Folder, Protected::File}) {
        SCOPED_TRACE(what == Protected::Folder ? "dossier" : "fichier");
        test::TempDir folder;
        const std::filesystem::path path = folder / "archives" / "bibliotheque.sqlite";
        {
            PriceLibrary library(path);
            library.learn(library_project("Ancien", "01/01/2025", {{"Béton armé", "m³", 2100}}),
                          {"projet:ancien", "", false});
        }
        const std::filesystem::path locked = what == Protected::Folder ? path.parent_path() : path;
        const auto before = std::filesystem::status(locked).permissions();
        std::filesystem::permissions(locked,
                                     std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove);
        const std::string bytes = test::read_file(path);
        {
            PriceLibrary library(path);
            EXPECT_TRUE(library.read_only());
            EXPECT_EQ(designations(library.search("beton")),
                      std::vector<std::string>{"Béton armé"});
            try {
                library.learn(library_project("Nouveau", "01/01/2026", {{"Enduit", "m²", 40}}),
                              {"projet:nouveau", "", false});
                ADD_FAILURE() << "learned";
            } catch (const LibraryError& error) {
                const std::string message = error.what();
                EXPECT_NE(message.find("« " + path.string() + " » est en lecture seule"),
                          std::string::npos)
                    << message;
                EXPECT_NE(message.find("ne peut rien apprendre"), std::string::npos);
            }
            EXPECT_THROW(library.import_lines(""), LibraryError);
            EXPECT_EQ(entries_of(path.parent_path()),
                      std::vector<std::string>{"bibliotheque.sqlite"});
        }
        EXPECT_EQ(test::read_file(path), bytes);
        std::filesystem::permissions(locked, before);
    }
}

// A file refused as no library of this program's gets no -wal or -shm file beside it, even in
// the write-ahead log mode that makes SQLite keep them.
TEST(LibraryFile, ARefusedFileGetsNothingBesideIt) {
    test::TempDir folder;
    const std::filesystem::path foreign = folder / "autre.sqlite";
    test::run_sqlite(foreign, {"PRAGMA journal_mode = WAL", "CREATE TABLE client (nom TEXT)"});
    const std::filesystem::path newer = folder / "future.sqlite";
    { PriceLibrary library(newer); }
    test::run_sqlite(newer, {"PRAGMA user_version = 9"});
    const std::vector<std::string> before = folder.entries();
    for (const std::filesystem::path& refused : {foreign, newer}) {
        EXPECT_THROW(PriceLibrary library(refused), LibraryError) << refused;
        EXPECT_EQ(folder.entries(), before) << refused;
    }
}

// Another program in the middle of writing does not hold up a search: the library is opened
// and searched without waiting for its lock, which would have failed as "occupée".
TEST(LibraryFile, AReaderIsNotHeldUpByAWriter) {
    test::TempDir folder;
    const std::filesystem::path path = folder / "bibliotheque.sqlite";
    {
        PriceLibrary library(path);
        library.learn(library_project("Ancien", "01/01/2025", {{"Béton armé", "m³", 2100}}),
                      {"projet:ancien", "", false});
    }
    const QString name = QStringLiteral("ecrivain");
    {
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        writer.setDatabaseName(QString::fromStdString(path.string()));
        ASSERT_TRUE(writer.open());
        QSqlQuery query(writer);
        ASSERT_TRUE(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
        ASSERT_TRUE(query.exec(QStringLiteral("DELETE FROM observation")));
        {
            PriceLibrary reader(path);
            EXPECT_EQ(reader.search("beton").size(), 1u);
        }
        ASSERT_TRUE(query.exec(QStringLiteral("ROLLBACK")));
        writer.close();
    }
    QSqlDatabase::removeDatabase(name);
}

TEST(LibraryMessages, SqliteFailuresAreSaidInFrenchNamingTheFile) {
    // SQLite's codes: busy, read-only, cannot open, full, I/O (an extended one), corrupt, an
    // unexpected one, and none (Qt's own failures).
    for (const int code : {5, 8, 14, 13, 10 | (3 << 8), 11, 21, 0}) {
        const std::string message = sqlite_failure("/srv/prix/bibliotheque.sqlite", code);
        EXPECT_EQ(message.rfind("La bibliothèque de prix « /srv/prix/bibliotheque.sqlite » ", 0),
                  0u)
            << message;
        for (const char* english : {"database", "unable", "attempt", "error", "disk I/O"})
            EXPECT_EQ(message.find(english), std::string::npos) << message;
    }
}

std::string cli() {
    return test::shell_quote(BORDEREAU_CLI) + " bibliotheque --bibliotheque ";
}

// The library's files beside it are the library too: an export written over its log would
// damage it.
TEST(LibraryCommand, AnOutputOverTheLibrarysLogIsRefused) {
    test::TempDir folder;
    const std::filesystem::path path = folder / "prix.sqlite";
    { PriceLibrary library(path); }
    for (const char* log : {"prix.sqlite-wal", "prix.sqlite-shm", "./prix.sqlite-journal"}) {
        const test::CommandResult result =
            test::run_command(cli() + test::shell_quote(path.string()) + " exporter -o " +
                              test::shell_quote((folder / log).string()) + " 2>&1");
        EXPECT_EQ(result.exit_code, 1) << log;
        EXPECT_NE(result.output.find("Écriture refusée"), std::string::npos) << result.output;
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"prix.sqlite"});
}

} // namespace
} // namespace bordereau::library
