#include "library/learned_project.h"
#include "library/library_error.h"
#include "library/library_file.h"
#include "library/price_library.h"
#include "library_test_support.h"

#include "model/project_file.h"
#include "temp_dir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <numeric>

namespace bordereau::library {
namespace {

using test::library_project;

const std::filesystem::path kExamples = std::filesystem::path(BORDEREAU_SOURCE_ROOT) / "examples";
const std::string kCluster = BORDEREAU_POSTGRES_FOLDER;

std::string database_url(const std::string& database) {
    return test::postgres_url(kCluster, database);
}

// Every member a search shows, in the order found.
std::vector<std::string> shown(const std::vector<SearchHit>& hits) {
    std::vector<std::string> lines;
    for (const SearchHit& h : hits)
        lines.push_back(h.designation + '|' + h.unite + '|' + std::to_string(h.last_price) + '|' +
                        h.currency + '|' + std::to_string(h.median) + '|' +
                        std::to_string(h.count) + '|' + h.last_date + '|' + h.project + '|' +
                        (h.imposed ? "imposé" : "") + '|' + h.nature + '|' + h.sous_detail);
    return lines;
}

std::vector<std::string> shown(const std::vector<Proposal>& proposals) {
    std::vector<std::string> lines;
    for (const Proposal& p : proposals)
        lines.push_back(std::to_string(p.row) + '|' + p.numero + '|' + p.matched + '|' + p.unite +
                        '|' + std::to_string(p.price) + '|' + std::to_string(p.score) + '|' +
                        p.last_date + '|' + p.project + '|' +
                        std::to_string(static_cast<int>(p.doubt)) + '|' +
                        (p.alternative ? "autre" : ""));
    return lines;
}

// The same projects learned by both stores give the same searches, in the same order (bm25 on
// the server computed as SQLite's index computes it), and the same proposals.
TEST(PostgresLibrary, SearchesAndProposalsAreTheSameAsOnSqlite) {
    test::TempDir folder;
    test::run_postgres(kCluster, "bibliotheque", {"CREATE DATABASE memes"});
    {
        PriceLibrary file(folder / "bibliotheque.sqlite");
        PriceLibrary server(LibraryLocation::parse(database_url("memes")));
        for (const char* name :
             {"refection-route.json", "immeuble-lots.json", "grand-chantier-2000-lignes.json",
              "villa-r1.json", "maison-sous-detail.json"}) {
            const LearnedProject learned = read_learned_project(kExamples / name);
            file.learn(learned.project, learned.source);
            server.learn(learned.project, learned.source);
        }
        // Learned again with other prices: what the first learning taught is replaced, and
        // the counts the server ranks by follow.
        const LearnedProject villa = read_learned_project(kExamples / "villa-r1.json");
        Project changed = library_project(
            "Villa", "02/02/2026",
            {{"Béton armé pour semelles", "m³", 2500}, {"Enduit extérieur", "m²", 80}});
        file.learn(changed, villa.source);
        server.learn(changed, villa.source);
        EXPECT_EQ(file.article_count(), server.article_count());
        EXPECT_EQ(file.observation_count(), server.observation_count());
        for (const char* text :
             {"beton", "beton arme", "b*", "enduit", "m*", "fouille* terre", "manoeuvre", "e*",
              "mini pelle", "c* b* p*", "beton arm* poteaux", "2", "zzz", "de"}) {
            for (const char* unit : {"", "m³", "m²"}) {
                EXPECT_EQ(shown(server.search(text, unit, 50)), shown(file.search(text, unit, 50)))
                    << text << " / " << unit;
                EXPECT_EQ(shown(server.search_resources(text, std::nullopt, unit, 50)),
                          shown(file.search_resources(text, std::nullopt, unit, 50)))
                    << text << " / " << unit;
            }
        }
        Project wanting = read_project(kExamples / "villa-r1.json");
        std::vector<std::size_t> rows(wanting.rows.size());
        std::iota(rows.begin(), rows.end(), std::size_t{0});
        EXPECT_EQ(shown(server.propose(wanting.rows, rows, 0.3)),
                  shown(file.propose(wanting.rows, rows, 0.3)));
        std::string from_file;
        std::string from_server;
        file.export_lines([&](std::string_view piece) { from_file += piece; });
        server.export_lines([&](std::string_view piece) { from_server += piece; });
        EXPECT_EQ(from_server, from_file);
    }
    // The counts the server keeps are those of its articles.
    EXPECT_EQ(test::postgres_value(kCluster, "memes",
                                   "SELECT count(*) FROM (SELECT m, count(DISTINCT a.id) AS n "
                                   "FROM article a, unnest(a.mots) AS m GROUP BY m) AS t FULL "
                                   "JOIN mot ON mot.mot = t.m WHERE mot.articles IS DISTINCT "
                                   "FROM coalesce(t.n, 0)"),
              "0");
    EXPECT_EQ(test::postgres_value(kCluster, "memes",
                                   "SELECT (SELECT count(*) FROM article) = articles AND (SELECT "
                                   "sum(cardinality(mots)) FROM article) = mots FROM totaux"),
              "true");
    test::run_postgres(kCluster, "bibliotheque", {"DROP DATABASE memes WITH (FORCE)"});
}

// A role that may only read the library searches it and is told, in French naming the
// server, that it cannot learn.
TEST(PostgresLibrary, AReadOnlyRoleSearchesAndCannotLearn) {
    test::TempDir folder;
    const test::LibraryPlace place(folder.path(), "lecture");
    {
        PriceLibrary library(place.location());
        library.learn(library_project("Ancien", "01/01/2025", {{"Béton armé", "m³", 2100}}),
                      {"projet:ancien", "", false});
    }
    test::run_postgres(kCluster, place.database(),
                       {"DROP ROLE IF EXISTS lecteur", "CREATE ROLE lecteur LOGIN",
                        "GRANT SELECT ON ALL TABLES IN SCHEMA public TO lecteur"});
    const std::string url = test::postgres_url(kCluster, place.database());
    const std::string as_reader = "postgresql://lecteur@" + url.substr(url.find('@') + 1);
    {
        PriceLibrary library(LibraryLocation::parse(as_reader));
        EXPECT_TRUE(library.read_only());
        EXPECT_EQ(library.search("beton").size(), 1u);
        try {
            library.learn(library_project("Nouveau", "01/01/2026", {{"Enduit", "m²", 40}}),
                          {"projet:nouveau", "", false});
            ADD_FAILURE() << "appris";
        } catch (const LibraryError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "La bibliothèque de prix « " + as_reader +
                          " » est en lecture seule (le rôle PostgreSQL n'a pas le droit d'y "
                          "écrire) : on peut y chercher, mais elle ne peut rien apprendre ; rien "
                          "n'a été modifié.");
        }
        EXPECT_THROW(library.import_lines(""), LibraryError);
    }
    test::run_postgres(kCluster, place.database(),
                       {"REVOKE ALL ON ALL TABLES IN SCHEMA public FROM lecteur"});
    test::run_postgres(kCluster, "bibliotheque", {"DROP OWNED BY lecteur", "DROP ROLE lecteur"});
}

struct RefusedDatabase {
    const char* database;
    std::vector<std::string> statements;
    std::string message;
};

// A database of another program's, or a library a newer version wrote, is refused untouched;
// a server that is not there is said in French, naming it.
TEST(PostgresLibrary, ForeignNewerOrUnreachableLibrariesAreRefusedInFrench) {
    const RefusedDatabase cases[] = {
        {"etrangere",
         {"CREATE TABLE article (nom text)"},
         " » est une base d'un autre programme, pas une bibliothèque de prix ; rien n'a été "
         "modifié."},
        {"future",
         {"CREATE TABLE bibliotheque_version (version integer)",
          "INSERT INTO bibliotheque_version VALUES (9)"},
         " » vient d'une version plus récente de Bordereau (format 9, celle-ci lit jusqu'au " +
             std::to_string(kLibraryVersion) + ") ; rien n'a été modifié."},
    };
    for (const RefusedDatabase& c : cases) {
        test::run_postgres(kCluster, "bibliotheque",
                           {std::string("CREATE DATABASE ") + c.database});
        test::run_postgres(kCluster, c.database, c.statements);
        const std::string url = database_url(c.database);
        try {
            PriceLibrary library(LibraryLocation::parse(url));
            ADD_FAILURE() << c.database;
        } catch (const LibraryError& error) {
            EXPECT_EQ(std::string(error.what()), "La bibliothèque de prix « " + url + c.message);
        }
        // The one table it held, and nothing more.
        EXPECT_EQ(test::postgres_value(kCluster, c.database,
                                       "SELECT count(*) FROM pg_tables WHERE schemaname = "
                                       "'public'"),
                  "1");
        test::run_postgres(kCluster, "bibliotheque",
                           {std::string("DROP DATABASE ") + c.database + " WITH (FORCE)"});
    }
    const std::string nowhere = "postgresql://bordereau@%2Ftmp%2Fbordereau-aucun-serveur/prix";
    try {
        PriceLibrary library(LibraryLocation::parse(nowhere));
        ADD_FAILURE() << nowhere;
    } catch (const LibraryError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "La bibliothèque de prix « " + nowhere +
                      " » ne peut pas être jointe : le serveur est injoignable ou refuse la "
                      "connexion (adresse, port, dossier de socket ou pare-feu).");
    }
}

