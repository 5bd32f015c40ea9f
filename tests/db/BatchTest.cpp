// A batch of several statements run through the layer: over its ODBC driver (OPXODBC) with FreeTDS
// to the SQL Server stand-in, as the utility reaches SQL Server, and with psqlODBC to the PostgreSQL
// test server; over Qt's PostgreSQL and MySQL drivers, whose engines take batches too. A statement
// of the batch that fails after the first result with rows is a failure of the run, with the
// server's message, whichever way the batch was run (Open, OpenDataSet, ExecSQL), and the
// connection serves the next statement; a link lost while the rest of the batch is read is a lost
// link.
#include <QSqlDatabase>
#include <gtest/gtest.h>
#include <functional>
#include <ostream>

#include "db/OPXConn.Model.Factory.h"
#include "tests/db/DbTestSupport.h"

namespace
{
struct TBatchTarget
{
    const char *Name;
    TTestEngine Server;
    // Over psqlODBC, through a wrapping connection (as the layer meets an ODBC connection that other
    // code made); otherwise through a connection of the layer's own to the engine's test server.
    bool WrappedPsqlOdbc;
    // What the server says of a duplicate primary key, and of a division by zero (nullptr: the
    // engine gives NULL instead).
    const char *DuplicateKey;
    const char *DivisionByZero;
    // Whether ExecSQL takes a batch: MySQL's prepared statements hold one statement each.
    bool ExecSqlTakesBatches;
    // A batch that ends its own session with its third statement, after a first result of one row
    // and a second one of many.
    const char *EndsItsSession;
};

const char *const PgEndsItsSession = "SELECT 1 AS a; SELECT n, 'padding of a row of the second result' AS pad FROM "
                                     "generate_series(1, 20000) AS g(n); SELECT pg_terminate_backend(pg_backend_pid()) AS t";

const TBatchTarget BatchTargets[] = {
    // The stand-in runs the batch on PostgreSQL. It sends a reply in packets as they fill: the
    // first result has reached FreeTDS whole, and the second one in part, when the third statement
    // ends the server's session.
    {"FreeTDS", TTestEngine::SqlServer, false, "Violation of PRIMARY KEY constraint", "Divide by zero error encountered",
     true, PgEndsItsSession},
    {"psqlODBC", TTestEngine::Postgres, true, "duplicate key value violates unique constraint", "division by zero", true,
     PgEndsItsSession},
    {"QPSQL", TTestEngine::Postgres, false, "duplicate key value violates unique constraint", "division by zero", true,
     PgEndsItsSession},
    {"QMYSQL", TTestEngine::MariaDB, false, "Duplicate entry '1' for key 'PRIMARY'", nullptr, false,
     "SELECT 1 AS a; SELECT seq, 'padding of a row of the second result' AS pad FROM seq_1_to_20000; "
     "KILL CONNECTION_ID()"},
};

void PrintTo(const TBatchTarget &target, std::ostream *os)
{
    *os << target.Name;
}

std::string BatchTargetName(const testing::TestParamInfo<TBatchTarget> &info)
{
    return info.param.Name;
}

// The ways of running a statement that may return rows.
struct TRun
{
    const char *Name;
    bool ExecSql;
    std::function<void(const std::shared_ptr<IOPXConnection> &, const QString &sql)> Run;
};

const TRun Runs[] = {
    {"Open", false, [](const std::shared_ptr<IOPXConnection> &c, const QString &sql) { NewQuery(c)->SQL(sql)->Open(); }},
    {"OpenDataSet", false,
     [](const std::shared_ptr<IOPXConnection> &c, const QString &sql) { NewQuery(c)->SQL(sql)->OpenDataSet(); }},
    {"ExecSQL", true, [](const std::shared_ptr<IOPXConnection> &c, const QString &sql) { NewQuery(c)->SQL(sql)->ExecSQL(); }},
};

class BatchTest : public ::testing::TestWithParam<TBatchTarget>
{
protected:
    void SetUp() override
    {
        if (GetParam().WrappedPsqlOdbc) {
            FOdbcName = UniqueName(QStringLiteral("odbc"));
            FConnection = ConnectOdbcToPostgres(FOdbcName);
        } else {
            FConnection = ConnectTo(GetParam().Server);
        }
        ASSERT_TRUE(FConnection->Connected());
        FTable = UniqueName(QStringLiteral("batch"));
        Exec(FConnection, QStringLiteral("DROP TABLE IF EXISTS ") + FTable);
        Exec(FConnection, QStringLiteral("CREATE TABLE %1 (id int PRIMARY KEY)").arg(FTable));
        Exec(FConnection, QStringLiteral("INSERT INTO %1 (id) VALUES (1)").arg(FTable));
    }

