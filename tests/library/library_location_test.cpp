#include "library/library_error.h"
#include "library/library_location.h"

#include <gtest/gtest.h>

namespace bordereau::library {
namespace {

struct ServerCase {
    const char* url;
    const char* host;
    int port;
    const char* user;
    const char* database;
    std::vector<std::pair<std::string, std::string>> options;
};

// libpq's URL forms: host and port, a Unix socket folder percent-encoded or as a parameter, an
// IPv6 address, parameters for the connection, none of it at all.
TEST(LibraryLocation, ReadsTheServersUrlForms) {
    const ServerCase cases[] = {
        {"postgresql://estimateur@serveur.bureau:5433/prix",
         "serveur.bureau",
         5433,
         "estimateur",
         "prix",
         {}},
        {"postgres://serveur/prix", "serveur", -1, "", "prix", {}},
        {"POSTGRESQL://e%C3%A9@%2Ftmp%2Fpg/bibliotheque", "/tmp/pg", -1, "eé", "bibliotheque", {}},
        {"postgresql:///bibliotheque?host=/var/run/postgresql&user=moi&port=6000",
         "/var/run/postgresql",
         6000,
         "moi",
         "bibliotheque",
         {}},
        {"postgresql://[::1]:5432/prix?sslmode=require&application_name=a%20b",
         "::1",
         5432,
         "",
         "prix",
         {{"sslmode", "require"}, {"application_name", "a b"}}},
        {"postgresql://", "", -1, "", "", {}},
    };
    for (const ServerCase& c : cases) {
        SCOPED_TRACE(c.url);
        const LibraryLocation location = LibraryLocation::parse(c.url);
        EXPECT_TRUE(location.is_server());
        EXPECT_EQ(location.shown(), c.url);
        EXPECT_TRUE(location.file().empty());
        EXPECT_EQ(location.host(), c.host);
        EXPECT_EQ(location.port(), c.port);
        EXPECT_EQ(location.user(), c.user);
        EXPECT_EQ(location.database(), c.database);
        EXPECT_EQ(location.options(), c.options);
    }
}

TEST(LibraryLocation, AnyOtherTextIsAFile) {
    for (const char* path : {"bibliotheque.sqlite", "/srv/postgresql/prix.sqlite",
                             "postgresql:/prix.sqlite", "C:\\prix.sqlite"}) {
        const LibraryLocation location = LibraryLocation::parse(path);
        EXPECT_FALSE(location.is_server()) << path;
        EXPECT_EQ(location.file(), std::filesystem::path(path));
        EXPECT_EQ(location.shown(), path);
    }
}

// A password would be shown in every message and kept in the window's settings.
TEST(LibraryLocation, APasswordOrAnUnreadableUrlIsRefusedInFrench) {
    const std::pair<const char*, const char*> cases[] = {
        {"postgresql://moi:secret@serveur/prix", "contient un mot de passe"},
        {"postgresql://serveur/prix?password=secret", "contient un mot de passe"},
        {"postgresql://serveur:cinq/prix", "le port « cinq » n'est pas un nombre"},
        {"postgresql://serveur:70000/prix", "n'est pas un nombre de 1 à 65535"},
        {"postgresql://a,b/prix", "plusieurs serveurs"},
        {"postgresql://serveur/pr%zzix", "deux chiffres hexadécimaux"},
        {"postgresql://serveur/prix?sslmode", "n'a pas de valeur"},
        {"postgresql://serveur/prix?options=a;b", "contient un « ; »"},
        {"postgresql://serveur/prix?a%20b=c", "n'est pas un nom de paramètre"},
    };
    for (const auto& [url, why] : cases) {
        try {
            (void)LibraryLocation::parse(url);
            ADD_FAILURE() << url;
        } catch (const LibraryError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(why), std::string::npos) << message;
            EXPECT_EQ(message.find("secret"), std::string::npos) << message;
        }
    }
}

} // namespace
} // namespace bordereau::library
