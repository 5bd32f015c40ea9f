// A link that the server drops under an open connection: the statement that meets it fails with
// the engine's own message, the connection then reports itself closed, and the next Connect makes
// a fresh link (a new server session). Over QPSQL, QMYSQL (MariaDB), QIBASE (Firebird) and the
// layer's ODBC driver with FreeTDS (SQL Server, the field's engine) with an owning connection, and
// over the layer's ODBC driver with psqlODBC through a wrapping connection around a Qt connection
// opened by the test (the way the layer meets a connection that other code configured).
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <ostream>

#include "db/OPXConn.Model.Factory.h"
#include "db/OPXConn.Model.Firedac.Connection.h"
#include "db/OPXConnection.Pool.h"
#include "db/PoolManager.h"
#include "tests/db/DbTestSupport.h"
#include "tests/support/PgTestServer.h"

namespace
{
struct TLinkCase
{
    const char *Name;
    // The server behind the driver.
    TTestEngine Server;
    // A connection of the test's own made on psqlODBC and wrapped, rather than one of the layer's.
    bool WrappedPsqlOdbc;
    // What the engine says to the statement that meets the dropped link, one of these.
    QStringList LostTexts;
};

const TLinkCase LinkCases[] = {
    {"QPSQL", TTestEngine::Postgres, false, {QStringLiteral("terminating connection due to administrator command")}},
    {"psqlODBC", TTestEngine::Postgres, true, {QStringLiteral("terminating connection due to administrator command")}},
    {"QMYSQL", TTestEngine::MariaDB, false, {QStringLiteral("lost connection to server during query")}},
    {"QIBASE", TTestEngine::Firebird, false, {QStringLiteral("connection shutdown")}},
    // FreeTDS tells the first request on a link that the server closed as a general error (and
    // marks the connection dead) or, when its write already failed, as 08S01.
    {"FreeTDS", TTestEngine::SqlServer, false,
     {QStringLiteral("[FreeTDS][SQL Server]Unknown error"), QStringLiteral("Communication link failure")}},
};

std::string DriverName(const testing::TestParamInfo<TLinkCase> &info)
{
    return info.param.Name;
}

void PrintTo(const TLinkCase &linkCase, std::ostream *os)
{
    *os << linkCase.Name;
}

class LostLinkTest : public ::testing::TestWithParam<TLinkCase>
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
        if (!GetParam().WrappedPsqlOdbc)
            return ConnectTo(GetParam().Server);
        FOdbcName = UniqueName(QStringLiteral("odbc"));
        return ConnectOdbcToPostgres(FOdbcName);
    }

    // The column "n" of the statement's first row, read through the layer.
    static int IntegerOf(const std::shared_ptr<IOPXConnection> &connection, const QString &sql)
    {
        return NewQuery(connection)->SQL(sql)->OpenDataSet()->FieldByName(QStringLiteral("n")).AsInteger();
    }

    // The server's number for the connection's session.
    int SessionId(const std::shared_ptr<IOPXConnection> &connection) const
    {
        switch (GetParam().Server) {
        case TTestEngine::MariaDB:
            return IntegerOf(connection, QStringLiteral("select connection_id() as n"));
        case TTestEngine::Firebird:
            return IntegerOf(connection, QStringLiteral("select current_connection as n from rdb$database"));
        case TTestEngine::SqlServer:
            return IntegerOf(connection, QStringLiteral("SELECT @@SPID AS n"));
        default:
            return IntegerOf(connection, QStringLiteral("select pg_backend_pid() as n"));
        }
    }

    // Ends the session from another connection, as a server restart or an administrator would,
    // and waits until the server has let it go.
    void Terminate(int id) const
    {
        auto other = ConnectTo(GetParam().Server);
        QString stillThere;
        switch (GetParam().Server) {
        case TTestEngine::MariaDB:
            Exec(other, QStringLiteral("KILL %1").arg(id));
            stillThere = QStringLiteral("select count(*) from information_schema.processlist where id = %1").arg(id);
            break;
        case TTestEngine::Firebird:
            // Each statement here runs and commits on its own: the delete ends the attachment, and
            // every count reads a fresh snapshot of the monitoring tables.
            Exec(other, QStringLiteral("delete from mon$attachments where mon$attachment_id = %1").arg(id));
            stillThere = QStringLiteral("select count(*) from mon$attachments where mon$attachment_id = %1").arg(id);
            break;
        case TTestEngine::SqlServer:
            // The stand-in has closed the session's link when KILL returns: nothing to wait for.
            Exec(other, QStringLiteral("KILL %1").arg(id));
            return;
        default:
            ASSERT_TRUE(Scalar(other, QStringLiteral("select pg_terminate_backend(%1)").arg(id)).toBool());
            stillThere = QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(id);
            break;
        }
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
    const int pid = SessionId(connection);
    Terminate(pid);

    const QString message =
        MessageOf([&] { NewQuery(connection)->SQL(ScalarSelect(GetParam().Server, QStringLiteral("1 as one")))->OpenDataSet(); });
    EXPECT_TRUE(std::any_of(GetParam().LostTexts.begin(), GetParam().LostTexts.end(),
                            [&](const QString &text) { return message.contains(text, Qt::CaseInsensitive); }))
        << message.toStdString();
    EXPECT_FALSE(connection->Connected());
    // Nothing reconnects behind the caller's back.
    EXPECT_EQ(MessageOf([&] { NewQuery(connection)->SQL(ScalarSelect(GetParam().Server, QStringLiteral("1 as one")))->ExecSQL(); }),
              QStringLiteral("Connection is not active"));

    EXPECT_EQ(item.Connection(), connection);
    item.Connection()->Connect();
    EXPECT_TRUE(connection->Connected());
    const int newPid = SessionId(connection);
    EXPECT_NE(newPid, pid);
    EXPECT_EQ(IntegerOf(connection, ScalarSelect(GetParam().Server, QStringLiteral("7 as n"))), 7);
    connection->Events()->Log(QStringLiteral("still the item's sink"));
    EXPECT_EQ(log, QStringList{QStringLiteral("still the item's sink")});
    pooled.Release();
}

