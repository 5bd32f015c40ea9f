/*
 * Builds the connections, unique names and engine-specific SQL the database tests share across
 * SQLite, PostgreSQL, MariaDB, Firebird and SQL Server. NewConnectionTo sets each engine's
 * test-server host, port, database and credentials on a layer connection without connecting, and
 * SQLite gets an in-memory database instead. ConnectTo connects it and records an unreachable
 * server as a test failure. UniqueName turns the running test and the process id into a table
 * name, with a hashed short form for Firebird, and the table helpers build on it. Exec and Scalar
 * run SQL straight on the wrapped QSqlDatabase, while NewIdTable and RowCount go through the
 * layer's query objects.
 */
#include "tests/db/DbTestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "db/OPXConn.Model.Firedac.Connection.h"
#include "db/OPXConn.OdbcDriver.h"
#include "db/OPXConn.SqlConnection.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestServers.h"

namespace
{
// Qt keeps a registry of named connections; one still registered when the binary exits can crash
// it after the last test. Whatever a test left behind goes here.
class TDbTestEnvironment : public ::testing::Environment
{
public:
    // gtest calls this once after the whole run; connectionNames() returns a copy of the list, so
    // removing names inside the loop does not disturb the iteration.
    void TearDown() override
    {
        for (const QString &name : QSqlDatabase::connectionNames())
            QSqlDatabase::removeDatabase(name);
    }
};

// Environments must be added before RUN_ALL_TESTS, so registration happens during static
// initialization; gtest takes ownership of the object, and the pointer is kept only so the call
// runs.
[[maybe_unused]] ::testing::Environment *const DbEnvironment = ::testing::AddGlobalTestEnvironment(new TDbTestEnvironment);
} // namespace

// The order here is the order of the parameterized instances; a new engine also needs a case in
// EngineName, DriverOf, both NewConnectionTo switches and ConnectTo's script choice.
std::vector<TTestEngine> AllTestEngines()
{
    return {TTestEngine::SQLite, TTestEngine::Postgres, TTestEngine::MariaDB, TTestEngine::Firebird, TTestEngine::SqlServer};
}

// gtest accepts only letters, digits and underscores in parameter names; the return after the
// switch covers a value cast outside the enumeration.
std::string EngineName(const testing::TestParamInfo<TTestEngine> &info)
{
    switch (info.param) {
    case TTestEngine::SQLite:
        return "SQLite";
    case TTestEngine::Postgres:
        return "Postgres";
    case TTestEngine::MariaDB:
        return "MariaDB";
    case TTestEngine::Firebird:
        return "Firebird";
    case TTestEngine::SqlServer:
        return "SqlServer";
    }
    return "Unknown";
}

// MariaDB goes through the layer's MySQL driver; a value outside the enumeration falls back to
// SQLite instead of failing.
TOPXDriverConn DriverOf(TTestEngine engine)
{
    switch (engine) {
    case TTestEngine::SQLite:
        return TOPXDriverConn::opxSQLite;
    case TTestEngine::Postgres:
        return TOPXDriverConn::opxPostgres;
    case TTestEngine::MariaDB:
        return TOPXDriverConn::opxMySql;
    case TTestEngine::Firebird:
        return TOPXDriverConn::opxFirebird;
    case TTestEngine::SqlServer:
        return TOPXDriverConn::opxMSSQL;
    }
    return TOPXDriverConn::opxSQLite;
}

namespace
{
// Only sets parameters and never connects, so the caller decides when Connect runs and can still
// change them first.
std::shared_ptr<IOPXConnection> ServerConnection(TOPXDriverConn driver, const QString &host, int port, const QString &database,
                                                 const QString &user, const QString &password)
{
    auto connection = NewConnection();
    connection->Params()->Driver(driver)->Server(host)->Port(port)->Database(database)->UserName(user)->Password(password);
    return connection;
}
} // namespace

