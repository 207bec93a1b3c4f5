#include "library_test_support.h"

#include "model/price_row.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace bordereau::test {

std::vector<std::string> designations(const std::vector<library::SearchHit>& hits) {
    std::vector<std::string> found;
    found.reserve(hits.size());
    for (const library::SearchHit& hit : hits)
        found.push_back(hit.designation);
    return found;
}

Project library_project(const std::string& name, const std::string& date,
                        const std::vector<PricedRow>& rows) {
    Project project;
    project.project_name = name;
    project.client_name = "Client";
    project.date = date;
    for (const PricedRow& row : rows)
        project.rows.push_back(make_row(row.designation, row.unite, 1.0, row.prix_unit));
    return project;
}

void run_sqlite(const std::filesystem::path& path, const std::vector<std::string>& statements) {
    const QString name = QStringLiteral("test-") + QString::fromStdString(path.string());
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(QString::fromStdString(path.string()));
        ASSERT_TRUE(database.open());
        for (const std::string& statement : statements) {
            QSqlQuery query(database);
            EXPECT_TRUE(query.exec(QString::fromStdString(statement)))
                << statement << ": " << query.lastError().text().toStdString();
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
}

std::string sqlite_value(const std::filesystem::path& path, const std::string& sql) {
    const QString name = QStringLiteral("test-value-") + QString::fromStdString(path.string());
    std::string value;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(QString::fromStdString(path.string()));
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (database.open()) {
            QSqlQuery query(database);
            if (query.exec(QString::fromStdString(sql)) && query.next())
                value = query.value(0).toString().toStdString();
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

std::string postgres_folder() {
    const char* folder = std::getenv("BORDEREAU_TEST_POSTGRES");
    return folder == nullptr ? std::string() : std::string(folder);
}

std::string postgres_url(const std::string& folder, const std::string& database) {
    std::string host;
    for (const char c : folder)
        host += c == '/' ? std::string("%2F") : std::string(1, c);
    return "postgresql://bordereau@" + host + "/" + database;
}

void run_postgres(const std::string& folder, const std::string& database,
                  const std::vector<std::string>& statements) {
    const QString name = QStringLiteral("test-pg-") + QString::fromStdString(database);
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        connection.setHostName(QString::fromStdString(folder));
        connection.setUserName(QStringLiteral("bordereau"));
        connection.setDatabaseName(QString::fromStdString(database));
        ASSERT_TRUE(connection.open()) << connection.lastError().text().toStdString();
        for (const std::string& statement : statements) {
            QSqlQuery query(connection);
            EXPECT_TRUE(query.exec(QString::fromStdString(statement)))
                << statement << ": " << query.lastError().text().toStdString();
        }
        connection.close();
    }
    QSqlDatabase::removeDatabase(name);
}

std::string postgres_value(const std::string& folder, const std::string& database,
                           const std::string& sql) {
    const QString name = QStringLiteral("test-pg-value-") + QString::fromStdString(database);
    std::string value;
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        connection.setHostName(QString::fromStdString(folder));
        connection.setUserName(QStringLiteral("bordereau"));
        connection.setDatabaseName(QString::fromStdString(database));
        if (connection.open()) {
            QSqlQuery query(connection);
            if (query.exec(QString::fromStdString(sql)) && query.next())
                value = query.value(0).toString().toStdString();
        }
        connection.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

LibraryPlace::LibraryPlace(const std::filesystem::path& folder, const std::string& name)
    : location_(folder / (name + ".sqlite")) {
    const std::string cluster = postgres_folder();
    if (cluster.empty())
        return;
    static std::atomic<unsigned> made{0};
    database_ = name + "_" + std::to_string(getpid()) + "_" + std::to_string(++made);
    run_postgres(cluster, "bibliotheque", {"CREATE DATABASE " + database_});
    location_ = library::LibraryLocation::parse(postgres_url(cluster, database_));
}

LibraryPlace::~LibraryPlace() {
    if (!database_.empty())
        run_postgres(postgres_folder(), "bibliotheque",
                     {"DROP DATABASE " + database_ + " WITH (FORCE)"});
}

} // namespace bordereau::test
