/*
 * Tests the layer's connection model against each test engine and against SQLite. It covers
 * connecting, disconnecting and reconnecting, transactions and nested savepoints, when a connect
 * rebuilds the driver link and rewrites the physical connection's parameter list, and how failures
 * to connect are worded and passed to the Events handler. Most tests build a connection with the
 * shared test helpers, drive it through IOPXConnection, and inspect the TOPXSqlConnection or
 * TOPXDriverLink behind it. The wrapping tests hand the layer a Qt connection or component made
 * outside it, and check that the layer only uses that component and leaves it to its owner.
 */
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "db/OPXConn.Model.Factory.h"
#include "db/OPXConn.Model.Firedac.Connection.h"
#include "db/OPXConn.OdbcDriver.h"
#include "db/OPXConn.SqlConnection.h"
#include "tests/db/DbTestSupport.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestServers.h"

namespace
{
// Requires a connection of class TOPXConnModelFiredacConnection. The tests use the address of its
// driver link to tell which set-up a connect made.
const TOPXDriverLink *LinkOf(const std::shared_ptr<IOPXConnection> &connection)
{
    return static_cast<TOPXConnModelFiredacConnection &>(*connection).DriverLink();
}

class ConnectionEngineTest : public ::testing::TestWithParam<TTestEngine>
{
};
} // namespace

// Disconnect and Connect both return the connection itself. The second scalar query shows that the
// reconnect really reached the server again.
TEST_P(ConnectionEngineTest, ConnectDisconnectAndReconnect)
{
    auto connection = ConnectTo(GetParam());
    EXPECT_TRUE(connection->Connected());
    EXPECT_EQ(Scalar(connection, ScalarSelect(GetParam(), QStringLiteral("1"))).toInt(), 1);

    EXPECT_EQ(connection->Disconnect(), connection);
    EXPECT_FALSE(connection->Connected());
    EXPECT_EQ(connection->Connect(), connection);
    EXPECT_TRUE(connection->Connected());
    EXPECT_EQ(Scalar(connection, ScalarSelect(GetParam(), QStringLiteral("2"))).toInt(), 2);
}

// The rollback comes first and the commit second, so each count starts from a known table: 0 rows
// after the rollback, then the single row 2.
TEST_P(ConnectionEngineTest, CommitKeepsAndRollbackDropsTheTransactionsRows)
{
    auto connection = ConnectTo(GetParam());
    const QString table = UniqueName(QStringLiteral("tx"), GetParam());
    DropTableIfExists(connection, GetParam(), table);
    Exec(connection, QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(table));

    EXPECT_FALSE(connection->InTransaction());
    connection->StartTransaction();
    EXPECT_TRUE(connection->InTransaction());
    Exec(connection, QStringLiteral("INSERT INTO %1 VALUES (1)").arg(table));
    connection->Rollback();
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Scalar(connection, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0);

    connection->StartTransaction();
    Exec(connection, QStringLiteral("INSERT INTO %1 VALUES (2)").arg(table));
    EXPECT_EQ(connection->Commit(), connection);
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Scalar(connection, QStringLiteral("SELECT SUM(id) FROM %1").arg(table)).toInt(), 2);

    // A transaction inside a transaction is a savepoint: its rollback keeps the outer work.
    connection->StartTransaction();
    Exec(connection, QStringLiteral("INSERT INTO %1 VALUES (10)").arg(table));
    connection->StartTransaction();
    Exec(connection, QStringLiteral("INSERT INTO %1 VALUES (100)").arg(table));
    connection->Rollback();
    // After the inner rollback the outer transaction is still open, and only the savepoint's row
    // 100 is gone.
    EXPECT_TRUE(connection->InTransaction());
    connection->Commit();
    // The sum is 2 from the earlier commit plus 10 from the outer transaction, which gives 12. It
    // would be 112 if the savepoint's rollback had not dropped the row 100.
    EXPECT_EQ(Scalar(connection, QStringLiteral("SELECT SUM(id) FROM %1").arg(table)).toInt(), 12);
    Exec(connection, QStringLiteral("DROP TABLE %1").arg(table));
}

// A Connect on an open connection must not read Params again. The database and library are changed
// to values that could not be opened, yet the link pointer and the connected state stay as they
// were.
TEST_P(ConnectionEngineTest, ConnectOnAConnectedConnectionSetsNothingUpAgain)
{
    auto connection = ConnectTo(GetParam());
    const TOPXDriverLink *link = LinkOf(connection);
    ASSERT_NE(link, nullptr);
    connection->Params()->Database(QStringLiteral("elsewhere"))->Lib(QStringLiteral("libnothing.so"));
    connection->Connect();
    EXPECT_EQ(LinkOf(connection), link);
    EXPECT_TRUE(connection->Connected());
}

