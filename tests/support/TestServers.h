#pragma once

// Where the MariaDB and Firebird test servers and the SQL Server stand-in listen
// (scripts/mariadb-test-server, scripts/firebird-test-server and scripts/mssql-test-server start them;
// ctest does so through the fixtures "mariadb", "firebird" and "mssql"). Like the PostgreSQL one
// (PgTestServer.h) they serve tests running in parallel, which use table names of their own.

#include <QString>
#include <QtGlobal>

namespace TestServers
{
inline int PortFrom(const char *variable, int fallback)
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue(variable, &ok);
    return ok && port > 0 ? port : fallback;
}
} // namespace TestServers

namespace MariaDbTestServer
{
inline QString Host()
{
    return QStringLiteral("127.0.0.1");
}
inline int Port()
{
    return TestServers::PortFrom("CARVONTEL_MARIADB_PORT", 23069);
}
inline QString User()
{
    return QStringLiteral("carvontel");
}
inline QString Password()
{
    return QStringLiteral("carvontel");
}
inline QString Database()
{
    return QStringLiteral("carvontel_test");
}
} // namespace MariaDbTestServer

namespace FirebirdTestServer
{
inline QString Host()
{
    return QStringLiteral("127.0.0.1");
}
inline int Port()
{
    return TestServers::PortFrom("CARVONTEL_FB_PORT", 30590);
}
inline QString User()
{
    return QStringLiteral("SYSDBA");
}
inline QString Password()
{
    return QStringLiteral("masterkey");
}
// An alias the server resolves to its UTF8 database file.
inline QString Database()
{
    return QStringLiteral("carvontel_test");
}
} // namespace FirebirdTestServer

// The SQL Server stand-in speaks TDS to the FreeTDS ODBC driver and keeps its data on the PostgreSQL
// test server: a database is a PostgreSQL schema of "carvontel_test" (a test may use a schema of its
// own), "dbo" is schema public. Its password can be set through CARVONTEL_MSSQL_PASSWORD when the
// stand-in is started.
namespace MssqlTestServer
{
inline QString Host()
{
    return QStringLiteral("127.0.0.1");
}
inline int Port()
{
    return TestServers::PortFrom("CARVONTEL_MSSQL_PORT", 21433);
}
inline QString User()
{
    return QStringLiteral("sa");
}
inline QString Password()
{
    const QString fromEnvironment = qEnvironmentVariable("CARVONTEL_MSSQL_PASSWORD");
    return fromEnvironment.isEmpty() ? QStringLiteral("Carvontel#2026") : fromEnvironment;
}
inline QString Database()
{
    return QStringLiteral("dbo");
}
} // namespace MssqlTestServer
