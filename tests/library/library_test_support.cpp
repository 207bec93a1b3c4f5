#include "library_test_support.h"

#include "model/price_row.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace bordereau::test {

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

} // namespace bordereau::test
