#include "library/sql_connection.h"

#include "library/library_error.h"
#include "library/postgres_errors.h"
#include "library/sqlite_errors.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QThread>
#include <QUrl>

#include <atomic>

namespace bordereau::library {

namespace {

std::atomic<unsigned> connection_count{0};

// A value as libpq reads it in its key=value list.
QString quoted_option(const std::string& value) {
    QString text = QString::fromStdString(value);
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

void open_server(QSqlDatabase& database, const LibraryLocation& location) {
    if (!database.isValid())
        throw LibraryError("La bibliothèque de prix « " + location.shown() +
                           " » ne peut pas être ouverte : le pilote PostgreSQL de Qt (paquet "
                           "libqt6sql6-psql) n'est pas installé.");
    database.setHostName(QString::fromStdString(location.host()));
    database.setPort(location.port());
    database.setUserName(QString::fromStdString(location.user()));
    database.setDatabaseName(QString::fromStdString(location.database()));
    // The URL's own options come after, so that one of them may ask for a longer wait.
    QStringList options = {QStringLiteral("connect_timeout=%1").arg(kConnectSeconds),
                           QStringLiteral("application_name=bordereau")};
    for (const auto& [key, value] : location.options())
        options.push_back(QString::fromStdString(key) + QLatin1Char('=') + quoted_option(value));
    database.setConnectOptions(options.join(QLatin1Char(';')));
    if (!database.open())
        throw LibraryError(
            postgres_unreachable(location.shown(), database.lastError().text().toStdString()));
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

SqlConnection::SqlConnection(const LibraryLocation& location, SqliteAccess access, int busy_ms)
    : location_(location),
      name_(QStringLiteral("bordereau-bibliotheque-%1").arg(++connection_count)) {
    if (location.is_server()) {
        database_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        open_server(database_, location);
        return;
    }
    const std::filesystem::path& file = location.file();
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
        throw LibraryError(sqlite_failure(file, database_.lastError().nativeErrorCode().toInt()));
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
    if (!server()) {
        QSqlQuery query = prepare(sql);
        exec(query, values);
        return query;
    }
    // Qt prepares a statement on the server, runs it and drops it: three trips for one, and
    // BEGIN or NOTIFY cannot be prepared. The values are written into the text instead, as
    // the driver quotes them; no statement here holds a ? of its own.
    QString text;
    qsizetype next = 0;
    for (const QChar c : sql) {
        if (c != QLatin1Char('?') || next == values.size()) {
            text += c;
            continue;
        }
        const QVariant& value = values[next++];
        QSqlField field(QString(), value.metaType());
        field.setValue(value);
        text += database_.driver()->formatValue(field);
    }
    QSqlQuery query(database_);
    query.setForwardOnly(true);
    if (!query.exec(text))
        fail(query);
    return query;
}

QVariant SqlConnection::value(const QString& sql, const QVariantList& values) {
    QSqlQuery query = run(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

void SqlConnection::fail(const QSqlQuery& query) const {
    const QString code = query.lastError().nativeErrorCode();
    if (!server())
        throw LibraryError(sqlite_failure(file(), code.toInt()));
    const std::string sqlstate = code.toStdString();
    if (postgres_conflict(sqlstate))
        throw WriteConflict(postgres_failure(location_.shown(), sqlstate));
    throw LibraryError(postgres_failure(location_.shown(), sqlstate));
}

WriteTransaction::WriteTransaction(SqlConnection& connection) : connection_(connection) {
    connection_.run(connection.server() ? QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED")
                                        : QStringLiteral("BEGIN IMMEDIATE"));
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

void with_write_retries(SqlConnection& connection, const std::function<void()>& write) {
    // Two writers clash only when they touch the same rows at the same instant: a few tries,
    // each after a longer wait, see one of them through.
    constexpr unsigned long kAttempts = 12;
    for (unsigned long attempt = 1;; ++attempt) {
        try {
            write();
            return;
        } catch (const WriteConflict&) {
            if (attempt == kAttempts || !connection.server())
                throw;
            QThread::msleep(10 * attempt * attempt);
        }
    }
}

} // namespace bordereau::library
