// A server that goes away under an open connection and comes back: stopped as a service restart
// stops it (SIGTERM; for PostgreSQL its fast shutdown) or killed as a crash or a dropped network
// looks to the client (SIGKILL). The statement that meets the dead link fails with the engine's
// own message and leaves the connection reporting itself closed, so the caller's rule (connect
// again when Connected() is false) gets it working at the second try, on the data the server kept.
// Over QPSQL, QMYSQL (MariaDB), QIBASE (Firebird) and the layer's ODBC driver with FreeTDS (the
// SQL Server stand-in) with an owning connection, and over the layer's ODBC driver with psqlODBC
// through a wrapping connection.
//
// The servers are the test server scripts' second instances of these tests' own (see
// tests/db/CMakeLists.txt), never the shared ones.
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>
#include <gtest/gtest.h>
#include <ostream>

#include "db/OPXConn.Model.Factory.h"
#include "db/OPXConn.SqlConnection.h"
#include "tests/db/DbTestSupport.h"
#include "tests/support/TestServers.h"

namespace
{
enum class TRestartDriver
{
    QPSQL,
    PsqlOdbc,
    QMYSQL,
    QIBASE,
    FreeTDS
};

struct TRestartServer
{
    TTestEngine Engine;
    // The test server script and the variable that gives it its port.
    const char *Script;
    const char *PortVariable;
    // Where these tests' own server of the script listens.
    const char *RestartVariable;
    int DefaultPort;
};

const TRestartServer &ServerOf(TTestEngine engine)
{
    static const TRestartServer servers[] = {
        {TTestEngine::Postgres, "pg-test-server", "CARVONTEL_PG_PORT", "CARVONTEL_RESTART_PG_PORT",
         CARVONTEL_RESTART_PG_PORT_DEFAULT},
        {TTestEngine::MariaDB, "mariadb-test-server", "CARVONTEL_MARIADB_PORT", "CARVONTEL_RESTART_MARIADB_PORT",
         CARVONTEL_RESTART_MARIADB_PORT_DEFAULT},
        {TTestEngine::Firebird, "firebird-test-server", "CARVONTEL_FB_PORT", "CARVONTEL_RESTART_FB_PORT",
         CARVONTEL_RESTART_FB_PORT_DEFAULT},
        {TTestEngine::SqlServer, "mssql-test-server", "CARVONTEL_MSSQL_PORT", "CARVONTEL_RESTART_MSSQL_PORT",
         CARVONTEL_RESTART_MSSQL_PORT_DEFAULT},
    };
    for (const TRestartServer &server : servers) {
        if (server.Engine == engine)
            return server;
    }
    return servers[0];
}

int PortOf(TTestEngine engine)
{
    const TRestartServer &server = ServerOf(engine);
    return TestServers::PortFrom(server.RestartVariable, server.DefaultPort);
}

// Runs the engine's test server script on these tests' own server; its output, when it failed.
QString RunScript(TTestEngine engine, const QStringList &arguments)
{
    const TRestartServer &server = ServerOf(engine);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(server.PortVariable), QString::number(PortOf(engine)));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(CARVONTEL_SCRIPTS_DIR "/") + QLatin1String(server.Script), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QLatin1String(server.Script) + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ")
               + QString::fromLocal8Bit(process.readAll());
    return {};
}

struct TRestartCase
{
    TRestartDriver Driver;
    const char *Name;
    TTestEngine Server;
    // "TERM" or "KILL".
    const char *Signal;
    // What the statement that meets the dead link says, one of these.
    QStringList LostTexts;
    // What a connect says while the server is down.
    const char *DownText;
};

// libpq's, also inside psqlODBC's messages: the session's end as the server told it, or the
// closed socket when the server was killed before it could tell.
const QStringList PgLost{QStringLiteral("terminating connection due to administrator command"),
                         QStringLiteral("terminating connection due to unexpected postmaster exit"),
                         QStringLiteral("server closed the connection unexpectedly")};