    void TearDown() override
    {
        if (FConnection && !FConnection->Connected())
            FConnection->Connect();
        if (FConnection)
            Exec(FConnection, QStringLiteral("DROP TABLE IF EXISTS ") + FTable);
        FConnection.reset();
        if (!FOdbcName.isEmpty())
            QSqlDatabase::removeDatabase(FOdbcName);
    }

    // The connection answers the next statement.
    void ExpectConnectionGoesOn() const
    {
        EXPECT_TRUE(FConnection->Connected());
        EXPECT_EQ(NewQuery(FConnection)->SQL(QStringLiteral("SELECT 7 AS n"))->OpenDataSet()->FieldByName(QStringLiteral("n")).AsInteger(),
                  7);
    }

    std::shared_ptr<IOPXConnection> FConnection;
    QString FTable;
    QString FOdbcName;
};
} // namespace

// A statement that fails after the batch's first rows: the failure is the run's, whether the rows
// were read into a dataset or not.
TEST_P(BatchTest, AStatementThatFailsAfterTheFirstRowsFailsTheRun)
{
    struct TCase
    {
        const char *Name;
        QString Sql;
        const char *Message;
    };
    const TCase cases[] = {
        {"a duplicate key between two results",
         QStringLiteral("SELECT 1 AS a; INSERT INTO %1 (id) VALUES (1); SELECT 3 AS b").arg(FTable), GetParam().DuplicateKey},
        {"a duplicate key at the end", QStringLiteral("SELECT 1 AS a; INSERT INTO %1 (id) VALUES (1)").arg(FTable),
         GetParam().DuplicateKey},
        {"a division by zero in the rows of a later result",
         QStringLiteral("SELECT 1 AS a; SELECT 10 / (id - 1) AS q FROM %1").arg(FTable), GetParam().DivisionByZero},
    };
    for (const TCase &c : cases) {
        if (!c.Message)
            continue;
        for (const TRun &run : Runs) {
            if (run.ExecSql && !GetParam().ExecSqlTakesBatches)
                continue;
            SCOPED_TRACE(std::string(c.Name) + ", " + run.Name);
            const QString message = MessageOf([&] { run.Run(FConnection, c.Sql); });
            EXPECT_TRUE(message.contains(QString::fromLatin1(c.Message))) << message.toStdString();
            ExpectConnectionGoesOn();
        }
    }
    EXPECT_EQ(RowCount(FConnection, FTable), 1);
}

// A batch whose every statement succeeds gives the first result's rows, and its later statements
// have run.
TEST_P(BatchTest, ABatchThatSucceedsGivesItsFirstRowsAndRunsToItsEnd)
{
    auto data = NewQuery(FConnection)
                    ->SQL(QStringLiteral("SELECT 1 AS a UNION ALL SELECT 2 ORDER BY a; INSERT INTO %1 (id) VALUES (2); "
                                         "SELECT 3 AS b; INSERT INTO %1 (id) VALUES (3)")
                              .arg(FTable))
                    ->OpenDataSet();
    QList<int> values;
    for (data->First(); !data->Eof(); data->Next())
        values << data->FieldByName(QStringLiteral("a")).AsInteger();
    EXPECT_EQ(values, (QList<int>{1, 2}));
    EXPECT_EQ(RowCount(FConnection, FTable), 3);
    ExpectConnectionGoesOn();
}

// A link that the server drops while the rest of the batch is read is a lost link: the run fails,
// the connection reports itself closed, and the next connect makes a new one.
TEST_P(BatchTest, ALinkLostWhileTheRestOfTheBatchIsReadIsALostLink)
{
    EXPECT_FALSE(MessageOf([&] { NewQuery(FConnection)->SQL(QString::fromLatin1(GetParam().EndsItsSession))->OpenDataSet(); })
                     .isEmpty());
    EXPECT_FALSE(FConnection->Connected());
    FConnection->Connect();
    ExpectConnectionGoesOn();
}

INSTANTIATE_TEST_SUITE_P(Drivers, BatchTest, ::testing::ValuesIn(BatchTargets), BatchTargetName);
