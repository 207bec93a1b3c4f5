#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// The throwaway cluster answers Qt's PostgreSQL driver on its Unix socket, as the role and in
// the database the library's tests use, and has no TCP port.
TEST(PostgresCluster, QtsDriverReachesTheThrowawayClusterThroughItsSocket) {
    ASSERT_TRUE(QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        << "pilote PostgreSQL de Qt absent : lancez scripts/install-deps (libqt6sql6-psql)";
    const QString name = QStringLiteral("grappe");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        database.setHostName(QStringLiteral(BORDEREAU_POSTGRES_FOLDER));
        database.setUserName(QStringLiteral("bordereau"));
        database.setDatabaseName(QStringLiteral("bibliotheque"));
        database.setConnectOptions(QStringLiteral("connect_timeout=3"));
        ASSERT_TRUE(database.open()) << database.lastError().text().toStdString();
        QSqlQuery query(database);
        ASSERT_TRUE(query.exec(QStringLiteral("SHOW listen_addresses")));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), QString());
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT current_user, current_database()")));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), QStringLiteral("bordereau"));
        EXPECT_EQ(query.value(1).toString(), QStringLiteral("bibliotheque"));
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace
