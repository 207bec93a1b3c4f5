#pragma once

#include "library/library_location.h"

#include <QObject>

#include <memory>

namespace bordereau::library {

class SqlConnection;

/// Tells when a library on a PostgreSQL server was written, by this program or another: it
/// listens, on a connection of its own, for the notice every learning or import sends when
/// it commits. Lives on the thread that made it, whose event loop must run for the notices
/// to come.
class LibraryWatcher : public QObject {
    Q_OBJECT

public:
    /// Listens to the library at `location`, a server. Throws LibraryError, naming the
    /// server, for one that cannot be reached or listened to, or for a file.
    explicit LibraryWatcher(const LibraryLocation& location, QObject* parent = nullptr);
    ~LibraryWatcher() override;
    LibraryWatcher(const LibraryWatcher&) = delete;
    LibraryWatcher& operator=(const LibraryWatcher&) = delete;

signals:
    /// The library was written and committed.
    void changed();

private:
    std::unique_ptr<SqlConnection> connection_;
};

} // namespace bordereau::library