namespace
{
const QString LostCommit =
    QStringLiteral("The connection to the database was lost during the transaction: nothing of it was committed");
const QString LostStatement = QStringLiteral(
    "The connection to the database was lost during the transaction and the server rolled it back: end it with "
    "Rollback before running anything else on this connection");

// What a caller may run on the connection between the reconnect and the end of the cut transaction.
struct TBetween
{
    const char *Name;
    std::function<void(const std::shared_ptr<IOPXConnection> &, const QString &table)> Run;
};

const TBetween Betweens[] = {
    {"an array execution, which runs in a transaction of its own",
     [](const std::shared_ptr<IOPXConnection> &c, const QString &table) {
         NewQuery(c)
             ->SQL(QStringLiteral("insert into %1 values (:id)").arg(table))
             ->AddBatchParam(0, QStringLiteral("id"), 3)
             ->AddBatchParam(1, QStringLiteral("id"), 4)
             ->ExecSQL();
     }},
    {"a plain statement", [](const std::shared_ptr<IOPXConnection> &c,
                             const QString &table) { NewQuery(c)->SQL(QStringLiteral("insert into %1 values (5)").arg(table))->ExecSQL(); }},
    {"a query", [](const std::shared_ptr<IOPXConnection> &c,
                   const QString &table) { RowCount(c, table); }},
    {"a statement and commit",
     [](const std::shared_ptr<IOPXConnection> &c, const QString &table) {
         NewQuery(c)->SQL(QStringLiteral("insert into %1 values (6)").arg(table))->ExecSQLAndCommit();
     }},
    {"a new transaction", [](const std::shared_ptr<IOPXConnection> &c, const QString &) { c->StartTransaction(); }},
};
} // namespace

TEST_P(LostLinkTest, ATransactionCutByTheLostLinkIsNeitherCommittedNorReportedAsCommitted)
{
    auto connection = Open();
    const QString table = NewIdTable(connection, GetParam().Server, QStringLiteral("lost"));
    connection->StartTransaction();
    NewQuery(connection)->SQL(QStringLiteral("insert into %1 values (1)").arg(table))->ExecSQL();
    Terminate(SessionId(connection));

    const QString message =
        MessageOf([&] { NewQuery(connection)->SQL(QStringLiteral("insert into %1 values (2)").arg(table))->ExecSQL(); });
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(connection->Connected());
    // The cut transaction is still the caller's to end.
    EXPECT_TRUE(connection->InTransaction());
    connection->Connect();

    // Nothing that runs between the reconnect and the caller's Commit ends the cut transaction, and
    // nothing of it runs: it would commit on its own while the caller still counts on its
    // transaction.
    for (const TBetween &between : Betweens)
        EXPECT_EQ(MessageOf([&] { between.Run(connection, table); }), LostStatement) << between.Name;
    EXPECT_TRUE(connection->InTransaction());
    EXPECT_EQ(MessageOf([&] { connection->Commit(); }), LostCommit);

    // Ended: the connection serves the next statements, and nothing was kept.
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(RowCount(connection, table), 0);
    connection->StartTransaction();
    NewQuery(connection)->SQL(QStringLiteral("insert into %1 values (7)").arg(table))->ExecSQL();
    connection->Commit();
    EXPECT_EQ(RowCount(connection, table), 1);
    NewQuery(connection)->SQL(QStringLiteral("drop table %1").arg(table))->ExecSQL();
}

TEST_P(LostLinkTest, ACutTransactionEndsWithRollbackLevelByLevel)
{
    auto connection = Open();
    const QString table = NewIdTable(connection, GetParam().Server, QStringLiteral("lostrb"));

    // Rolled back: a success, as the server rolled it back already.
    connection->StartTransaction();
    NewQuery(connection)->SQL(QStringLiteral("insert into %1 values (1)").arg(table))->ExecSQL();
    Terminate(SessionId(connection));
    MessageOf([&] { NewQuery(connection)->SQL(ScalarSelect(GetParam().Server, QStringLiteral("1 as one")))->OpenDataSet(); });
    connection->Connect();
    connection->Rollback();
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(RowCount(connection, table), 0);

    // A nested transaction: rolling back the inner level leaves the outer one cut, and its Commit
    // raises. (Not over psqlODBC here: the layer takes an ODBC connection for SQL Server's and
    // writes SQL Server's savepoints, which PostgreSQL does not speak.)
    if (GetParam().WrappedPsqlOdbc) {
        NewQuery(connection)->SQL(QStringLiteral("drop table %1").arg(table))->ExecSQL();
        return;
    }
    connection->StartTransaction();
    NewQuery(connection)->SQL(QStringLiteral("insert into %1 values (2)").arg(table))->ExecSQL();
    connection->StartTransaction();
    Terminate(SessionId(connection));
    MessageOf([&] { NewQuery(connection)->SQL(QStringLiteral("insert into %1 values (3)").arg(table))->ExecSQL(); });
    connection->Connect();
    connection->Rollback();
    EXPECT_EQ(MessageOf([&] { NewQuery(connection)->SQL(QStringLiteral("insert into %1 values (4)").arg(table))->ExecSQL(); }),
              LostStatement);
    EXPECT_EQ(MessageOf([&] { connection->Commit(); }), LostCommit);
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(RowCount(connection, table), 0);
    NewQuery(connection)->SQL(QStringLiteral("drop table %1").arg(table))->ExecSQL();
}

TEST_P(LostLinkTest, AStatementWhoseOwnTransactionTheLossCutLeavesNothingToEnd)
{
    // An array execution (and on Firebird every statement) runs in a transaction of the layer's own:
    // its failure is the whole report, and the caller, who opened no transaction, goes on after a
    // reconnect without a Rollback.
    auto connection = Open();
    const QString table = NewIdTable(connection, GetParam().Server, QStringLiteral("lostown"));
    Terminate(SessionId(connection));
    EXPECT_FALSE(MessageOf([&] { Betweens[0].Run(connection, table); }).isEmpty());
    EXPECT_FALSE(connection->InTransaction());
    if (!connection->Connected())
        connection->Connect();
    Betweens[0].Run(connection, table);
    Betweens[1].Run(connection, table);
    EXPECT_EQ(RowCount(connection, table), 3);
    NewQuery(connection)->SQL(QStringLiteral("drop table %1").arg(table))->ExecSQL();
}