const QStringList MySqlLost{QStringLiteral("Lost connection to server during query"), QStringLiteral("Server has gone away")};
const QStringList FirebirdLost{QStringLiteral("Error reading data from the connection."),
                               QStringLiteral("Error writing data to the connection.")};
// FreeTDS's: the first request on a link that the server closed fails as a general error (the
// driver marks the connection dead) or as 08S01; later ones as 08S01.
const QStringList FreeTdsLost{QStringLiteral("[FreeTDS][SQL Server]Unknown error"),
                              QStringLiteral("Communication link failure")};
const char *const FreeTdsDown = "Unable to connect: Adaptive Server is unavailable or does not exist";

const TRestartCase RestartCases[] = {
    {TRestartDriver::QPSQL, "QPSQL_SIGTERM", TTestEngine::Postgres, "TERM", PgLost, "Connection refused"},
    {TRestartDriver::QPSQL, "QPSQL_SIGKILL", TTestEngine::Postgres, "KILL", PgLost, "Connection refused"},
    {TRestartDriver::PsqlOdbc, "psqlODBC_SIGTERM", TTestEngine::Postgres, "TERM", PgLost, "Connection refused"},
    {TRestartDriver::PsqlOdbc, "psqlODBC_SIGKILL", TTestEngine::Postgres, "KILL", PgLost, "Connection refused"},
    {TRestartDriver::QMYSQL, "QMYSQL_SIGTERM", TTestEngine::MariaDB, "TERM", MySqlLost, "Can't connect to server"},
    {TRestartDriver::QMYSQL, "QMYSQL_SIGKILL", TTestEngine::MariaDB, "KILL", MySqlLost, "Can't connect to server"},
    {TRestartDriver::QIBASE, "QIBASE_SIGTERM", TTestEngine::Firebird, "TERM", FirebirdLost, "Unable to complete network request"},
    {TRestartDriver::QIBASE, "QIBASE_SIGKILL", TTestEngine::Firebird, "KILL", FirebirdLost, "Unable to complete network request"},
    {TRestartDriver::FreeTDS, "FreeTDS_SIGTERM", TTestEngine::SqlServer, "TERM", FreeTdsLost, FreeTdsDown},
    {TRestartDriver::FreeTDS, "FreeTDS_SIGKILL", TTestEngine::SqlServer, "KILL", FreeTdsLost, FreeTdsDown},
};

std::string CaseName(const testing::TestParamInfo<TRestartCase> &info)
{
    return info.param.Name;
}

void PrintTo(const TRestartCase &restartCase, std::ostream *os)
{
    *os << restartCase.Name;
}

class ServerRestartTest : public ::testing::TestWithParam<TRestartCase>
{
protected:
    void TearDown() override
    {
        if (!FOdbcName.isEmpty())
            QSqlDatabase::removeDatabase(FOdbcName);
        // A test that failed while the server was down leaves it up for the next.
        if (FDown)
            Start();
    }

    std::shared_ptr<IOPXConnection> Open()
    {
        if (GetParam().Driver == TRestartDriver::PsqlOdbc) {
            FOdbcName = UniqueName(QStringLiteral("odbc"));
            return ConnectOdbcToPostgres(FOdbcName, PortOf(TTestEngine::Postgres));
        }
        auto connection = NewConnectionTo(GetParam().Server, PortOf(GetParam().Server));
        connection->Connect();
        return connection;
    }

    // Ends the server by the case's signal.
    void Stop()
    {
        FDown = true;
        const QString stopped = RunScript(GetParam().Server, {QStringLiteral("kill"), QLatin1String(GetParam().Signal)});
        ASSERT_TRUE(stopped.isEmpty()) << stopped.toStdString();
    }

    // Starts it again on its kept data.
    void Start()
    {
        const QString started = RunScript(GetParam().Server, {QStringLiteral("start")});
        ASSERT_TRUE(started.isEmpty()) << started.toStdString();
        FDown = false;
    }

    void StopAndStart()
    {
        ASSERT_NO_FATAL_FAILURE(Stop());
        ASSERT_NO_FATAL_FAILURE(Start());
    }

