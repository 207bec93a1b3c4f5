#pragma once

#include "library/library_access_mode.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <filesystem>

namespace bordereau::library {

/// One Qt SQL connection to a SQLite file under a name of its own, closed and removed from
/// Qt's list when this object goes; the queries it made must be gone by then.
class SqlConnection {
public:
    /// Opens `file` as `access` says, waiting up to `busy_ms` for another program's lock.
    /// Throws LibraryError.
    SqlConnection(const std::filesystem::path& file, SqliteAccess access, int busy_ms);
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    QSqlDatabase& database() { return database_; }
    const std::filesystem::path& file() const { return file_; }

    /// Runs one statement with `values` bound in order. Throws LibraryError naming the file.
    QSqlQuery run(const QString& sql, const QVariantList& values = {});
    /// A statement prepared for running many times with exec(). Throws LibraryError.
    QSqlQuery prepare(const QString& sql);
    /// Binds `values` in order and runs a prepared statement. Throws LibraryError.
    void exec(QSqlQuery& query, const QVariantList& values);

    /// The first column of the first row `sql` gives. Throws LibraryError.
    QVariant value(const QString& sql, const QVariantList& values = {});

    /// Throws the LibraryError that says why `query` failed.
    [[noreturn]] void fail(const QSqlQuery& query) const;

private:
    std::filesystem::path file_;
    QString name_;
    QSqlDatabase database_;
};

/// BEGIN IMMEDIATE … COMMIT: the write lock is taken at the start, so two programs writing
/// at once wait for each other instead of one failing halfway; rolled back unless committed.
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

} // namespace bordereau::library
