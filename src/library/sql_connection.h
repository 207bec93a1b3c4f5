#pragma once

#include "library/library_access_mode.h"
#include "library/library_error.h"
#include "library/library_location.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <filesystem>
#include <functional>

namespace bordereau::library {

/// A write that met another program's at once on a PostgreSQL server (a serialization
/// failure, a deadlock, the same row added by both): run again, it goes through.
class WriteConflict : public LibraryError {
public:
    using LibraryError::LibraryError;
};

/// How long a server that does not answer is waited for, in seconds.
inline constexpr int kConnectSeconds = 3;

/// One Qt SQL connection to a SQLite file or a PostgreSQL database under a name of its own,
/// closed and removed from Qt's list when this object goes; the queries it made must be gone
/// by then. The statements given are the same on both unless a caller asks server().
class SqlConnection {
public:
    /// Opens the file or the server at `location`; a file as `access` says, waiting up to
    /// `busy_ms` for another program's lock, a server within kConnectSeconds. Throws
    /// LibraryError.
    SqlConnection(const LibraryLocation& location, SqliteAccess access, int busy_ms);
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    QSqlDatabase& database() { return database_; }
    /// The SQLite file, empty on a server.
    const std::filesystem::path& file() const { return location_.file(); }
    const LibraryLocation& location() const { return location_; }
    bool server() const { return location_.is_server(); }

    /// Runs one statement with `values` bound in order. Throws LibraryError naming the file.
    QSqlQuery run(const QString& sql, const QVariantList& values = {});
    /// A statement prepared for running many times with exec(). Throws LibraryError.
    QSqlQuery prepare(const QString& sql);
    /// Binds `values` in order and runs a prepared statement. Throws LibraryError.
    void exec(QSqlQuery& query, const QVariantList& values);

    /// The first column of the first row `sql` gives. Throws LibraryError.
    QVariant value(const QString& sql, const QVariantList& values = {});

    /// Throws the LibraryError that says why `query` failed: a WriteConflict for a clash with
    /// another writer on a server.
    [[noreturn]] void fail(const QSqlQuery& query) const;

private:
    LibraryLocation location_;
    QString name_;
    QSqlDatabase database_;
};

/// On SQLite, BEGIN IMMEDIATE … COMMIT: the write lock is taken at the start, so two programs
/// writing at once wait for each other instead of one failing halfway. On a server, a READ
/// COMMITTED transaction whose writers lock the rows they change, run again by
/// with_write_retries when it clashes. Rolled back unless committed.
class WriteTransaction {
public:
    /// Throws LibraryError when the lock cannot be had in time.
    explicit WriteTransaction(SqlConnection& connection);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    /// Throws LibraryError; the transaction is then rolled back.
    void commit();

private:
    SqlConnection& connection_;
    bool open_ = true;
};

/// Runs `write` (which opens and commits its own WriteTransaction) until it does not clash
/// with another writer, a few times at most, waiting a little longer each time. Throws the
/// LibraryError of the last attempt, saying the library is busy.
void with_write_retries(SqlConnection& connection, const std::function<void()>& write);

} // namespace bordereau::library