TEST_P(LostLinkTest, AStatementAndCommitThatMeetsTheLossEndsItsOwnTransaction)
{
    // ExecSQLAndCommit rolls back what it started when its statement fails: the connection is not
    // left waiting for a Rollback nobody will send.
    auto connection = Open();
    const QString table = NewIdTable(connection, GetParam().Server, QStringLiteral("lostsc"));
    Terminate(SessionId(connection));
    EXPECT_FALSE(MessageOf([&] { NewQuery(connection)->SQL(QStringLiteral("insert into %1 values (1)").arg(table))->ExecSQLAndCommit(); })
                     .isEmpty());
    EXPECT_FALSE(connection->InTransaction());
    if (!connection->Connected())
        connection->Connect();
    NewQuery(connection)->SQL(QStringLiteral("insert into %1 values (2)").arg(table))->ExecSQLAndCommit();
    EXPECT_EQ(RowCount(connection, table), 1);
    NewQuery(connection)->SQL(QStringLiteral("drop table %1").arg(table))->ExecSQL();
}

TEST_P(LostLinkTest, ADisconnectInsideATransactionIsNotACommit)
{
    auto connection = Open();
    const QString table = NewIdTable(connection, GetParam().Server, QStringLiteral("lostdc"));
    connection->StartTransaction();
    NewQuery(connection)->SQL(QStringLiteral("insert into %1 values (1)").arg(table))->ExecSQL();
    connection->Disconnect();
    connection->Connect();
    EXPECT_EQ(MessageOf([&] { Betweens[1].Run(connection, table); }), LostStatement);
    EXPECT_EQ(MessageOf([&] { connection->Commit(); }), LostCommit);
    EXPECT_EQ(RowCount(connection, table), 0);
    NewQuery(connection)->SQL(QStringLiteral("drop table %1").arg(table))->ExecSQL();
}

// A statement that the server refuses on a live link is no lost link: it fails with the server's
// words, and the connection stays connected on the same server session.
TEST_P(LostLinkTest, AStatementTheServerRefusesLeavesTheLinkAsItWas)
{
    auto connection = Open();
    const int session = SessionId(connection);
    const QString table = UniqueName(QStringLiteral("refused"), GetParam().Server);
    // Never made.
    const QString missing = table + QLatin1Char('x');
    DropTableIfExists(connection, GetParam().Server, table);
    Exec(connection, QStringLiteral("create table %1 (id integer not null primary key)").arg(table));
    Exec(connection, QStringLiteral("insert into %1 values (1)").arg(table));
    const struct
    {
        const char *Name;
        QString Sql;
        // The server's words, one of these (in any case).
        QStringList Words;
    } refusals[] = {
        {"a missing table", QStringLiteral("select id from %1").arg(missing), {missing}},
        {"a duplicate key", QStringLiteral("insert into %1 values (1)").arg(table),
         {QStringLiteral("duplicate"), QStringLiteral("violation")}},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.Name);
        const QString message = MessageOf([&] { NewQuery(connection)->SQL(refusal.Sql)->ExecSQL(); });
        EXPECT_TRUE(std::any_of(refusal.Words.begin(), refusal.Words.end(),
                                [&](const QString &word) { return message.contains(word, Qt::CaseInsensitive); }))
            << message.toStdString();
        ASSERT_TRUE(connection->Connected()) << message.toStdString();
        EXPECT_EQ(SessionId(connection), session);
    }
    EXPECT_EQ(RowCount(connection, table), 1);
    Exec(connection, QStringLiteral("drop table %1").arg(table));
}

INSTANTIATE_TEST_SUITE_P(Drivers, LostLinkTest, ::testing::ValuesIn(LinkCases), DriverName);
