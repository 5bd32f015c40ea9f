// A link that the server drops under an open connection: the statement that meets it fails with
// the engine's own message, the connection then reports itself closed, and the next Connect makes
// a fresh link (a new server backend). Over QPSQL with an owning connection, and over QODBC with
// the PostgreSQL ODBC driver, through a wrapping connection around a Qt connection opened by the
// test (the way the layer meets a connection that other code configured).
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>
#include <gtest/gtest.h>

#include "db/OPXConn.Model.Factory.h"
#include "db/OPXConn.Model.Firedac.Connection.h"
#include "db/OPXConnection.Pool.h"
#include "db/PoolManager.h"
#include "tests/db/DbTestSupport.h"
#include "tests/support/PgTestServer.h"

namespace
{
enum class TLinkDriver
{
    QPSQL,
    QODBC
};

std::string DriverName(const testing::TestParamInfo<TLinkDriver> &info)
{
    return info.param == TLinkDriver::QPSQL ? "QPSQL" : "QODBC";
}

class LostLinkTest : public ::testing::TestWithParam<TLinkDriver>
{
protected:
    void TearDown() override
    {
        if (!FOdbcName.isEmpty())
            QSqlDatabase::removeDatabase(FOdbcName);
    }

    // A connected connection to the test server over the driver under test.
    std::shared_ptr<IOPXConnection> Open()
    {
        if (GetParam() == TLinkDriver::QPSQL) {
            auto connection = NewPostgresConnection();
            connection->Connect();
            return connection;
        }
        // psqlODBC under the name /etc/odbcinst.ini gives it (package odbc-postgresql); a plain
        // connection string of its own, since it would keep the braces of a SQL Server one.
        FOdbcName = UniqueName(QStringLiteral("odbc"));
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), FOdbcName);
        database.setDatabaseName(QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=x;")
                                     .arg(PgTestServer::Host())
                                     .arg(PgTestServer::Port())
                                     .arg(PgTestServer::Database(), PgTestServer::User()));
        EXPECT_TRUE(database.open()) << database.lastError().text().toStdString();
        auto connection = TOPXConnModelFiredacConnection::New(database);
        EXPECT_TRUE(connection->Connected());
        return connection;
    }

    // The column "n" of the statement's first row, read through the layer.
    static int IntegerOf(const std::shared_ptr<IOPXConnection> &connection, const QString &sql)
    {
        return NewQuery(connection)->SQL(sql)->OpenDataSet()->FieldByName(QStringLiteral("n")).AsInteger();
    }

    static int BackendPid(const std::shared_ptr<IOPXConnection> &connection)
    {
        return IntegerOf(connection, QStringLiteral("select pg_backend_pid() as n"));
    }

    // Ends the backend from another connection, as a server restart or an administrator would,
    // and waits until the server has let it go.
    static void Terminate(int pid)
    {
        auto other = NewPostgresConnection();
        other->Connect();
        ASSERT_TRUE(Scalar(other, QStringLiteral("select pg_terminate_backend(%1)").arg(pid)).toBool());
        const QString stillThere = QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(pid);
        for (int i = 0; i < 500 && Scalar(other, stillThere).toInt() > 0; ++i)
            QThread::msleep(20);
    }

    QString FOdbcName;
};
} // namespace

TEST_P(LostLinkTest, TheStatementThatMeetsTheLostLinkFailsAndTheNextConnectMakesANewOne)
{
    // The pooled item keeps holding the same connection object through the loss and the reconnect.
    TOPXConnectionPoolItem item(Open());
    QStringList log;
    item.SetOnLog([&](const QString &line) { log << line; });
    TPoolItem<TOPXConnectionPoolItem> pooled(&item, false);
    const std::shared_ptr<IOPXConnection> connection = pooled.Acquire()->Connection();
    ASSERT_TRUE(connection->Connected());
    const int pid = BackendPid(connection);
    Terminate(pid);

    const QString message =
        MessageOf([&] { NewQuery(connection)->SQL(QStringLiteral("select 1 as one"))->OpenDataSet(); });
    EXPECT_TRUE(message.contains(QStringLiteral("terminating connection due to administrator command"))) << message.toStdString();
    EXPECT_FALSE(connection->Connected());
    // Nothing reconnects behind the caller's back.
    EXPECT_EQ(MessageOf([&] { NewQuery(connection)->SQL(QStringLiteral("select 1 as one"))->ExecSQL(); }),
              QStringLiteral("Connection is not active"));

    EXPECT_EQ(item.Connection(), connection);
    item.Connection()->Connect();
    EXPECT_TRUE(connection->Connected());
    const int newPid = BackendPid(connection);
    EXPECT_NE(newPid, pid);
    EXPECT_EQ(IntegerOf(connection, QStringLiteral("select 7 as n")), 7);
    connection->Events()->Log(QStringLiteral("still the item's sink"));
    EXPECT_EQ(log, QStringList{QStringLiteral("still the item's sink")});
    pooled.Release();
}

TEST_P(LostLinkTest, ATransactionCutByTheLostLinkIsNeitherCommittedNorReportedAsCommitted)
{
    auto connection = Open();
    const QString table = UniqueName(QStringLiteral("lost"));
    NewQuery(connection)->SQL(QStringLiteral("create table %1 (id integer)").arg(table))->ExecSQL();
    connection->StartTransaction();
    NewQuery(connection)->SQL(QStringLiteral("insert into %1 values (1)").arg(table))->ExecSQL();
    Terminate(BackendPid(connection));

    const QString message =
        MessageOf([&] { NewQuery(connection)->SQL(QStringLiteral("insert into %1 values (2)").arg(table))->ExecSQL(); });
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(connection->Connected());
    EXPECT_FALSE(connection->InTransaction());
    // Reconnecting does not make the lost transaction committable.
    connection->Connect();
    EXPECT_EQ(MessageOf([&] { connection->Commit(); }),
              QStringLiteral("The connection to the database was lost during the transaction: nothing of it was committed"));
    EXPECT_EQ(IntegerOf(connection, QStringLiteral("select count(*) as n from %1").arg(table)), 0);
    NewQuery(connection)->SQL(QStringLiteral("drop table %1").arg(table))->ExecSQL();
}

INSTANTIATE_TEST_SUITE_P(Drivers, LostLinkTest, ::testing::Values(TLinkDriver::QPSQL, TLinkDriver::QODBC), DriverName);
