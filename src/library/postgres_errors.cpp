/*
 * Words PostgreSQL failures in French for the user. postgres_failure goes by the SQLSTATE of a
 * failed statement, while postgres_unreachable has only the text of a failed connection and
 * searches it for telling words. In both, the first match wins, so the order of the tests matters.
 * postgres_conflict marks the codes worth running again, which postgres_failure words as a busy
 * library.
 */
#include "library/postgres_errors.h"

#include "library/sql_connection.h"

namespace bordereau::library {

namespace {

// Exact, case included, so the words searched for must be spelled as in the messages.
bool holds(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string library_on(const std::string& shown) {
    return "La bibliothèque de prix « " + shown + " »";
}

} // namespace

// Serves both before a write, when the role is already known to be read-only, and after one the
// server refused.
std::string read_only_server(const std::string& shown) {
    return library_on(shown) +
           " est en lecture seule (le rôle PostgreSQL n'a pas le droit d'y écrire) : on peut y "
           "chercher, mais elle ne peut rien apprendre ; rien n'a été modifié.";
}

bool postgres_conflict(std::string_view code) {
    // 40001 serialization failure, 40P01 deadlock, 23505 a key another writer added first,
    // 23503 an article another writer removed as unused.
    return code == "40001" || code == "40P01" || code == "23505" || code == "23503";
}

std::string postgres_failure(const std::string& shown, std::string_view code) {
    const std::string library = library_on(shown);
    // 55P03, a lock not obtained, gets the same message although postgres_conflict does not count
    // it.
    if (postgres_conflict(code) || code == "55P03")
        return library + " est occupée par d'autres écritures depuis trop longtemps ; rien n'a été "
                         "modifié, réessayez.";
    if (code == "25006" || code == "42501")
        return read_only_server(shown);
    if (code == "3D000")
        return library + " n'existe pas : la base de données nommée n'est pas sur ce serveur.";
    // 57P01 matches here, while 57014 does not and is handled further down.
    if (code.starts_with("08") || code.starts_with("57P"))
        return library + " n'est plus joignable : la connexion au serveur a été perdue ; rien "
                         "n'a été modifié.";
    // Must come before the test for 53, which would also match 53100.
    if (code == "53100")
        return library + " ne peut plus grandir : le disque du serveur est plein ; rien n'a été "
                         "modifié.";
    if (code.starts_with("53"))
        return library + " n'a pas pu être lue : le serveur manque de ressources.";
    if (code == "57014")
        return library + " n'a pas répondu à temps : la demande a été annulée par le serveur.";
    if (code.starts_with("XX") || code == "58030")
        return library + " est endommagée sur le serveur.";
    // An unlisted code such as 22001 is shown in brackets; an empty one leaves just the full stop.
    return library + " n'a pas pu être lue ou écrite" +
           (code.empty() ? std::string(".") : " (erreur PostgreSQL " + std::string(code) + ").");
}

std::string postgres_unreachable(const std::string& shown, std::string_view reason) {
    const std::string library = library_on(shown);
    // Both words are needed, since a missing role also "does not exist"; French is tried too
    // because the server may answer in its own language.
    if ((holds(reason, "database") && holds(reason, "does not exist")) ||
        (holds(reason, "base de données") && holds(reason, "n'existe pas")))
        return library + " n'existe pas : la base de données nommée n'est pas sur ce serveur. "
                         "Rien n'a été créé.";
    if (holds(reason, "password") || holds(reason, "authentication") ||
        holds(reason, "mot de passe") || holds(reason, "authentification") ||
        (holds(reason, "role") && holds(reason, "does not exist")) ||
        (holds(reason, "rôle") && holds(reason, "n'existe pas")))
        return library + " refuse la connexion : rôle inconnu ou mot de passe absent ou faux "
                         "(le mot de passe se donne par PGPASSWORD ou ~/.pgpass).";
    if (holds(reason, "timeout"))
        return library + " ne peut pas être jointe : le serveur n'a pas répondu en " +
               std::to_string(kConnectSeconds) + " s.";
    return library + " ne peut pas être jointe : le serveur est injoignable ou refuse la "
                     "connexion (adresse, port, dossier de socket ou pare-feu).";
}

} // namespace bordereau::library
