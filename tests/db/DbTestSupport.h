#pragma once

// Connections for the database tests: SQLite in memory, the PostgreSQL, MariaDB and Firebird test
// servers, and SQL Server as the utility reaches it, through FreeTDS's ODBC driver (to the stand-in
// of scripts/mssql-test-server).

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <QVariant>
#include <memory>
#include <vector>

#include "db/OPXConn.DataSet.h"
#include "db/OPXConn.Model.Factory.h"
#include "db/OPXConn.Model.Interfaces.h"

enum class TTestEngine
{
    SQLite,
    Postgres,
    MariaDB,
    Firebird,
    SqlServer
};

// Every engine a suite runs on: INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::ValuesIn(AllTestEngines()), EngineName).
std::vector<TTestEngine> AllTestEngines();
std::string EngineName(const testing::TestParamInfo<TTestEngine> &info);
TOPXDriverConn DriverOf(TTestEngine engine);

// A new connection, connected: SQLite in memory (a database of its own) or the engine's test server.
std::shared_ptr<IOPXConnection> ConnectTo(TTestEngine engine);
// The same, not connected yet.
std::shared_ptr<IOPXConnection> NewConnectionTo(TTestEngine engine);
// The same for a server of the engine's test server script listening on another port (a server of
// a test's own, which the test may stop and start again).
std::shared_ptr<IOPXConnection> NewConnectionTo(TTestEngine engine, int port);
std::shared_ptr<IOPXConnection> NewPostgresConnection();
// A wrapping connection around a connection of the layer's ODBC driver (OPXODBC) to the PostgreSQL
// test server through psqlODBC: the layer's generic ODBC path, next to FreeTDS on SQL Server's. The
// Qt connection is registered as `connectionName`; the caller removes it
// (QSqlDatabase::removeDatabase) once done. `port`: that of another server made by the same script.
std::shared_ptr<IOPXConnection> ConnectOdbcToPostgres(const QString &connectionName, int port = 0);

// A table name that no other test running at the same time uses: the running test's name and
// the process id.
QString UniqueName(const QString &prefix);
// The same for a given engine. Firebird 3 refuses names over 31 characters: there the test's name
// is reduced to a hash, and the name leaves room for a short suffix ("_b", an index's "_u").
QString UniqueName(const QString &prefix, TTestEngine engine);

// SQL that differs between the engines, for the tests' own set-up and checks.

// "SELECT <expressions>" on an engine that needs no table for it, "... FROM RDB$DATABASE" on
// Firebird.
QString ScalarSelect(TTestEngine engine, const QString &expressions);
// Drops the table when it is there (Firebird 3 has no DROP TABLE IF EXISTS).
void DropTableIfExists(const std::shared_ptr<IOPXConnection> &connection, TTestEngine engine, const QString &table);
// A new empty table "(id integer)" named from `prefix`, made through the layer's query (any table
// of that name is dropped first).
QString NewIdTable(const std::shared_ptr<IOPXConnection> &connection, TTestEngine engine, const QString &prefix);
// How many rows the table holds, read through the layer's query.
int RowCount(const std::shared_ptr<IOPXConnection> &connection, const QString &table);
// Inserts the rows one statement each (Firebird 3 has no INSERT of many rows); each row is the SQL
// text of its values, "1, 'um'".
void InsertRows(const std::shared_ptr<IOPXConnection> &connection, const QString &table, const QString &columns,
                const QStringList &rows);

enum class TColumnKind
{
    Binary,
    Boolean
};
// The column type for a kind of value on the engine.
QString ColumnType(TTestEngine engine, TColumnKind kind);
// The SQL text of a boolean value on the engine, for comparisons in a WHERE.
QString BooleanLiteral(TTestEngine engine, bool value);

// Runs a statement straight on the connection, outside the layer's query objects.
void Exec(const std::shared_ptr<IOPXConnection> &connection, const QString &sql);
// The first column of the first row of a statement, NULL as an invalid QVariant.
QVariant Scalar(const std::shared_ptr<IOPXConnection> &connection, const QString &sql);

// Runs `action` and returns the message of the Exception it raises; fails the test when it
// raises none.
template <typename F>
QString MessageOf(F action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    ADD_FAILURE() << "no exception was raised";
    return {};
}
