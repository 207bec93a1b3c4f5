#include "library/sql_connection.h"

#include "library/library_error.h"
#include "library/library_file.h"
#include "json/system_text.h"

#include <QSqlError>

#include <atomic>

namespace bordereau::library {

namespace {

std::atomic<unsigned> connection_count{0};

// SQLite's primary result codes, which Qt hands on as text.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

LibraryError sql_error(const std::filesystem::path& file, const QSqlError& error) {
    const int code = error.nativeErrorCode().toInt() & 0xff;
    if (code == kSqliteBusy || code == kSqliteLocked)
        return LibraryError("La bibliothèque de prix " + quoted_path(file) +
                            " est occupée par un autre programme depuis trop longtemps ; "
                            "rien n'a été modifié, réessayez.");
    if (code == kSqliteCorrupt || code == kSqliteNotADatabase)
        return LibraryError("La bibliothèque de prix " + quoted_path(file) + " est endommagée (" +
                            error.databaseText().toStdString() + ").");
    return LibraryError("La bibliothèque de prix " + quoted_path(file) +
                        " n'a pas pu être lue ou écrite (" + error.text().toStdString() + ").");
}

} // namespace

SqlConnection::SqlConnection(const std::filesystem::path& file, bool read_only, int busy_ms)
    : file_(file), name_(QStringLiteral("bordereau-bibliotheque-%1").arg(++connection_count)) {
    database_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    if (!database_.isValid())
        throw LibraryError("La bibliothèque de prix ne peut pas être ouverte : le pilote SQLite "
                           "de Qt (paquet libqt6sql6-sqlite) n'est pas installé.");
    database_.setDatabaseName(QString::fromStdString(file.string()));
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busy_ms);
    if (read_only)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    database_.setConnectOptions(options);
    if (!database_.open())
        throw LibraryError("Impossible d'ouvrir la bibliothèque de prix " + quoted_path(file) +
                           " (" + database_.lastError().text().toStdString() + ").");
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