// A server that takes the connection and never answers (a hung machine, a stopped process)
// is given up after the connection's wait, with the same French message: the program does
// not hang on it.
TEST(PostgresLibrary, AServerThatNeverAnswersIsGivenUp) {
    test::TempDir folder;
    const std::string socket_path = (folder.path() / ".s.PGSQL.5432").string();
    const int silent = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    ASSERT_EQ(bind(silent, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Listening but never accepting: the kernel queues the connection and nobody answers it.
    ASSERT_EQ(listen(silent, 4), 0);
    const std::string url = test::postgres_url(folder.path().string(), "prix");
    try {
        PriceLibrary library(LibraryLocation::parse(url));
        ADD_FAILURE() << url;
    } catch (const LibraryError& error) {
        EXPECT_NE(std::string(error.what()).find(" » ne peut pas être jointe"), std::string::npos)
            << error.what();
    }
    close(silent);
}

// A window listening on the library's channel hears of every write once it commits.
TEST(PostgresLibrary, LearningNotifiesTheLibrarysChannel) {
    int argc = 0;
    QCoreApplication application(argc, nullptr);
    test::TempDir folder;
    const test::LibraryPlace place(folder.path(), "annonce");
    { PriceLibrary library(place.location()); }
    const QString name = QStringLiteral("ecoute");
    int heard = 0;
    {
        QSqlDatabase listener = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        listener.setHostName(QString::fromStdString(kCluster));
        listener.setUserName(QStringLiteral("bordereau"));
        listener.setDatabaseName(QString::fromStdString(place.database()));
        ASSERT_TRUE(listener.open());
        ASSERT_TRUE(listener.driver()->subscribeToNotification(kLibraryChannel));
        QObject::connect(listener.driver(), &QSqlDriver::notification,
                         [&heard](const QString& channel) {
                             heard += channel == QLatin1String(kLibraryChannel) ? 1 : 0;
                         });
        PriceLibrary library(place.location());
        library.learn(library_project("Annonce", "01/01/2026", {{"Enduit", "m²", 40}}),
                      {"projet:annonce", "", false});
        QElapsedTimer waited;
        waited.start();
        while (heard == 0 && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(heard, 1);
        listener.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace
} // namespace bordereau::library
