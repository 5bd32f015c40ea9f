#pragma once

// Connections for the database tests: SQLite in memory and the PostgreSQL, MariaDB and Firebird
// test servers.

#include <QString>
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
    Firebird
};

// Every engine a suite runs on: INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::ValuesIn(AllTestEngines()), EngineName).
std::vector<TTestEngine> AllTestEngines();
std::string EngineName(const testing::TestParamInfo<TTestEngine> &info);
TOPXDriverConn DriverOf(TTestEngine engine);

// A new connection, connected: SQLite in memory (a database of its own) or the engine's test server.
std::shared_ptr<IOPXConnection> ConnectTo(TTestEngine engine);
// The same, not connected yet.
std::shared_ptr<IOPXConnection> NewConnectionTo(TTestEngine engine);
std::shared_ptr<IOPXConnection> NewPostgresConnection();

// A table name that no other test running at the same time uses: the running test's name and
// the process id.
QString UniqueName(const QString &prefix);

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
