#pragma once

// Where the PostgreSQL test server listens (scripts/pg-test-server starts it; ctest does so through
// the fixture "postgres"): 127.0.0.1, port $CARVONTEL_PG_PORT (default 24329), user "postgres"
// with any password, database "carvontel_test". Tests that share it use table names of their own.

#include <QString>
#include <QtGlobal>

namespace PgTestServer
{
inline QString Host()
{
    return QStringLiteral("127.0.0.1");
}

inline int Port()
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("CARVONTEL_PG_PORT", &ok);
    return ok && port > 0 ? port : 24329;
}

inline QString User()
{
    return QStringLiteral("postgres");
}

inline QString Database()
{
    return QStringLiteral("carvontel_test");
}
} // namespace PgTestServer