// The two-argument overload handles Postgres directly, so this call does not loop back through
// NewConnectionTo(engine).
std::shared_ptr<IOPXConnection> NewPostgresConnection()
{
    return NewConnectionTo(TTestEngine::Postgres, PgTestServer::Port());
}

std::shared_ptr<IOPXConnection> ConnectOdbcToPostgres(const QString &connectionName, int port)
{
    // psqlODBC under the name /etc/odbcinst.ini gives it (package odbc-postgresql); a plain
    // connection string of its own, since it would keep the braces of a SQL Server one. Booleans
    // as SQL_BIT, as SQL Server's bit columns are (psqlODBC describes them as text by default).
    OPXRegisterOdbcDriver();
    // Qt keeps one connection per name, and adding a name already in use replaces the earlier
    // connection, so callers pass a unique name and remove it when done.
    QSqlDatabase database = QSqlDatabase::addDatabase(OPXOdbcDriverName, connectionName);
    // A port of zero or below, as with the default argument, falls back to the shared test
    // server's port; the two-string arg fills %3 and %4 in one pass.
    database.setDatabaseName(QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=x;BoolsAsChar=0;")
                                 .arg(PgTestServer::Host())
                                 .arg(port > 0 ? port : PgTestServer::Port())
                                 .arg(PgTestServer::Database(), PgTestServer::User()));
    // ASSERT cannot be used in a function that returns a value, so a failed open is only recorded,
    // and the connection is still wrapped and returned.
    EXPECT_TRUE(database.open()) << database.lastError().text().toStdString();
    // The layer wraps the Qt connection that is already open instead of opening its own, which is
    // why Connected is expected to be true at once.
    auto connection = TOPXConnModelFiredacConnection::New(database);
    EXPECT_TRUE(connection->Connected());
    return connection;
}

// Postgres goes through NewPostgresConnection and the other servers pass their own port to the
// two-argument overload. SQLite breaks out of the switch to an in-memory database, which is
// private to the connection that opens it.
std::shared_ptr<IOPXConnection> NewConnectionTo(TTestEngine engine)
{
    switch (engine) {
    case TTestEngine::Postgres:
        return NewPostgresConnection();
    case TTestEngine::MariaDB:
        return NewConnectionTo(engine, MariaDbTestServer::Port());
    case TTestEngine::Firebird:
        return NewConnectionTo(engine, FirebirdTestServer::Port());
    case TTestEngine::SqlServer:
        return NewConnectionTo(engine, MssqlTestServer::Port());
    case TTestEngine::SQLite:
        break;
    }
    auto connection = NewConnection();
    connection->Params()->Driver(TOPXDriverConn::opxSQLite)->Database(QStringLiteral(":memory:"));
    return connection;
}

// SQLite has no port and falls back to the one-argument overload. Each overload calls the other
// only for a case that the other handles directly, so neither of them recurses without end.
std::shared_ptr<IOPXConnection> NewConnectionTo(TTestEngine engine, int port)
{
    switch (engine) {
    case TTestEngine::Postgres:
        return ServerConnection(TOPXDriverConn::opxPostgres, PgTestServer::Host(), port, PgTestServer::Database(),
                                PgTestServer::User(), QStringLiteral("any"));
    case TTestEngine::MariaDB:
        return ServerConnection(TOPXDriverConn::opxMySql, MariaDbTestServer::Host(), port, MariaDbTestServer::Database(),
                                MariaDbTestServer::User(), MariaDbTestServer::Password());
    case TTestEngine::Firebird:
        return ServerConnection(TOPXDriverConn::opxFirebird, FirebirdTestServer::Host(), port,
                                FirebirdTestServer::Database(), FirebirdTestServer::User(), FirebirdTestServer::Password());
    case TTestEngine::SqlServer:
        return ServerConnection(TOPXDriverConn::opxMSSQL, MssqlTestServer::Host(), port, MssqlTestServer::Database(),
                                MssqlTestServer::User(), MssqlTestServer::Password());
    case TTestEngine::SQLite:
        break;
    }
    return NewConnectionTo(engine);
}

