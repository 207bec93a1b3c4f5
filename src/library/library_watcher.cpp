/*
 * Opens a separate connection to a library's server, subscribes to the channel that writers
 * notify, and turns each notice into the changed signal.
 */
#include "library/library_watcher.h"

#include "library/library_error.h"
#include "library/sql_connection.h"

#include <QSqlDriver>

namespace bordereau::library {

LibraryWatcher::LibraryWatcher(const LibraryLocation& location, QObject* parent) : QObject(parent) {
    // A file has no one to send notices: its readers see a write at their next search.
    if (!location.is_server()) {
        throw LibraryError("La bibliothèque « " + location.shown() +
                           " » est un fichier : seul un serveur PostgreSQL prévient de ce "
                           "que d'autres y ont appris.");
    }
    connection_ = std::make_unique<SqlConnection>(location, SqliteAccess::ReadOnly, 0);
    QSqlDriver* driver = connection_->database().driver();
    // A throw here still releases connection_: members already built are destroyed although the
    // destructor does not run.
    if (!driver->subscribeToNotification(QString::fromLatin1(kLibraryChannel))) {
        throw LibraryError("Le serveur de la bibliothèque « " + location.shown() +
                           " » n'a pas accepté d'écoute : les prix appris par d'autres ne "
                           "s'afficheront qu'à la prochaine recherche.");
    }
    // The notice's content is dropped; listeners learn only that something changed.
    connect(driver, &QSqlDriver::notification, this, [this] { emit changed(); });
}

// Defined here, where SqlConnection is complete, as unique_ptr needs to delete it.
LibraryWatcher::~LibraryWatcher() = default;

} // namespace bordereau::library