    // Whether a message is one of the engine's reports of a dead link.
    bool SaysLinkLost(const QString &message) const
    {
        for (const QString &text : GetParam().LostTexts) {
            if (message.contains(text, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

    // A new table of one row, 1, inserted in a transaction left open.
    QString InsertInTransaction(const std::shared_ptr<IOPXConnection> &connection, const QString &prefix) const
    {
        const QString table = NewIdTable(connection, GetParam().Server, prefix);
        connection->StartTransaction();
        NewQuery(connection)->SQL(QStringLiteral("insert into %1 values (1)").arg(table))->ExecSQL();
        return table;
    }

    QString FOdbcName;
    bool FDown = false;
};

// The first column of a statement's first row, read through the layer.
QVariant ValueOf(const std::shared_ptr<IOPXConnection> &connection, const QString &sql)
{
    return NewQuery(connection)->SQL(sql)->OpenDataSet()->Fields(0).Value();
}
} // namespace

TEST_P(ServerRestartTest, AfterTheServerCameBackTheSecondTryWorksOnTheKeptData)
{
    auto connection = Open();
    const QString table = NewIdTable(connection, GetParam().Server, QStringLiteral("kept"));
    NewQuery(connection)->SQL(QStringLiteral("insert into %1 values (7)").arg(table))->ExecSQL();

    ASSERT_NO_FATAL_FAILURE(StopAndStart());

    // The caller's rule: connect again when the connection says it is not connected.
    QStringList failures;
    QVariant value;
    for (int attempt = 0; attempt < 2 && !value.isValid(); ++attempt) {
        try {
            if (!connection->Connected())
                connection->Connect();
            value = ValueOf(connection, QStringLiteral("select id from %1").arg(table));
        } catch (const Exception &e) {
            failures << e.Message();
            EXPECT_FALSE(connection->Connected()) << "still connected after: " << e.Message().toStdString();
        }
    }
    EXPECT_EQ(value.toInt(), 7) << failures.join(QStringLiteral(" | ")).toStdString();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(SaysLinkLost(failures[0])) << failures[0].toStdString();
    EXPECT_TRUE(connection->Connected());
    NewQuery(connection)->SQL(QStringLiteral("drop table %1").arg(table))->ExecSQL();
}

TEST_P(ServerRestartTest, ATransactionTheRestartCutIsNeverReportedCommitted)
{
    auto connection = Open();
    const QString table = InsertInTransaction(connection, QStringLiteral("cut"));

    ASSERT_NO_FATAL_FAILURE(StopAndStart());

    EXPECT_FALSE(MessageOf([&] { NewQuery(connection)->SQL(QStringLiteral("insert into %1 values (2)").arg(table))->ExecSQL(); })
                     .isEmpty());
    ASSERT_FALSE(connection->Connected());
    connection->Connect();
    // An array execution runs in a transaction of its own, and a plain statement on Firebird too:
    // neither may end the cut transaction nor commit on its own while the caller counts on it.
    const QString refused = QStringLiteral(
        "The connection to the database was lost during the transaction and the server rolled it back: end it with "
        "Rollback before running anything else on this connection");
    EXPECT_EQ(MessageOf([&] {
                  NewQuery(connection)
                      ->SQL(QStringLiteral("insert into %1 values (:id)").arg(table))
                      ->AddBatchParam(0, QStringLiteral("id"), 3)
                      ->AddBatchParam(1, QStringLiteral("id"), 4)
                      ->ExecSQL();
              }),
              refused);
    EXPECT_EQ(MessageOf([&] { NewQuery(connection)->SQL(QStringLiteral("insert into %1 values (5)").arg(table))->ExecSQL(); }),
              refused);
    EXPECT_EQ(MessageOf([&] { connection->Commit(); }),
              QStringLiteral("The connection to the database was lost during the transaction: nothing of it was committed"));
    EXPECT_EQ(RowCount(connection, table), 0);
    NewQuery(connection)->SQL(QStringLiteral("drop table %1").arg(table))->ExecSQL();
}

// The link dies between the transaction's last statement and its Commit: the Commit ends the
// transaction all the same (it may have reached the server), says that whether it was kept is
// unknown, and once connected again statements run without a Rollback first.
TEST_P(ServerRestartTest, ACommitThatMeetsTheLostLinkEndsTheTransaction)
{
    auto connection = Open();
    const QString table = InsertInTransaction(connection, QStringLiteral("commit"));

    ASSERT_NO_FATAL_FAILURE(StopAndStart());

    const QString message = MessageOf([&] { connection->Commit(); });
    const QString unknown =
        QStringLiteral(" (the connection was lost during the commit: whether the transaction was committed is unknown)");
    EXPECT_TRUE(message.endsWith(unknown)) << message.toStdString();
    // FreeTDS fails the first commit on a dead link without a diagnostic record (only its dead flag
    // tells): the Qt driver's own words are all there is.
    if (GetParam().Driver == TRestartDriver::FreeTDS)
        EXPECT_EQ(message, QStringLiteral("Unable to commit transaction") + unknown);
    else
        EXPECT_TRUE(SaysLinkLost(message)) << message.toStdString();
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_FALSE(connection->Connected());

    connection->Connect();
    NewQuery(connection)->SQL(QStringLiteral("insert into %1 values (2)").arg(table))->ExecSQL();
    EXPECT_EQ(ValueOf(connection, QStringLiteral("select max(id) from %1").arg(table)).toInt(), 2);
    EXPECT_EQ(RowCount(connection, table), 1) << "the restart came before the commit";
    // Nothing is left to end.
    EXPECT_NO_THROW(connection->Commit());
    NewQuery(connection)->SQL(QStringLiteral("drop table %1").arg(table))->ExecSQL();
}

// While the server is down a Connect fails with the engine's own message and leaves the connection
// closed; the Connect after the server came back works on the kept data.
TEST_P(ServerRestartTest, AConnectWhileTheServerIsDownFailsAndTheOneAfterItCameBackWorks)
{
    auto connection = Open();
    const QString table = NewIdTable(connection, GetParam().Server, QStringLiteral("down"));
    NewQuery(connection)->SQL(QStringLiteral("insert into %1 values (7)").arg(table))->ExecSQL();

    ASSERT_NO_FATAL_FAILURE(Stop());
    const QString lost = MessageOf([&] { ValueOf(connection, QStringLiteral("select id from %1").arg(table)); });
    EXPECT_TRUE(SaysLinkLost(lost)) << lost.toStdString();
    EXPECT_FALSE(connection->Connected());
    const QString refused = MessageOf([&] { connection->Connect(); });
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Cannot connect to the "))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QLatin1String(GetParam().DownText), Qt::CaseInsensitive)) << refused.toStdString();
    EXPECT_FALSE(connection->Connected());

    ASSERT_NO_FATAL_FAILURE(Start());
    connection->Connect();
    EXPECT_EQ(ValueOf(connection, QStringLiteral("select id from %1").arg(table)).toInt(), 7);
    NewQuery(connection)->SQL(QStringLiteral("drop table %1").arg(table))->ExecSQL();
}

INSTANTIATE_TEST_SUITE_P(Drivers, ServerRestartTest, ::testing::ValuesIn(RestartCases), CaseName);

// MariaDB ends a connection idle for longer than its wait_timeout; the next statement meets the
// dead link like after a restart.
TEST(ServerIdleTimeoutTest, MariaDbIdleDisconnectClosesTheConnectionAndTheSecondTryWorks)
{
    auto connection = NewConnectionTo(TTestEngine::MariaDB, PortOf(TTestEngine::MariaDB));
    connection->Connect();
    const int id = ValueOf(connection, QStringLiteral("select connection_id()")).toInt();
    Exec(connection, QStringLiteral("set session wait_timeout = 1"));
    // Until the server has let the session go.
    auto other = NewConnectionTo(TTestEngine::MariaDB, PortOf(TTestEngine::MariaDB));
    other->Connect();
    const QString stillThere = QStringLiteral("select count(*) from information_schema.processlist where id = %1").arg(id);
    for (int i = 0; i < 500 && Scalar(other, stillThere).toInt() > 0; ++i)
        QThread::msleep(20);
    ASSERT_EQ(Scalar(other, stillThere).toInt(), 0);

    const QString message = MessageOf([&] { ValueOf(connection, QStringLiteral("select 1")); });
    EXPECT_TRUE(message.contains(QLatin1String("server has gone away"), Qt::CaseInsensitive)) << message.toStdString();
    EXPECT_FALSE(connection->Connected());
    connection->Connect();
    EXPECT_EQ(ValueOf(connection, QStringLiteral("select 2")).toInt(), 2);
}

namespace
{
struct TReportCase
{
    TTestEngine Server;
    // The native code and the database text of the failure, as the Qt driver reports them.
    const char *Code;
    const char *Text;
    bool LinkLost;
};

// Reports that the servers here do not give on their own (MySQL 8, a shut-down database, a
// message with another SQLCODE), next to ones they do, judged on a live connection.
const TReportCase ReportCases[] = {
    {TTestEngine::Firebird, "-902", "Error reading data from the connection.", true},
    {TTestEngine::Firebird, "-902", "Error writing data to the connection.", true},
    {TTestEngine::Firebird, "-902", "Unable to complete network request to host \"127.0.0.1\". - Failed to establish a connection.", true},
    {TTestEngine::Firebird, "-902", "connection shutdown", true},
    {TTestEngine::Firebird, "-902", "database carvontel_test shutdown", true},
    {TTestEngine::Firebird, "-902", "database carvontel_test shutdown in progress", true},
    {TTestEngine::Firebird, "-901", "connection lost to database", true},
    {TTestEngine::Firebird, "-902", "", true},
    // A user's exception and a broken database say other things, or the same with another code.
    {TTestEngine::Firebird, "-836", "exception 1 - E_SHUT - connection shutdown", false},
    {TTestEngine::Firebird, "-902", "internal Firebird consistency check (can't continue after bugcheck)", false},
    {TTestEngine::Firebird, "-902", "I/O error during \"read\" operation for file \"x.fdb\" - Error while trying to read from file", false},
    {TTestEngine::Firebird, "-904", "lock conflict on no wait transaction - deadlock", false},
    {TTestEngine::MariaDB, "2013", "Lost connection to server during query", true},
    {TTestEngine::MariaDB, "2006", "Server has gone away", true},
    {TTestEngine::MariaDB, "1927", "Connection was killed", true},
    {TTestEngine::MariaDB, "1053", "Server shutdown in progress", true},
    {TTestEngine::MariaDB, "4031",
     "The client was disconnected by the server because of inactivity. See wait_timeout and interactive_timeout for "
     "configuring this behavior.",
     true},
    {TTestEngine::MariaDB, "1317", "Query execution was interrupted", false},
    {TTestEngine::MariaDB, "1205", "Lock wait timeout exceeded; try restarting transaction", false},
};

void PrintTo(const TReportCase &report, std::ostream *os)
{
    *os << report.Code << " \"" << report.Text << '"';
}

class LostLinkReportTest : public ::testing::TestWithParam<TReportCase>
{
};

std::string ReportName(const testing::TestParamInfo<TReportCase> &info)
{
    return (info.param.Server == TTestEngine::Firebird ? "Firebird_" : "MariaDB_") + std::to_string(info.index);
}
} // namespace

TEST_P(LostLinkReportTest, OnlyTheReportsOfADeadLinkCount)
{
    auto connection = NewConnectionTo(GetParam().Server, PortOf(GetParam().Server));
    connection->Connect();
    const QSqlError error(QStringLiteral("Could not fetch next item"), QString::fromUtf8(GetParam().Text),
                          QSqlError::StatementError, QString::fromLatin1(GetParam().Code));
    EXPECT_EQ(connection->Connection()->LinkLost(error), GetParam().LinkLost);
    EXPECT_TRUE(connection->Connected());
}

INSTANTIATE_TEST_SUITE_P(Reports, LostLinkReportTest, ::testing::ValuesIn(ReportCases), ReportName);