// Any Exception from Connect is rethrown after the failure is recorded, so the calling test stops
// there. For SQLite there is no server to start, so no extra failure is added.
std::shared_ptr<IOPXConnection> ConnectTo(TTestEngine engine)
{
    auto connection = NewConnectionTo(engine);
    try {
        connection->Connect();
    } catch (const Exception &e) {
        if (engine != TTestEngine::SQLite) {
            // Firebird is the last branch of the chain because SQLite never reaches this point.
            const char *script = engine == TTestEngine::Postgres    ? "pg-test-server"
                                 : engine == TTestEngine::MariaDB   ? "mariadb-test-server"
                                 : engine == TTestEngine::SqlServer ? "mssql-test-server"
                                                                    : "firebird-test-server";
            // EngineName takes a TestParamInfo, so a temporary one with index 0 is built only to
            // reuse its names.
            ADD_FAILURE() << "The " << EngineName(testing::TestParamInfo<TTestEngine>(engine, 0))
                          << " test server is not reachable (ctest starts it; by hand: scripts/" << script
                          << " start): " << e.Message().toStdString();
        }
        throw;
    }
    return connection;
}

// For example, prefix "ai" in test Suite.Case with pid 1234 becomes "ai_suite_case_1234" and then
// "tai_suite_case_1234". The name keeps only its last 60 characters, so the pid survives the cut,
// and the added "t" makes 61 and gives the name a leading letter.
QString UniqueName(const QString &prefix)
{
    // current_test_info is null outside a running test, which leaves the test part empty, as in
    // "ai__1234".
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString test = info ? QString::fromStdString(std::string(info->test_suite_name()) + "_" + info->name()) : QString();
    QString name = prefix + QLatin1Char('_') + test + QLatin1Char('_') + QString::number(QCoreApplication::applicationPid());
    // The slashes of parameterized test names, such as "Drivers/LostLinkTest", and every other
    // character that is not a letter or digit become underscores, so the name can be used
    // unquoted.
    for (QChar &c : name) {
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    }
    // PostgreSQL keeps 63 characters of a name.
    return name.toLower().right(60).prepend(QLatin1Char('t'));
}

// For example, prefix "gen" gives "tgen_", 10 hex digits, "_" and the pid: 16 characters plus the
// pid's digits. With a seven-digit pid, a prefix over 9 characters passes 29, records a failure,
// and the name is still returned.
QString UniqueName(const QString &prefix, TTestEngine engine)
{
    if (engine != TTestEngine::Firebird)
        return UniqueName(prefix);
    // 40 bits of the long name tell the tests of one run apart; the process id in clear keeps
    // runs side by side apart for sure. "t" + prefix + 1 + 10 + 1 + up to 7 digits.
    const QByteArray hash = QCryptographicHash::hash(UniqueName(prefix).toUtf8(), QCryptographicHash::Sha1).toHex().left(10);
    // The two-string arg fills %1 and %2, then the pid fills %3.
    const QString name = QStringLiteral("t%1_%2_%3").arg(prefix, QString::fromLatin1(hash)).arg(QCoreApplication::applicationPid());
    // A limit of 29 leaves two characters under the 31 that the header gives for Firebird.
    if (name.size() > 29)
        ADD_FAILURE() << "the prefix '" << prefix.toStdString() << "' is too long for a Firebird name";
    return name;
}

// For example, ScalarSelect(Firebird, "1 as one") gives "SELECT 1 as one FROM RDB$DATABASE"; the
// other engines get the SELECT alone.
QString ScalarSelect(TTestEngine engine, const QString &expressions)
{
    return QStringLiteral("SELECT ") + expressions + (engine == TTestEngine::Firebird ? QStringLiteral(" FROM RDB$DATABASE") : QString());
}