// VendorLib is empty after the default connect. After a Disconnect, the next Connect takes the new
// Lib into a new link, built from the current parameters.
TEST_P(ConnectionEngineTest, EveryConnectAfterADisconnectSetsUpAgainAndReplacesTheLink)
{
    auto connection = ConnectTo(GetParam());
    EXPECT_EQ(LinkOf(connection)->VendorLib(), QString());
    connection->Disconnect();
    // SQL Server's library is the ODBC driver itself, named by its file here.
    const QString library = GetParam() == TTestEngine::SqlServer ? QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so")
                                                                  : QStringLiteral("libc.so.6");
    connection->Params()->Lib(library);
    connection->Connect();
    EXPECT_TRUE(connection->Connected());
    EXPECT_EQ(LinkOf(connection)->VendorLib(), library);
}

INSTANTIATE_TEST_SUITE_P(Engines, ConnectionEngineTest, ::testing::ValuesIn(AllTestEngines()), EngineName);

TEST(ConnectionTest, SetUpWritesTheParameterListInOrder)
{
    auto connection = NewConnection();
    connection->Params()
        ->Driver(TOPXDriverConn::opxSQLite)
        ->Database(QStringLiteral(":memory:"))
        ->UserName(QStringLiteral("u"))
        ->Password(QStringLiteral("p"))
        ->Server(QStringLiteral("given"))
        ->AppName(QStringLiteral("app"))
        ->AutoCommit(false)
        ->AddParam(QStringLiteral("Server"), QStringLiteral("extra"));
    connection->Connect();
    const TOPXSqlConnection *physical = connection->Connection();
    EXPECT_EQ(physical->DriverName(), QStringLiteral("SQLite"));
    EXPECT_FALSE(physical->AutoCommit());
    // AddParam with the key Server replaced the value set by Server in place, so the list holds
    // one Server entry, with the value extra, at Server's position. AutoCommit ends up in the
    // connection's own flag rather than in the list, and Driver becomes the driver name.
    const TOPXNameValueList expected = {{QStringLiteral("Database"), QStringLiteral(":memory:")},
                                        {QStringLiteral("User_Name"), QStringLiteral("u")},
                                        {QStringLiteral("Password"), QStringLiteral("p")},
                                        {QStringLiteral("Server"), QStringLiteral("extra")},
                                        {QStringLiteral("ApplicationName"), QStringLiteral("app")}};
    EXPECT_EQ(physical->Params(), expected);
    // The link's library is the Lib parameter, empty by default.
    EXPECT_EQ(LinkOf(connection)->VendorLib(), QString());
}

// A port of 0 or below leaves no Port entry, so Param reads empty, while 5432 is written as its
// decimal text. SQLite in memory lets the connect succeed without any server.
TEST(ConnectionTest, APortIsWrittenOnlyWhenPositive)
{
    for (int port : {0, -1, 5432}) {
        auto connection = NewConnection();
        connection->Params()->Driver(TOPXDriverConn::opxSQLite)->Database(QStringLiteral(":memory:"))->Port(port);
        connection->Connect();
        EXPECT_EQ(connection->Connection()->Param(QStringLiteral("Port")), port > 0 ? QString::number(port) : QString())
            << port;
    }
}

// An extra key given to AddParam reaches the server connection, where connect_timeout only has to
// be accepted. The application name, database and user are read back from the server itself.
TEST(ConnectionTest, APostgresConnectionCarriesItsParametersToTheServer)
{
    auto connection = NewPostgresConnection();
    connection->Params()->AppName(QStringLiteral("carvontel test"))->AddParam(QStringLiteral("connect_timeout"), QStringLiteral("5"));
    connection->Connect();
    EXPECT_EQ(Scalar(connection, QStringLiteral("SELECT current_setting('application_name')")).toString(),
              QStringLiteral("carvontel test"));
    EXPECT_EQ(Scalar(connection, QStringLiteral("SELECT current_database()")).toString(), PgTestServer::Database());
    EXPECT_EQ(Scalar(connection, QStringLiteral("SELECT current_user")).toString(), PgTestServer::User());
}

