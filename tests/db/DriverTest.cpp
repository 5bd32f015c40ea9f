/*
 * Checks how the layer maps each TOPXDriverConn value to its text, its driver id, and the Qt
 * driver and vendor library that the driver link reports. It also checks the messages raised for a
 * value outside the enumeration. DriverTable holds the expected row for each engine. Connections
 * come from NewConnection and are never connected, so no server is needed.
 */
#include <gtest/gtest.h>

#include "db/OPXConn.Model.Factory.h"
#include "db/OPXConn.Model.Firedac.Connection.h"
#include "db/OPXConn.Model.Firedac.Driver.h"
#include "tests/db/DbTestSupport.h"

namespace
{
// An empty string in a row means the mapping is expected to give an empty value for that column,
// as with the Qt driver for Oracle and MongoDB.
struct TDriverRow
{
    TOPXDriverConn Driver;
    const char *Text;
    const char *DriverId;
    const char *QtDriver;
    const char *VendorLib;
};

const TDriverRow DriverTable[] = {
    {TOPXDriverConn::opxFirebird, "Firebird", "FB", "QIBASE", "fbclient.dll"},
    {TOPXDriverConn::opxPostgres, "Postgres", "PG", "QPSQL", ""},
    {TOPXDriverConn::opxMySql, "MySQL", "MySQL", "QMYSQL", "libmysql.dll"},
    {TOPXDriverConn::opxSQLite, "SQLite", "SQLite", "QSQLITE", "sqlite3.dll"},
    // SQL Server keeps the platform's default: the FreeTDS ODBC driver.
    {TOPXDriverConn::opxMSSQL, "MSSQL", "MSSQL", "OPXODBC", "FreeTDS"},
    {TOPXDriverConn::opxOracle, "Oracle", "Ora", "", ""},
    {TOPXDriverConn::opxMongoDB, "MongoDB", "Mongo", "", ""},
};

// A driver value made by cast, which the tests below expect OPXDriverConnToString to turn into an
// empty string.
const auto OutOfRange = static_cast<TOPXDriverConn>(7);
} // namespace

TEST(DriverTest, EveryEngineHasItsTextDriverIdAndLink)
{
    for (const TDriverRow &row : DriverTable) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(OPXDriverConnToString(row.Driver), QString::fromLatin1(row.Text));
        EXPECT_EQ(OPXFiredacDriverId(row.Driver), QString::fromLatin1(row.DriverId));
        auto connection = NewConnection();
        connection->Params()->Driver(row.Driver);
        const auto link = TOPXConnModelFiredacDriver::GetDriver(connection->Params());
        ASSERT_TRUE(link);
        EXPECT_EQ(link->DriverID(), QString::fromLatin1(row.DriverId));
        EXPECT_EQ(link->QtDriver(), QString::fromLatin1(row.QtDriver));
        EXPECT_EQ(link->VendorLib(), QString::fromLatin1(row.VendorLib));
    }
}

TEST(DriverTest, AValueOutsideTheEnumerationFails)
{
    EXPECT_EQ(OPXDriverConnToString(OutOfRange), QString());
    // Each message holds the value's text, which is empty here; this gives "for ." in this message
    // and the double space in the next.
    EXPECT_EQ(MessageOf([] { OPXFiredacDriverId(OutOfRange); }), QStringLiteral("Driver Firedac not found for ."));
    auto connection = NewConnection();
    connection->Params()->Driver(OutOfRange);
    EXPECT_EQ(MessageOf([&] { TOPXConnModelFiredacDriver::GetDriver(connection->Params()); }),
              QStringLiteral("Driver  not found."));
}

TEST(DriverTest, ConnectWithAValueOutsideTheEnumerationFailsBeforeTheLinkIsBuilt)
{
    auto connection = NewConnection();
    connection->Params()->Driver(OutOfRange);
    EXPECT_EQ(MessageOf([&] { connection->Connect(); }), QStringLiteral("Driver Firedac not found for ."));
    // DriverLink stays null because Connect fails while resolving the driver id, before any link
    // object is built.
    EXPECT_EQ(static_cast<TOPXConnModelFiredacConnection &>(*connection).DriverLink(), nullptr);
    EXPECT_FALSE(connection->Connected());
}
