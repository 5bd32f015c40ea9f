/*
 * Maps each engine to its display name and its driver id through one table, searched from the
 * front in both directions. OPXDriverConnFromDriverId compares without regard to letter case and
 * leaves its output argument untouched when no id matches, so callers must check its return value
 * before reading it.
 */
#include "db/OPXConn.Model.Interfaces.h"

namespace
{
struct TDriverNames
{
    TOPXDriverConn Driver;
    const char *Text;
    const char *DriverId;
};

// Lookups return the first matching entry, so the order here would decide between two ids that
// differ only in letter case; the ids listed are all distinct.
constexpr TDriverNames DriverNames[] = {
    {TOPXDriverConn::opxFirebird, "Firebird", "FB"}, {TOPXDriverConn::opxPostgres, "Postgres", "PG"},
    {TOPXDriverConn::opxMySql, "MySQL", "MySQL"},     {TOPXDriverConn::opxSQLite, "SQLite", "SQLite"},
    {TOPXDriverConn::opxMSSQL, "MSSQL", "MSSQL"},     {TOPXDriverConn::opxOracle, "Oracle", "Ora"},
    {TOPXDriverConn::opxMongoDB, "MongoDB", "Mongo"},
};

const TDriverNames *Find(TOPXDriverConn value)
{
    for (const TDriverNames &names : DriverNames) {
        if (names.Driver == value)
            return &names;
    }
    return nullptr;
}
} // namespace

QString OPXDriverConnToString(TOPXDriverConn value)
{
    const TDriverNames *names = Find(value);
    // Every stored name is plain ASCII, so reading it as Latin-1 gives the same text.
    return names ? QString::fromLatin1(names->Text) : QString();
}

QString OPXDriverConnDriverId(TOPXDriverConn value)
{
    const TDriverNames *names = Find(value);
    return names ? QString::fromLatin1(names->DriverId) : QString();
}

bool OPXDriverConnFromDriverId(const QString &driverId, TOPXDriverConn &value)
{
    for (const TDriverNames &names : DriverNames) {
        if (driverId.compare(QLatin1String(names.DriverId), Qt::CaseInsensitive) == 0) {
            value = names.Driver;
            return true;
        }
    }
    return false;
}
