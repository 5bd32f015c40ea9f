#pragma once

// What the benchmarks over the layer's ODBC driver (OPXODBC) share: a connection of the layer's own
// through FreeTDS to the SQL Server stand-in (scripts/mssql-test-server start), one through psqlODBC
// to the PostgreSQL test server wrapped as the layer meets an ODBC connection that other code made,
// and what the ODBC driver says of itself.

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <functional>
#include <memory>

#include <sql.h>
#include <sqlext.h>

#include "db/OPXConn.Model.Factory.h"
#include "db/OPXConn.Model.Firedac.Connection.h"
#include "db/OPXConn.OdbcDriver.h"
#include "db/OPXConn.SqlConnection.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestServers.h"

namespace OdbcBench
{
// The name the psqlODBC connection is registered under; removed by its owner when done.
inline const QString PsqlOdbcConnectionName = QStringLiteral("bench_psqlodbc");

struct TTarget
{
    const char *Name;
    // Whether the engine behind is SQL Server (T-SQL types) rather than PostgreSQL.
    bool SqlServer;
    // What answers, and where.
    std::function<QString()> Server;
    std::function<std::shared_ptr<IOPXConnection>()> Connect;
};

inline std::shared_ptr<IOPXConnection> ConnectFreeTds(const QString &AApplication)
{
    auto connection = NewConnection();
    connection->Params()
        ->Driver(TOPXDriverConn::opxMSSQL)
        ->Server(MssqlTestServer::Host())
        ->Port(MssqlTestServer::Port())
        ->Database(MssqlTestServer::Database())
        ->UserName(MssqlTestServer::User())
        ->Password(MssqlTestServer::Password())
        ->AppName(AApplication);
    connection->Connect();
    return connection;
}

inline std::shared_ptr<IOPXConnection> ConnectPsqlOdbc()
{
    OPXRegisterOdbcDriver();
    QSqlDatabase database = QSqlDatabase::addDatabase(OPXOdbcDriverName, PsqlOdbcConnectionName);
    database.setDatabaseName(QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=x;")
                                 .arg(PgTestServer::Host())
                                 .arg(PgTestServer::Port())
                                 .arg(PgTestServer::Database(), PgTestServer::User()));
    auto connection = TOPXConnModelFiredacConnection::New(database);
    connection->Connect();
    return connection;
}

// FreeTDS first, then psqlODBC; `AApplication` names the FreeTDS session.
inline std::vector<TTarget> Targets(const QString &AApplication)
{
    return {
        {"FreeTDS", true,
         [] {
             return QStringLiteral("the SQL Server stand-in (scripts/mssql-test-server, TDS 7.4 over PostgreSQL) at %1:%2")
                 .arg(MssqlTestServer::Host())
                 .arg(MssqlTestServer::Port());
         },
         [AApplication] { return ConnectFreeTds(AApplication); }},
        {"psqlODBC", false,
         [] {
             return QStringLiteral("the PostgreSQL test server (scripts/pg-test-server) at %1:%2")
                 .arg(PgTestServer::Host())
                 .arg(PgTestServer::Port());
         },
         ConnectPsqlOdbc},
    };
}

// The connection's ODBC handle (SQLHDBC).
inline SQLHDBC OdbcConnection(const std::shared_ptr<IOPXConnection> &AConnection)
{
    const QVariant handle = AConnection->Connection()->Database().driver()->handle();
    return handle.isValid() ? *static_cast<SQLHDBC const *>(handle.constData()) : nullptr;
}

inline QString Info(SQLHDBC AConnection, SQLUSMALLINT AWhat)
{
    SQLWCHAR text[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(AConnection, AWhat, text, sizeof text, &length)))
        return QStringLiteral("?");
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length / qsizetype(sizeof(SQLWCHAR)));
}

// "ODBC driver <library> <version>; server <name> <version>", as the ODBC driver reports them.
inline QString Describe(const std::shared_ptr<IOPXConnection> &AConnection)
{
    const SQLHDBC dbc = OdbcConnection(AConnection);
    if (!dbc)
        return QStringLiteral("?");
    return QStringLiteral("ODBC driver %1 %2; server %3 %4")
        .arg(Info(dbc, SQL_DRIVER_NAME), Info(dbc, SQL_DRIVER_VER), Info(dbc, SQL_DBMS_NAME), Info(dbc, SQL_DBMS_VER));
}
} // namespace OdbcBench
