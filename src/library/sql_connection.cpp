#include "library/sql_connection.h"

#include "library/library_error.h"
#include "library/sqlite_errors.h"

#include <QSqlError>
#include <QUrl>

#include <atomic>

namespace bordereau::library {

namespace {

std::atomic<unsigned> connection_count{0};

LibraryError sql_error(const std::filesystem::path& file, const QSqlError& error) {
    return LibraryError(sqlite_failure(file, error.nativeErrorCode().toInt()));
}

// The name SQLite opens `file` under: the path itself, or for an unshared reading a URI that
// asks it to take no lock and keep no log beside the file.
QString database_name(const std::filesystem::path& file, SqliteAccess access) {
    if (access != SqliteAccess::Unshared)
        return QString::fromStdString(file.string());
    const QString absolute = QString::fromStdString(std::filesystem::absolute(file).string());
    return QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded) +
           QStringLiteral("?immutable=1");
}

} // namespace

SqlConnection::SqlConnection(const std::filesystem::path& file, SqliteAccess access, int busy_ms)
    : file_(file), name_(QStringLiteral("bordereau-bibliotheque-%1").arg(++connection_count)) {
    database_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    if (!database_.isValid())
        throw LibraryError("La bibliothèque de prix ne peut pas être ouverte : le pilote SQLite "
                           "de Qt (paquet libqt6sql6-sqlite) n'est pas installé.");
    database_.setDatabaseName(database_name(file, access));
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busy_ms);
    if (access != SqliteAccess::ReadWrite)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    if (access == SqliteAccess::Unshared)
        options += QStringLiteral(";QSQLITE_OPEN_URI");
    database_.setConnectOptions(options);
    if (!database_.open())
        throw sql_error(file, database_.lastError());
}

SqlConnection::~SqlConnection() {
    database_.close();
    // Qt warns, and keeps the file open, if any handle on the connection outlives removal.
    database_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

QSqlQuery SqlConnection::prepare(const QString& sql) {
    QSqlQuery query(database_);
    // Every query here is read once, first to last: Qt then keeps no copy of the rows read.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(query);
    return query;
}

void SqlConnection::exec(QSqlQuery& query, const QVariantList& values) {
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(static_cast<int>(i), values[i]);
    if (!query.exec())
        fail(query);
}

QSqlQuery SqlConnection::run(const QString& sql, const QVariantList& values) {
    QSqlQuery query = prepare(sql);
    exec(query, values);
    return query;
}

QVariant SqlConnection::value(const QString& sql, const QVariantList& values) {
    QSqlQuery query = run(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

void SqlConnection::fail(const QSqlQuery& query) const {
    throw sql_error(file_, query.lastError());
}

WriteTransaction::WriteTransaction(SqlConnection& connection) : connection_(connection) {
    connection_.run(QStringLiteral("BEGIN IMMEDIATE"));
}

WriteTransaction::~WriteTransaction() {
    if (open_) {
        QSqlQuery rollback(connection_.database());
        rollback.exec(QStringLiteral("ROLLBACK"));
    }
}

void WriteTransaction::commit() {
    connection_.run(QStringLiteral("COMMIT"));
    open_ = false;
}

} // namespace bordereau::library