// The name is put into the SQL unquoted, so it must be a plain identifier like those UniqueName
// makes.
void DropTableIfExists(const std::shared_ptr<IOPXConnection> &connection, TTestEngine engine, const QString &table)
{
    if (engine != TTestEngine::Firebird) {
        Exec(connection, QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        return;
    }
    // An unquoted name is kept in upper case in the catalogue.
    Exec(connection, QStringLiteral("EXECUTE BLOCK AS BEGIN "
                                    "IF (EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1')) THEN "
                                    "EXECUTE STATEMENT 'DROP TABLE %1'; END")
                         .arg(table.toUpper()));
}

// Any table of the same name is dropped first so that the create cannot fail on it. The drop goes
// through Exec, and the create goes through the layer's query.
QString NewIdTable(const std::shared_ptr<IOPXConnection> &connection, TTestEngine engine, const QString &prefix)
{
    const QString table = UniqueName(prefix, engine);
    DropTableIfExists(connection, engine, table);
    NewQuery(connection)->SQL(QStringLiteral("create table %1 (id integer)").arg(table))->ExecSQL();
    return table;
}

// The count is read by position, column 0, so it does not matter in which case an engine reports
// the alias.
int RowCount(const std::shared_ptr<IOPXConnection> &connection, const QString &table)
{
    return NewQuery(connection)->SQL(QStringLiteral("select count(*) as n from %1").arg(table))->OpenDataSet()->Fields(0).AsInteger();
}

// Each row runs through Exec, so a failing row throws EDatabaseError and leaves the earlier rows
// in place; an empty list runs nothing.
void InsertRows(const std::shared_ptr<IOPXConnection> &connection, const QString &table, const QString &columns,
                const QStringList &rows)
{
    for (const QString &row : rows)
        Exec(connection, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, row));
}

// Any kind other than Boolean gets a binary type; SQLite, and any engine value outside the switch,
// get BLOB.
QString ColumnType(TTestEngine engine, TColumnKind kind)
{
    if (kind == TColumnKind::Boolean) {
        if (engine == TTestEngine::SqlServer)
            return QStringLiteral("BIT");
        // MariaDB takes BOOLEAN as TINYINT(1), SQLite as a number: both read back 0 and 1.
        return QStringLiteral("BOOLEAN");
    }
    switch (engine) {
    case TTestEngine::Postgres:
        return QStringLiteral("BYTEA");
    case TTestEngine::MariaDB:
        // A plain BLOB stops at 64 KiB there.
        return QStringLiteral("LONGBLOB");
    case TTestEngine::Firebird:
        return QStringLiteral("BLOB SUB_TYPE BINARY");
    case TTestEngine::SqlServer:
        return QStringLiteral("VARBINARY(MAX)");
    case TTestEngine::SQLite:
        break;
    }
    return QStringLiteral("BLOB");
}

// SQLite is grouped with SQL Server and gets 1 or 0; the other engines get TRUE or FALSE.
QString BooleanLiteral(TTestEngine engine, bool value)
{
    // SQL Server has no boolean literals: a bit is 1 or 0.
    if (engine == TTestEngine::SQLite || engine == TTestEngine::SqlServer)
        return value ? QStringLiteral("1") : QStringLiteral("0");
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// The SQL runs on the wrapped QSqlDatabase, not through the layer's query objects, and a failure
// turns into an EDatabaseError carrying Qt's message.
void Exec(const std::shared_ptr<IOPXConnection> &connection, const QString &sql)
{
    QSqlQuery query(connection->Connection()->Database());
    if (!query.exec(sql))
        throw EDatabaseError(query.lastError().text());
}

// For example, SELECT MAX(id) on an empty table gives NULL, which comes back as an invalid
// QVariant, as a statement with no rows does; toInt on that gives 0.
QVariant Scalar(const std::shared_ptr<IOPXConnection> &connection, const QString &sql)
{
    QSqlQuery query(connection->Connection()->Database());
    if (!query.exec(sql))
        throw EDatabaseError(query.lastError().text());
    if (!query.next() || query.isNull(0))
        return {};
    return query.value(0);
}