// Connect reads Database again after a Disconnect. The table only_in_a, made in a.db, is absent
// from b.db and present again after switching back, so each connect opened the file named at that
// time.
TEST(ConnectionTest, ADisconnectedConnectionTakesTheNewDatabaseAtTheNextConnect)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto connection = NewConnection();
    connection->Params()->Driver(TOPXDriverConn::opxSQLite)->Database(dir.filePath(QStringLiteral("a.db")));
    connection->Connect();
    Exec(connection, QStringLiteral("CREATE TABLE only_in_a (id INTEGER)"));
    connection->Disconnect();
    connection->Params()->Database(dir.filePath(QStringLiteral("b.db")));
    connection->Connect();
    EXPECT_EQ(Scalar(connection, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'only_in_a'")).toInt(), 0);
    connection->Disconnect();
    connection->Params()->Database(dir.filePath(QStringLiteral("a.db")));
    connection->Connect();
    EXPECT_EQ(Scalar(connection, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'only_in_a'")).toInt(), 1);
}

namespace
{
// A server engine with nothing listening where the connection looks for it.
class ConnectFailureTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    // Port 1 is taken as a port where nothing listens, so Connect fails while every other
    // parameter stays that of the engine's test server.
    std::shared_ptr<IOPXConnection> Unreachable() const
    {
        auto connection = NewConnectionTo(GetParam());
        connection->Params()->Port(1);
        return connection;
    }
    // The fixed start of every message for a failure to connect, built from the engine's driver
    // name.
    QString Prefix() const
    {
        return QStringLiteral("Cannot connect to the %1 database: ").arg(OPXDriverConnToString(DriverOf(GetParam())));
    }
};
} // namespace

// A handler that returns true ends the failure there: Connect returns normally, the connection
// stays closed, and the handler is given the prefixed message.
TEST_P(ConnectFailureTest, AHandlerThatAnswersTrueSwallowsTheFailureToConnect)
{
    auto connection = Unreachable();
    QStringList seen;
    connection->Events()->OnHandleException([&](const Exception &E) {
        seen << E.Message();
        return true;
    });
    EXPECT_EQ(connection->Connect(), connection);
    EXPECT_FALSE(connection->Connected());
    ASSERT_EQ(seen.size(), 1); // asked once, no second attempt
    EXPECT_TRUE(seen[0].startsWith(Prefix())) << seen[0].toStdString();
}

// The message must blame the connection and not the loading of the client library. A handler that
// returns false is still asked once, and the same message is then thrown unchanged.
TEST_P(ConnectFailureTest, WithoutAHandlerOrWhenItDeclinesTheFailurePropagates)
{
    auto connection = Unreachable();
    const QString message = MessageOf([&] { connection->Connect(); });
    EXPECT_TRUE(message.startsWith(Prefix())) << message.toStdString();
    EXPECT_FALSE(message.toLower().contains(QStringLiteral("cannot load vendor library")));
    EXPECT_FALSE(connection->Connected());

    int asked = 0;
    connection->Events()->OnHandleException([&](const Exception &) {
        ++asked;
        return false;
    });
    EXPECT_EQ(MessageOf([&] { connection->Connect(); }), message);
    EXPECT_EQ(asked, 1);
}

INSTANTIATE_TEST_SUITE_P(Servers, ConnectFailureTest,
                         ::testing::Values(TTestEngine::Postgres, TTestEngine::MariaDB, TTestEngine::Firebird), EngineName);

// Each case checks four parts of the message: the fixed prefix, the driver's own words, the place
// in parentheses at the end, and the absence of the password set for every case.
TEST(ConnectFailureTest, TheMessageNamesWhereTheConnectionWentButNeverThePassword)
{
    const QString secret = QStringLiteral("Senha-Errada-7");
    struct TCase
    {
        const char *Name;
        TTestEngine Engine;
        int Port;         // 0: the engine's test server
        QString Server;   // empty: the test server's host
        QString Database; // empty: the test server's database
        QString DriverWords;
        // The parenthesised server, port, database and user that must close the message, after a
        // space.
        QString Where;
    };
    const QString pgPort = QString::number(PgTestServer::Port());
    const QString mariaPort = QString::number(MariaDbTestServer::Port());
    const QString fbPort = QString::number(FirebirdTestServer::Port());
    // SQL Server's server value joins host and port with a comma, so the port appears only inside
    // the quoted server.
    const QString standIn = QStringLiteral("127.0.0.1,%1").arg(MssqlTestServer::Port());
    const TCase cases[] = {
        {"PostgreSQL, nothing listening", TTestEngine::Postgres, 1, {}, {}, QStringLiteral("Connection refused"),
         QStringLiteral(R"((server "127.0.0.1", port 1, database "carvontel_test", user "postgres"))")},
        // The test server lets any password in: a database it lacks refuses the login instead.
        {"PostgreSQL, no such database", TTestEngine::Postgres, 0, {}, QStringLiteral("carvontel_nao_existe"),
         QStringLiteral(R"(database "carvontel_nao_existe" does not exist)"),
         QStringLiteral(R"((server "127.0.0.1", port %1, database "carvontel_nao_existe", user "postgres"))").arg(pgPort)},
        {"MariaDB, nothing listening", TTestEngine::MariaDB, 1, {}, {}, QStringLiteral("Can't connect to server"),
         QStringLiteral(R"((server "127.0.0.1", port 1, database "carvontel_test", user "carvontel"))")},
        {"MariaDB, wrong password", TTestEngine::MariaDB, 0, {}, {}, QStringLiteral("Access denied for user 'carvontel'"),
         QStringLiteral(R"((server "127.0.0.1", port %1, database "carvontel_test", user "carvontel"))").arg(mariaPort)},
        {"Firebird, nothing listening", TTestEngine::Firebird, 1, {}, {}, QStringLiteral("Unable to complete network request"),
         QStringLiteral(R"((server "127.0.0.1", port 1, database "carvontel_test", user "SYSDBA"))")},
        {"Firebird, wrong password", TTestEngine::Firebird, 0, {}, {},
         QStringLiteral("Your user name and password are not defined"),
         QStringLiteral(R"((server "127.0.0.1", port %1, database "carvontel_test", user "SYSDBA"))").arg(fbPort)},
        // SQL Server's server as the settings give it: host and port in one, no port apart.
        {"SQL Server, nothing listening", TTestEngine::SqlServer, -1, QStringLiteral("127.0.0.1,1"), {},
         QStringLiteral("[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not exist"),
         QStringLiteral(R"((server "127.0.0.1,1", database "dbo", user "sa"))")},
        {"SQL Server, wrong password", TTestEngine::SqlServer, -1, standIn, {},
         QStringLiteral("[FreeTDS][SQL Server]Login failed for user 'sa'."),
         QStringLiteral(R"((server "%1", database "dbo", user "sa"))").arg(standIn)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A port above zero aims the connection at that port; 0 and -1 both keep the engine's test
        // server settings.
        auto connection = c.Port > 0 ? NewConnectionTo(c.Engine, c.Port) : NewConnectionTo(c.Engine);
        connection->Params()->Password(secret);
        // A port of -1 marks the SQL Server cases. The port parameter is set to 0, so it is not
        // written, the port travels only inside Server, and the message shows no separate port.
        if (c.Port < 0)
            connection->Params()->Port(0);
        if (!c.Server.isEmpty())
            connection->Params()->Server(c.Server);
        if (!c.Database.isEmpty())
            connection->Params()->Database(c.Database);
        const QString message = MessageOf([&] { connection->Connect(); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot connect to the %1 database: ").arg(OPXDriverConnToString(DriverOf(c.Engine)))))
            << message.toStdString();
        EXPECT_TRUE(message.contains(c.DriverWords)) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QLatin1Char(' ') + c.Where)) << message.toStdString();
        EXPECT_FALSE(message.contains(secret)) << message.toStdString();
        EXPECT_FALSE(connection->Connected());
    }
}

// A connection handed over as a QSqlDatabase is named in the prefix by its Qt connection name. Its
// place is read from the ODBC connection string, where braced values are unwrapped, which keeps
// the semicolon inside the database name. The value given as Pwd must not appear.
TEST(ConnectFailureTest, AGivenOdbcConnectionIsNamedFromItsConnectionString)
{
    // Somebody else's connection to PostgreSQL through psqlODBC, at a port where nothing listens.
    const QString name = UniqueName(QStringLiteral("odbc_where"));
    OPXRegisterOdbcDriver();
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(OPXOdbcDriverName, name);
        database.setDatabaseName(
            QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database={carvontel;test};Uid=postgres;Pwd={Senha-Errada-7};"));
        auto connection = TOPXConnModelFiredacConnection::New(database);
        const QString message = MessageOf([&] { connection->Connect(); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot connect to the database %1: ").arg(name))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral(R"( (server "127.0.0.1", port 1, database "carvontel;test", user "postgres"))")))
            << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("Senha-Errada-7"))) << message.toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

// Connect fails with a fixed sentence that names the engine twice, and the connection stays
// closed.
TEST(ConnectionTest, EnginesWithoutADriverHereSaySo)
{
    for (auto driver : {TOPXDriverConn::opxOracle, TOPXDriverConn::opxMongoDB}) {
        auto connection = NewConnection();
        connection->Params()->Driver(driver)->Server(QStringLiteral("127.0.0.1"));
        const QString name = OPXDriverConnToString(driver);
        EXPECT_EQ(MessageOf([&] { connection->Connect(); }),
                  QStringLiteral("There is no %1 driver on this platform: %1 databases cannot be reached.").arg(name));
        EXPECT_FALSE(connection->Connected());
    }
}

// Unlike the failures above, the message here reports a vendor library that could not be loaded,
// and it names the library file.
TEST(ConnectionTest, AClientLibraryThatCannotBeLoadedIsReportedAsSuch)
{
    auto connection = NewPostgresConnection();
    connection->Params()->Lib(QStringLiteral("libnot-installed-anywhere.so"));
    const QString message = MessageOf([&] { connection->Connect(); });
    EXPECT_TRUE(message.toLower().contains(QStringLiteral("cannot load vendor library"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("libnot-installed-anywhere.so")));
}

// Because Events returns the same object on every call, a handler set once stays attached across
// connects.
TEST(ConnectionTest, EventsIsCreatedOnceAndKept)
{
    auto connection = NewConnection();
    EXPECT_EQ(connection->Events(), connection->Events());
}

// A connection made from an existing TOPXSqlConnection has no Params and writes nothing into the
// component at Connect: the single Database entry set beforehand is all the component holds.
// Transactions go straight to the component. Ending the wrapper leaves the component open, so the
// owner must close it.
TEST(ConnectionTest, AWrappingConnectionOnlySwitchesTheComponentItWasGiven)
{
    TOPXSqlConnection component;
    component.SetDriverName(QStringLiteral("SQLite"));
    component.SetParam(QStringLiteral("Database"), QStringLiteral(":memory:"));
    {
        auto wrapping = TOPXConnModelFiredacConnection::New(&component);
        EXPECT_EQ(wrapping->Params(), nullptr);
        EXPECT_EQ(wrapping->Component(), &component);
        EXPECT_EQ(wrapping->Connection(), &component);
        wrapping->Connect();
        EXPECT_TRUE(wrapping->Connected());
        EXPECT_EQ(component.Params().size(), 1); // no set-up wrote anything
        wrapping->StartTransaction();
        EXPECT_TRUE(component.InTransaction());
        wrapping->Rollback();
    }
    // The component outlives the wrapper, still connected.
    EXPECT_TRUE(component.Connected());
    component.Close();
}

// Each connection of the layer registers one Qt connection name, and that name is gone once the
// last shared_ptr is released at the end of the scope.
TEST(ConnectionTest, ADeadConnectionLeavesNoQtConnectionBehind)
{
    const int before = int(QSqlDatabase::connectionNames().size());
    {
        auto connection = ConnectTo(TTestEngine::SQLite);
        EXPECT_EQ(QSqlDatabase::connectionNames().size(), before + 1);
    }
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), before);
}

// TOPXSqlConnection reports the SQL Server engine for both the layer's registered ODBC driver and
// Qt's QODBC. A driver that Qt lacks on this machine skips its case.
TEST(ConnectionTest, AGivenOdbcConnectionIsTakenForSqlServersOnEitherOdbcDriver)
{
    // Code elsewhere may have opened SQL Server's connection on Qt's own ODBC driver rather than
    // the layer's; the layer then still writes SQL Server's SQL for it.
    OPXRegisterOdbcDriver();
    for (const QString &qtDriver : {QString(OPXOdbcDriverName), QStringLiteral("QODBC")}) {
        if (!QSqlDatabase::isDriverAvailable(qtDriver))
            continue;
        const QString name = UniqueName(QStringLiteral("given_") + qtDriver);
        {
            // The scope destroys the component and its QSqlDatabase before removeDatabase.
            TOPXSqlConnection adopted(QSqlDatabase::addDatabase(qtDriver, name));
            EXPECT_EQ(adopted.Engine(), TOPXDriverConn::opxMSSQL) << qtDriver.toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }
}
