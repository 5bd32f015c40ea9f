// The layer's own Qt SQL driver over unixODBC (OPXODBC), through real ODBC drivers and servers:
// psqlODBC against the PostgreSQL test server, and FreeTDS against the SQL Server stand-in
// (scripts/mssql-test-server; its tests are skipped while it does not answer). Values go in as
// parameters and must come back exactly; failures must leave the connection working and tell a
// lost link from a failed statement.
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlResult>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <functional>
#include <limits>
#include <optional>

#include <sql.h>
#include <sqlext.h>

#include "db/OPXConn.OdbcDriver.h"
#include "tests/db/DbTestSupport.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TestServers.h"

namespace
{
enum class TColumn
{
    Text,
    Binary,
    Int,
    BigInt,
    Double,
    Date,
    Time,
    TimeStamp,
    Bool
};

struct TOdbcTarget
{
    const char *Name;
    std::function<QString()> ConnectionString;
    // Skipped, rather than failed, when nothing answers on its port.
    bool Optional;
    // The column type of each TColumn, in the engine's SQL.
    std::function<QString(TColumn)> ColumnType;
    // The statement that gives the session's number, and the one that ends a session by its
    // number from another connection ("%1"); empty where the engine has none.
    const char *SessionIdSql;
    const char *KillSql;
    // The engine the driver makes out from SQL_DBMS_NAME.
    QSqlDriver::DbmsType Dbms;
};

QString PgColumnType(TColumn column)
{
    switch (column) {
    case TColumn::Text:
        return QStringLiteral("text");
    case TColumn::Binary:
        return QStringLiteral("bytea");
    case TColumn::Int:
        return QStringLiteral("integer");
    case TColumn::BigInt:
        return QStringLiteral("bigint");
    case TColumn::Double:
        return QStringLiteral("double precision");
    case TColumn::Date:
        return QStringLiteral("date");
    case TColumn::Time:
        return QStringLiteral("time(3)");
    case TColumn::TimeStamp:
        return QStringLiteral("timestamp(3)");
    case TColumn::Bool:
        return QStringLiteral("boolean");
    }
    return {};
}

QString MssqlColumnType(TColumn column)
{
    switch (column) {
    case TColumn::Text:
        return QStringLiteral("nvarchar(max)");
    case TColumn::Binary:
        return QStringLiteral("varbinary(max)");
    case TColumn::Int:
        return QStringLiteral("int");
    case TColumn::BigInt:
        return QStringLiteral("bigint");
    case TColumn::Double:
        return QStringLiteral("float");
    case TColumn::Date:
        return QStringLiteral("date");
    case TColumn::Time:
        return QStringLiteral("time(3)");
    case TColumn::TimeStamp:
        return QStringLiteral("datetime2(3)");
    case TColumn::Bool:
        return QStringLiteral("bit");
    }
    return {};
}

const TOdbcTarget Targets[] = {
    // Booleans as SQL_BIT, as SQL Server's bit columns are (psqlODBC describes them as text by
    // default).
    {"psqlODBC",
     [] {
         return QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=x;BoolsAsChar=0;")
             .arg(PgTestServer::Host())
             .arg(PgTestServer::Port())
             .arg(PgTestServer::Database(), PgTestServer::User());
     },
     false, PgColumnType, "SELECT pg_backend_pid()", "SELECT pg_terminate_backend(%1)", QSqlDriver::PostgreSQL},
    {"FreeTDS",
     [] {
         return QStringLiteral("Driver={FreeTDS};Server=%1;Port=%2;Database={%3};UID={%4};PWD={%5};TDS_Version=7.4;"
                               "ClientCharset=UTF-8;")
             .arg(MssqlTestServer::Host())
             .arg(MssqlTestServer::Port())
             .arg(MssqlTestServer::Database(), MssqlTestServer::User(), MssqlTestServer::Password());
     },
     true, MssqlColumnType, "SELECT @@SPID", "KILL %1", QSqlDriver::MSSqlServer},
};

void PrintTo(const TOdbcTarget &ATarget, std::ostream *AOut)
{
    *AOut << ATarget.Name;
}

std::string TargetName(const testing::TestParamInfo<TOdbcTarget> &info)
{
    return info.param.Name;
}

// ---- values ---------------------------------------------------------------------------------------

// Text of `units` UTF-16 units: ASCII, or a mix of Latin accents, characters outside Windows-1252
// and supplementary-plane ones (surrogate pairs), which then fall on every offset of the pieces
// that long values are read in.
QString TextOf(qsizetype units, bool ascii)
{
    const QString pattern = ascii ? QStringLiteral("The quick brown fox jumps over 13 lazy dogs. ")
                                  : QStringLiteral("ação ✓ Łódź € 中文 😀🚀 ŒŸ ");
    QString text;
    text.reserve(units);
    while (text.size() < units)
        text += pattern;
    text.truncate(units);
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.back() = QLatin1Char('x');
    return text;
}

QByteArray BytesOf(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x);
    }
    return bytes;
}

template <typename T>
QVariant NullOf()
{
    return QVariant(QMetaType::fromType<T>());
}

struct TValueCase
{
    const char *Name;
    TColumn Column;
    std::function<QVariant()> Make;
};

const TValueCase ValueCases[] = {
    {"EmptyText", TColumn::Text, [] { return QVariant(QString(QLatin1String(""))); }},
    {"NullText", TColumn::Text, [] { return NullOf<QString>(); }},
    {"Text300", TColumn::Text, [] { return QVariant(TextOf(300, true)); }},
    {"Unicode300", TColumn::Text, [] { return QVariant(TextOf(300, false)); }},
    {"Ascii70000", TColumn::Text, [] { return QVariant(TextOf(70000, true)); }},
    {"Unicode70000", TColumn::Text, [] { return QVariant(TextOf(70000, false)); }},
    {"Unicode1M", TColumn::Text, [] { return QVariant(TextOf(1 << 20, false)); }},
    {"Ascii16M", TColumn::Text, [] { return QVariant(TextOf(16 << 20, true)); }},
    {"Unicode16M", TColumn::Text, [] { return QVariant(TextOf(16 << 20, false)); }},
    {"Emoji", TColumn::Text, [] { return QVariant(QStringLiteral("😀")); }},
    {"EmptyBytes", TColumn::Binary, [] { return QVariant(QByteArray("")); }},
    {"NullBytes", TColumn::Binary, [] { return NullOf<QByteArray>(); }},
    {"Bytes1M", TColumn::Binary, [] { return QVariant(BytesOf(1 << 20)); }},
    {"IntMin", TColumn::Int, [] { return QVariant(std::numeric_limits<int>::min()); }},
    {"IntMax", TColumn::Int, [] { return QVariant(std::numeric_limits<int>::max()); }},
    {"NullInt", TColumn::Int, [] { return NullOf<int>(); }},
    {"BigIntMin", TColumn::BigInt, [] { return QVariant(std::numeric_limits<qlonglong>::min()); }},
    {"BigIntMax", TColumn::BigInt, [] { return QVariant(std::numeric_limits<qlonglong>::max()); }},
    {"DoubleThird", TColumn::Double, [] { return QVariant(1.0 / 3.0); }},
    {"DoubleTenth", TColumn::Double, [] { return QVariant(0.1); }},
    {"DoubleHuge", TColumn::Double, [] { return QVariant(-1.7976931348623157e308); }},
    {"DoubleTiny", TColumn::Double, [] { return QVariant(2.2250738585072014e-308); }},
    {"NullDouble", TColumn::Double, [] { return NullOf<double>(); }},
    {"Date", TColumn::Date, [] { return QVariant(QDate(2024, 2, 29)); }},
    // FreeTDS 1.3 sends some dates before 1700 a day off (0001-01-01 as an invalid day): the
    // earliest here is that of SQL Server's datetime.
    {"DateEarliest", TColumn::Date, [] { return QVariant(QDate(1753, 1, 1)); }},
    {"DateLast", TColumn::Date, [] { return QVariant(QDate(9999, 12, 31)); }},
    {"NullDate", TColumn::Date, [] { return NullOf<QDate>(); }},
    {"TimeLast", TColumn::Time, [] { return QVariant(QTime(23, 59, 59, 999)); }},
    {"TimeMidnight", TColumn::Time, [] { return QVariant(QTime(0, 0)); }},
    {"TimeMillis", TColumn::Time, [] { return QVariant(QTime(12, 34, 56, 789)); }},
    {"NullTime", TColumn::Time, [] { return NullOf<QTime>(); }},
    {"TimeStampLastMilli", TColumn::TimeStamp, [] { return QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999))); }},
    {"TimeStamp997", TColumn::TimeStamp, [] { return QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58, 997))); }},
    {"TimeStampOneMilli", TColumn::TimeStamp, [] { return QVariant(QDateTime(QDate(1900, 1, 1), QTime(0, 0, 0, 1))); }},
    {"NullTimeStamp", TColumn::TimeStamp, [] { return NullOf<QDateTime>(); }},
    {"True", TColumn::Bool, [] { return QVariant(true); }},
    {"False", TColumn::Bool, [] { return QVariant(false); }},
    {"NullBool", TColumn::Bool, [] { return NullOf<bool>(); }},
};

// Equality without printing megabytes: where long values differ, and how.
testing::AssertionResult SameValue(const QVariant &AExpected, const QVariant &AActual)
{
    if (AActual.metaType() != AExpected.metaType())
        return testing::AssertionFailure() << "read a " << AActual.metaType().name() << ", wrote a "
                                           << AExpected.metaType().name();
    switch (AExpected.metaType().id()) {
    case QMetaType::QString: {
        const QString e = AExpected.toString();
        const QString a = AActual.toString();
        if (a.isNull() != e.isNull())
            return testing::AssertionFailure() << "null text differs from empty text";
        if (a == e)
            return testing::AssertionSuccess();
        qsizetype i = 0;
        while (i < a.size() && i < e.size() && a[i] == e[i])
            ++i;
        return testing::AssertionFailure() << "text of " << a.size() << " units read, " << e.size()
                                           << " written; first difference at " << i << ": read \""
                                           << a.mid(i, 20).toStdString() << "\", wrote \"" << e.mid(i, 20).toStdString() << "\"";
    }
    case QMetaType::QByteArray: {
        const QByteArray e = AExpected.toByteArray();
        const QByteArray a = AActual.toByteArray();
        if (a == e)
            return testing::AssertionSuccess();
        qsizetype i = 0;
        while (i < a.size() && i < e.size() && a[i] == e[i])
            ++i;
        return testing::AssertionFailure() << a.size() << " bytes read, " << e.size() << " written; first difference at " << i;
    }
    case QMetaType::Double:
        // Exactly the same double.
        if (AActual.toDouble() == AExpected.toDouble())
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "read " << QString::number(AActual.toDouble(), 'g', 17).toStdString()
                                           << ", wrote " << QString::number(AExpected.toDouble(), 'g', 17).toStdString();
    case QMetaType::QDateTime: {
        // Zone-less: the date and time as shown.
        const QDateTime e = AExpected.toDateTime();
        const QDateTime a = AActual.toDateTime();
        if (a.date() == e.date() && a.time() == e.time())
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "read " << a.toString(Qt::ISODateWithMs).toStdString() << ", wrote "
                                           << e.toString(Qt::ISODateWithMs).toStdString();
    }
    default:
        if (AActual == AExpected)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "read " << AActual.toString().toStdString() << ", wrote "
                                           << AExpected.toString().toStdString();
    }
}

// ---- the fixture ----------------------------------------------------------------------------------

class OdbcDriverTest : public ::testing::TestWithParam<TOdbcTarget>
{
protected:
    void SetUp() override
    {
        OPXRegisterOdbcDriver();
        FDb = Connect(QStringLiteral("main"));
        if (!FDb.isOpen() && GetParam().Optional && Unreachable(FDb))
            GTEST_SKIP() << GetParam().Name << " target does not answer: " << FDb.lastError().text().toStdString();
        ASSERT_TRUE(FDb.isOpen()) << FDb.lastError().text().toStdString();
    }

    void TearDown() override
    {
        if (!FTable.isEmpty() && FDb.isOpen())
            QSqlQuery(FDb).exec(QStringLiteral("DROP TABLE ") + FTable);
        FDb = QSqlDatabase();
        for (const QString &name : std::as_const(FNames))
            QSqlDatabase::removeDatabase(name);
    }

    // A new connection of the test's own to the target, opened.
    QSqlDatabase Connect(const QString &ARole, const QString &AConnectionString = {},
                         const QString &AOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=5"))
    {
        const QString name = UniqueName(QStringLiteral("odbc")) + QLatin1Char('_') + ARole;
        FNames << name;
        QSqlDatabase db = QSqlDatabase::addDatabase(QString(OPXOdbcDriverName), name);
        db.setDatabaseName(AConnectionString.isEmpty() ? GetParam().ConnectionString() : AConnectionString);
        db.setConnectOptions(AOptions);
        db.open();
        return db;
    }

    // Whether opening failed because nothing answered (rather than a refused login, say).
    static bool Unreachable(const QSqlDatabase &ADb)
    {
        const QStringList states = OPXOdbcLastStates(ADb.driver());
        return states.contains(QStringLiteral("08001")) || states.contains(QStringLiteral("08S01"))
               || states.contains(QStringLiteral("HYT00"));
    }

    // A table of the test's own: "(id integer, v <type>)".
    QString NewTable(TColumn AColumn)
    {
        FTable = UniqueName(QStringLiteral("odbc"));
        QSqlQuery query(FDb);
        query.exec(QStringLiteral("DROP TABLE IF EXISTS ") + FTable);
        EXPECT_TRUE(query.exec(QStringLiteral("CREATE TABLE %1 (id integer, v %2)").arg(FTable, GetParam().ColumnType(AColumn))))
            << query.lastError().text().toStdString();
        return FTable;
    }

    static std::optional<QVariant> Scalar(QSqlDatabase &ADb, const QString &ASql)
    {
        QSqlQuery query(ADb);
        query.setForwardOnly(true);
        if (!query.exec(ASql) || !query.next()) {
            ADD_FAILURE() << ASql.toStdString() << ": " << query.lastError().text().toStdString();
            return std::nullopt;
        }
        return query.value(0);
    }

    QSqlDatabase FDb;
    QString FTable;
    QStringList FNames;
};

// ---- values round-tripped -------------------------------------------------------------------------

TEST_P(OdbcDriverTest, ValuesComeBackAsWritten)
{
    for (const TValueCase &c : ValueCases) {
        SCOPED_TRACE(c.Name);
        const QVariant value = c.Make();
        const QString table = NewTable(c.Column);

        QSqlQuery insert(FDb);
        insert.setForwardOnly(true);
        ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO %1 (id, v) VALUES (?, ?)").arg(table)))
            << insert.lastError().text().toStdString();
        insert.addBindValue(1);
        insert.addBindValue(value);
        EXPECT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
        EXPECT_EQ(insert.numRowsAffected(), 1);
        insert.finish();

        QSqlQuery select(FDb);
        select.setForwardOnly(true);
        select.setNumericalPrecisionPolicy(QSql::HighPrecision);
        ASSERT_TRUE(select.prepare(QStringLiteral("SELECT v FROM %1 WHERE id = ?").arg(table)));
        select.addBindValue(1);
        ASSERT_TRUE(select.exec()) << select.lastError().text().toStdString();
        if (!select.next()) {
            ADD_FAILURE() << "no row: " << select.lastError().text().toStdString();
            continue;
        }
        EXPECT_EQ(select.record().field(0).metaType(), value.metaType());
        if (value.isNull()) {
            EXPECT_TRUE(select.isNull(0));
            EXPECT_TRUE(select.value(0).isNull());
            EXPECT_EQ(select.value(0).metaType(), value.metaType());
        } else {
            EXPECT_FALSE(select.isNull(0));
            EXPECT_TRUE(SameValue(value, select.value(0)));
        }
        EXPECT_FALSE(select.next());
        EXPECT_FALSE(select.lastError().isValid()) << select.lastError().text().toStdString();
    }
}

// Zone-less date-times go both ways as written in the field's zone: a QDateTime made as Qt makes
// one (local), also of a time that São Paulo skipped (Qt calls it invalid) or showed twice, and
// one held in UTC, as the layer hands them over.
TEST_P(OdbcDriverTest, DateTimesTravelAsWrittenWhereTheLocalZoneSkipsOrRepeatsThem)
{
    const ScopedTimeZone zone("America/Sao_Paulo");
    const QString table = NewTable(TColumn::TimeStamp);
    const QDateTime values[] = {
        QDateTime(QDate(2018, 11, 4), QTime(0, 0)),                       // skipped: invalid here
        QDateTime(QDate(2018, 11, 4), QTime(0, 30, 0, 250)),              // skipped
        QDateTime(QDate(2019, 2, 16), QTime(23, 30)),                     // shown twice
        QDateTime(QDate(2018, 11, 4), QTime(0, 30), Qt::UTC),             // as the layer binds
        QDateTime(QDate(2018, 11, 3), QTime(23, 59, 59, 997)),
    };
    ASSERT_FALSE(values[0].isValid()) << "the zone should skip 2018-11-04 00:00";
    QSqlQuery insert(FDb);
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO %1 (id, v) VALUES (?, ?)").arg(table)));
    for (int i = 0; i < int(std::size(values)); ++i) {
        insert.addBindValue(i);
        insert.addBindValue(values[i]);
        EXPECT_TRUE(insert.exec()) << i << ": " << insert.lastError().text().toStdString();
    }
    insert.finish();

    QSqlQuery select(FDb);
    select.setForwardOnly(true);
    ASSERT_TRUE(select.exec(QStringLiteral("SELECT id, v FROM %1 ORDER BY id").arg(table)));
    int read = 0;
    while (select.next()) {
        const int id = select.value(0).toInt();
        ASSERT_LT(id, int(std::size(values)));
        SCOPED_TRACE(id);
        EXPECT_FALSE(select.isNull(1));
        const QDateTime v = select.value(1).toDateTime();
        EXPECT_TRUE(v.isValid());
        EXPECT_TRUE(SameValue(values[id], v));
        ++read;
    }
    EXPECT_EQ(read, int(std::size(values)));
    select.finish();

    // Found by equality: the skipped time, bound as Qt makes it.
    QSqlQuery find(FDb);
    find.setForwardOnly(true);
    ASSERT_TRUE(find.prepare(QStringLiteral("SELECT id FROM %1 WHERE v = ? ORDER BY id").arg(table)));
    find.addBindValue(values[1]);
    ASSERT_TRUE(find.exec()) << find.lastError().text().toStdString();
    ASSERT_TRUE(find.next());
    EXPECT_EQ(find.value(0).toInt(), 1);
    EXPECT_FALSE(find.next());
    find.finish();
}

// A date-time that names an instant, by an explicit offset or by a named zone, keeps that instant
// in a datetimeoffset column, as a parameter and as a literal of Qt's statement builders alike, in
// whatever zone the suite runs; zones whose offset is not a whole number of hours included, east
// and west of UTC.
TEST_P(OdbcDriverTest, DateTimesOfAnOffsetOrAZoneKeepTheirInstant)
{
    if (GetParam().Dbms != QSqlDriver::MSSqlServer)
        GTEST_SKIP() << "datetimeoffset is SQL Server's";
    const QTime time(3, 4, 5, 678);
    const QDateTime instants[] = {
        QDateTime(QDate(2024, 1, 2), time, Qt::OffsetFromUTC, -3 * 3600),
        QDateTime(QDate(2024, 1, 2), time, QTimeZone("America/Sao_Paulo")),
        QDateTime(QDate(2018, 12, 1), time, QTimeZone("America/Sao_Paulo")), // summer time, -02:00
        QDateTime(QDate(2024, 1, 2), time, QTimeZone("Asia/Kathmandu")),    // +05:45
        QDateTime(QDate(2024, 1, 2), time, QTimeZone("America/St_Johns")),  // -03:30
        QDateTime(QDate(2024, 7, 2), time, QTimeZone("Asia/Tokyo")),
    };
    const QString table = NewTable(TColumn::TimeStamp);
    QSqlQuery offsets(FDb);
    ASSERT_TRUE(offsets.exec(QStringLiteral("DROP TABLE ") + table));
    ASSERT_TRUE(offsets.exec(QStringLiteral("CREATE TABLE %1 (id integer, v datetimeoffset(3))").arg(table)))
        << offsets.lastError().text().toStdString();
    const int count = int(std::size(instants));
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(instants[i].isValid()) << i;
        ASSERT_TRUE(offsets.prepare(QStringLiteral("INSERT INTO %1 (id, v) VALUES (?, ?)").arg(table)));
        offsets.addBindValue(i);
        offsets.addBindValue(instants[i]);
        ASSERT_TRUE(offsets.exec()) << i << ": " << offsets.lastError().text().toStdString();
        QSqlField field(QString(), QMetaType::fromType<QDateTime>());
        field.setValue(instants[i]);
        ASSERT_TRUE(offsets.exec(QStringLiteral("INSERT INTO %1 (id, v) VALUES (%2, %3)")
                                     .arg(table)
                                     .arg(count + i)
                                     .arg(FDb.driver()->formatValue(field))))
            << i << ": " << offsets.lastError().text().toStdString();
    }
    ASSERT_TRUE(offsets.exec(QStringLiteral("SELECT id, v FROM %1 ORDER BY id").arg(table)));
    int rows = 0;
    while (offsets.next()) {
        ++rows;
        const int id = offsets.value(0).toInt();
        ASSERT_LT(id, 2 * count);
        const QDateTime &written = instants[id % count];
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(id < count ? QStringLiteral("parameter") : QStringLiteral("literal"))
                         .arg(written.toString(Qt::ISODateWithMs), written.timeZoneAbbreviation())
                         .toStdString());
        const QDateTime v = offsets.value(1).toDateTime();
        EXPECT_TRUE(v.isValid());
        EXPECT_EQ(v.toMSecsSinceEpoch(), written.toMSecsSinceEpoch()) << "read " << v.toString(Qt::ISODateWithMs).toStdString();
    }
    EXPECT_EQ(rows, 2 * count);
}

// A parameter compared with a column is the value itself: text, integers and dates select the
// row they equal.
TEST_P(OdbcDriverTest, ParametersSelectTheirRows)
{
    const QString table = NewTable(TColumn::Text);
    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    ASSERT_TRUE(query.prepare(QStringLiteral("INSERT INTO %1 (id, v) VALUES (?, ?)").arg(table)));
    const QStringList texts = {QStringLiteral("plain"), QStringLiteral("ação"), QStringLiteral("😀 ☃"), QString(QLatin1String(""))};
    for (int i = 0; i < texts.size(); ++i) {
        query.bindValue(0, i + 1);
        query.bindValue(1, texts[i]);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }
    ASSERT_TRUE(query.prepare(QStringLiteral("SELECT id FROM %1 WHERE v = ?").arg(table)));
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        query.bindValue(0, texts[i]);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0), QVariant(i + 1));
        EXPECT_FALSE(query.next());
    }
}

// Columns are read from the driver in ascending order once per row and kept: asking for them in
// any order gives each its own value.
TEST_P(OdbcDriverTest, ColumnsReadInAnyOrder)
{
    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT 1 AS a, 'two' AS b, 3 AS c UNION ALL SELECT 4, 'five', 6 ORDER BY a")))
        << query.lastError().text().toStdString();
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(2).toInt(), 3);
    EXPECT_EQ(query.value(0).toInt(), 1);
    EXPECT_EQ(query.value(1).toString(), QStringLiteral("two"));
    EXPECT_EQ(query.value(2).toInt(), 3);
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(1).toString(), QStringLiteral("five"));
    EXPECT_EQ(query.value(0).toInt(), 4);
    EXPECT_FALSE(query.next());
    EXPECT_FALSE(query.lastError().isValid());
}

// Exact decimals come as text under HighPrecision (the layer keeps them exact) and as doubles
// otherwise; binary floating point is a double under every policy.
TEST_P(OdbcDriverTest, NumbersFollowThePrecisionPolicy)
{
    struct TCase
    {
        QSql::NumericalPrecisionPolicy Policy;
        QVariant Decimal;
    };
    const TCase cases[] = {
        {QSql::HighPrecision, QStringLiteral("12345678901234567.89")},
        {QSql::LowPrecisionDouble, 12345678901234567.89},
        {QSql::LowPrecisionInt64, qlonglong(12345678901234567)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Policy);
        QSqlQuery query(FDb);
        query.setForwardOnly(true);
        query.setNumericalPrecisionPolicy(c.Policy);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT CAST(12345678901234567.89 AS decimal(20,2)) AS d, CAST(0.1 AS float) AS f")))
            << query.lastError().text().toStdString();
        ASSERT_TRUE(query.next());
        EXPECT_TRUE(SameValue(c.Decimal, query.value(0)));
        EXPECT_TRUE(SameValue(0.1, query.value(1)));
        const int decimalType = query.record().field(0).typeID();
        EXPECT_TRUE(decimalType == SQL_NUMERIC || decimalType == SQL_DECIMAL) << decimalType;
        const int floatType = query.record().field(1).typeID();
        EXPECT_TRUE(floatType == SQL_FLOAT || floatType == SQL_DOUBLE) << floatType;
    }
}

// A batch whose first statements return no rows is read from its first result with rows.
TEST_P(OdbcDriverTest, BatchIsReadFromItsFirstRows)
{
    const QString table = NewTable(TColumn::Int);
    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO %1 (id, v) VALUES (1, 10); INSERT INTO %1 (id, v) VALUES (2, 20); "
                                          "SELECT sum(v) AS s FROM %1")
                               .arg(table)))
        << query.lastError().text().toStdString();
    ASSERT_TRUE(query.isSelect());
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 30);
    query.finish();
    // The connection is free for the next statement.
    EXPECT_EQ(Scalar(FDb, QStringLiteral("SELECT count(*) FROM ") + table).value_or(QVariant()).toInt(), 2);
}

// Values written into a statement by the driver's formatting read back as themselves (text as
// national text on SQL Server, date-times with their milliseconds), and an escaped identifier
// names its column as written.
TEST_P(OdbcDriverTest, FormattedValuesReadBackAsThemselves)
{
    const auto *driver = qobject_cast<const TOPXOdbcDriver *>(FDb.driver());
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->Dbms(), GetParam().Dbms) << driver->DbmsName().toStdString();
    const QVariant values[] = {QStringLiteral("it's ação ✓ 😀"), QDate(2024, 2, 29),
                               QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58, 997)), 0.1, 1234567};
    const QString oddName = QStringLiteral("odd \"name] x");
    QStringList columns;
    for (size_t i = 0; i < std::size(values); ++i) {
        QSqlField field(QString(), values[i].metaType());
        field.setValue(values[i]);
        columns << driver->formatValue(field) + QStringLiteral(" AS ")
                       + driver->escapeIdentifier(i == 0 ? oddName : QStringLiteral("c%1").arg(i), QSqlDriver::FieldName);
    }
    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    // Decimal literals (0.1) as doubles.
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")))) << query.lastError().text().toStdString();
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.record().fieldName(0), oddName);
    for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(columns[qsizetype(i)].toStdString());
        EXPECT_TRUE(SameValue(values[i], query.value(int(i))));
    }
}

// The handles the layer reads the ODBC state from: the connection's and the statement's, as
// "SQLHANDLE" values.
TEST_P(OdbcDriverTest, HandlesAreOdbcHandles)
{
    const QVariant connection = FDb.driver()->handle();
    EXPECT_EQ(connection.metaType(), QMetaType::fromType<SQLHANDLE>());
    EXPECT_EQ(QMetaType::fromName("SQLHANDLE"), QMetaType::fromType<SQLHANDLE>());
    EXPECT_NE(connection.value<SQLHANDLE>(), nullptr);
    QSqlQuery query(FDb);
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT 1")));
    const QVariant statement = query.result()->handle();
    EXPECT_EQ(statement.metaType(), QMetaType::fromType<SQLHANDLE>());
    EXPECT_NE(statement.value<SQLHANDLE>(), nullptr);
}

// ---- scrolling ------------------------------------------------------------------------------------

// A query left scrollable (QSqlQuery's default, and what QSqlQueryModel needs) lands on the row each
// move names, or fails without moving anywhere else, and value() always shows the row at() names:
// run as text and prepared, with values of every length (the long ones are read in pieces).
TEST_P(OdbcDriverTest, ScrollableQueryLandsOnTheRowsItNames)
{
    const QString table = NewTable(TColumn::Text);
    constexpr int Rows = 10;
    auto textOf = [](int id) { return QStringLiteral("row %1 ").arg(id) + TextOf(qsizetype(id) * 10000, false); };
    QSqlQuery insert(FDb);
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO %1 (id, v) VALUES (?, ?)").arg(table)));
    for (int id = 0; id < Rows; ++id) {
        insert.bindValue(0, id);
        insert.bindValue(1, textOf(id));
        ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
    }
    insert.finish();

    struct TMove
    {
        const char *Name;
        std::function<bool(QSqlQuery &)> Move;
        bool Lands;
        int At;
    };
    const auto next = [](QSqlQuery &q) { return q.next(); };
    const auto previous = [](QSqlQuery &q) { return q.previous(); };
    const TMove moves[] = {
        {"next", next, true, 0},
        {"next", next, true, 1},
        {"next", next, true, 2},
        {"previous", previous, true, 1},
        {"next", next, true, 2},
        {"next", next, true, 3},
        {"seek(7)", [](QSqlQuery &q) { return q.seek(7); }, true, 7},
        {"seek(2)", [](QSqlQuery &q) { return q.seek(2); }, true, 2},
        {"seek(+3, relative)", [](QSqlQuery &q) { return q.seek(3, true); }, true, 5},
        {"seek(-5, relative)", [](QSqlQuery &q) { return q.seek(-5, true); }, true, 0},
        {"previous before the first", previous, false, QSql::BeforeFirstRow},
        {"next from before the first", next, true, 0},
        {"last", [](QSqlQuery &q) { return q.last(); }, true, Rows - 1},
        {"next past the last", next, false, QSql::AfterLastRow},
        {"previous from after the last", previous, true, Rows - 1},
        {"first", [](QSqlQuery &q) { return q.first(); }, true, 0},
        {"seek past the last", [](QSqlQuery &q) { return q.seek(Rows + 2); }, false, QSql::AfterLastRow},
        {"previous after that", previous, true, Rows - 1},
        {"seek(-1)", [](QSqlQuery &q) { return q.seek(-1); }, false, QSql::BeforeFirstRow},
        {"seek(4)", [](QSqlQuery &q) { return q.seek(4); }, true, 4},
    };
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "as text");
        QSqlQuery query(FDb);
        ASSERT_FALSE(query.isForwardOnly());
        if (prepared) {
            ASSERT_TRUE(query.prepare(QStringLiteral("SELECT id, v FROM %1 WHERE id >= ? ORDER BY id").arg(table)));
            query.addBindValue(0);
            ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        } else {
            ASSERT_TRUE(query.exec(QStringLiteral("SELECT id, v FROM %1 ORDER BY id").arg(table)))
                << query.lastError().text().toStdString();
        }
        EXPECT_FALSE(query.isForwardOnly());
        for (const TMove &move : moves) {
            SCOPED_TRACE(move.Name);
            EXPECT_EQ(move.Move(query), move.Lands);
            ASSERT_EQ(query.at(), move.At);
            if (move.At < 0) {
                EXPECT_FALSE(query.isValid());
                continue;
            }
            EXPECT_EQ(query.value(0), QVariant(move.At));
            EXPECT_TRUE(SameValue(textOf(move.At), query.value(1)));
            EXPECT_FALSE(query.isNull(1));
        }
        EXPECT_FALSE(query.lastError().isValid()) << query.lastError().text().toStdString();
    }
}

// Each result of a batch scrolls on its own rows.
TEST_P(OdbcDriverTest, ScrollableQueryScrollsEachResultOfABatch)
{
    QSqlQuery query(FDb);
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT 1 AS a UNION ALL SELECT 2 ORDER BY a; SELECT 30 AS b UNION ALL SELECT 40 "
                                          "UNION ALL SELECT 50 ORDER BY b")))
        << query.lastError().text().toStdString();
    ASSERT_TRUE(query.last());
    EXPECT_EQ(query.value(0), QVariant(2));
    ASSERT_TRUE(query.nextResult());
    EXPECT_EQ(query.at(), QSql::BeforeFirstRow);
    EXPECT_EQ(query.record().fieldName(0), QStringLiteral("b"));
    ASSERT_TRUE(query.seek(1));
    EXPECT_EQ(query.value(0), QVariant(40));
    ASSERT_TRUE(query.last());
    EXPECT_EQ(query.at(), 2);
    EXPECT_EQ(query.value(0), QVariant(50));
    ASSERT_TRUE(query.first());
    EXPECT_EQ(query.value(0), QVariant(30));
    EXPECT_FALSE(query.seek(3));
    EXPECT_FALSE(query.nextResult());
    EXPECT_FALSE(query.lastError().isValid()) << query.lastError().text().toStdString();
}

// A QSqlQueryModel, which fetches a scrollable query in blocks and reads it by seeking, shows every
// row of a table of 1 000 in order, read forwards and backwards.
TEST_P(OdbcDriverTest, QueryModelShowsEveryRowInOrder)
{
    const QString table = NewTable(TColumn::Int);
    constexpr int Rows = 1000;
    QStringList values;
    for (int id = 0; id < Rows; ++id)
        values << QStringLiteral("(%1, %2)").arg(id).arg(id * 7);
    ASSERT_TRUE(QSqlQuery(FDb).exec(QStringLiteral("INSERT INTO %1 (id, v) VALUES %2").arg(table, values.join(QLatin1Char(',')))));

    QSqlQueryModel model;
    model.setQuery(QStringLiteral("SELECT id, v FROM %1 ORDER BY id").arg(table), FDb);
    ASSERT_FALSE(model.lastError().isValid()) << model.lastError().text().toStdString();
    while (model.canFetchMore())
        model.fetchMore();
    ASSERT_EQ(model.rowCount(), Rows);
    ASSERT_EQ(model.columnCount(), 2);
    for (int row = 0; row < Rows; ++row) {
        ASSERT_EQ(model.data(model.index(row, 0)), QVariant(row));
        ASSERT_EQ(model.data(model.index(row, 1)), QVariant(row * 7));
    }
    for (int row = Rows - 1; row >= 0; --row)
        ASSERT_EQ(model.data(model.index(row, 0)), QVariant(row));
    EXPECT_FALSE(model.lastError().isValid()) << model.lastError().text().toStdString();
}

// ---- failures -------------------------------------------------------------------------------------

// Each kind of failed statement is a statement error with the driver's message and SQLSTATE, and
// leaves the connection, and the query object itself, ready for the next statement.
TEST_P(OdbcDriverTest, FailedStatementLeavesConnectionWorking)
{
    const QString table = NewTable(TColumn::Int);
    ASSERT_TRUE(QSqlQuery(FDb).exec(QStringLiteral("CREATE UNIQUE INDEX %1_u ON %1 (id)").arg(table)));
    ASSERT_TRUE(QSqlQuery(FDb).exec(QStringLiteral("INSERT INTO %1 (id, v) VALUES (1, 1), (2, 0)").arg(table)));

    struct TFailure
    {
        const char *Name;
        // Runs the failing statement on the query; false when it failed.
        std::function<bool(QSqlQuery &)> Run;
    };
    const TFailure failures[] = {
        {"SyntaxError", [](QSqlQuery &q) { return q.exec(QStringLiteral("SELEC 1")); }},
        {"DuplicateKeyPrepared",
         [&](QSqlQuery &q) {
             q.prepare(QStringLiteral("INSERT INTO %1 (id, v) VALUES (?, ?)").arg(table));
             q.addBindValue(1);
             q.addBindValue(QStringLiteral("ação"));
             return q.exec();
         }},
        {"DivisionByZeroWhileReading",
         [&](QSqlQuery &q) {
             if (!q.exec(QStringLiteral("SELECT id, 10 / v FROM %1 ORDER BY id").arg(table)))
                 return false;
             while (q.next()) {
             }
             return !q.lastError().isValid();
         }},
    };
    for (const TFailure &f : failures) {
        SCOPED_TRACE(f.Name);
        QSqlQuery query(FDb);
        query.setForwardOnly(true);
        ASSERT_FALSE(f.Run(query));
        const QSqlError error = query.lastError();
        EXPECT_EQ(error.type(), QSqlError::StatementError) << error.text().toStdString();
        EXPECT_FALSE(error.databaseText().isEmpty());
        EXPECT_FALSE(OPXOdbcLastStates(query.result()).isEmpty());
        for (const QString &state : OPXOdbcLastStates(query.result()))
            EXPECT_FALSE(state.startsWith(QLatin1String("08"))) << state.toStdString();

        ASSERT_TRUE(query.exec(QStringLiteral("SELECT 42"))) << query.lastError().text().toStdString();
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), 42);
        EXPECT_TRUE(OPXOdbcLastStates(query.result()).isEmpty());
        // FreeTDS serves one pending result per connection.
        query.finish();
        EXPECT_EQ(Scalar(FDb, QStringLiteral("SELECT count(*) FROM ") + table).value_or(QVariant()).toInt(), 2);
    }
}

// Opening fails with the ODBC driver's own message and a connection error: nothing listening, an
// option the driver does not know.
TEST_P(OdbcDriverTest, FailedOpenTellsWhy)
{
    QString unreachable = GetParam().ConnectionString();
    unreachable.replace(QRegularExpression(QStringLiteral("Port=\\d+"), QRegularExpression::CaseInsensitiveOption),
                        QStringLiteral("Port=1"));
    QSqlDatabase db = Connect(QStringLiteral("nobody"), unreachable);
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(db.lastError().type(), QSqlError::ConnectionError);
    EXPECT_FALSE(db.lastError().databaseText().isEmpty());
    EXPECT_FALSE(OPXOdbcLastStates(db.driver()).isEmpty());

    QSqlDatabase badOption = Connect(QStringLiteral("option"), {}, QStringLiteral("SQL_ATTR_NO_SUCH=1"));
    EXPECT_FALSE(badOption.isOpen());
    EXPECT_TRUE(badOption.lastError().databaseText().contains(QLatin1String("SQL_ATTR_NO_SUCH")))
        << badOption.lastError().text().toStdString();
}

// A user name and password set on the connection go into the connection string, braced.
TEST_P(OdbcDriverTest, UserAndPasswordAreAppended)
{
    QString text = GetParam().ConnectionString();
    QString user, password;
    const QRegularExpression uid(QStringLiteral("Uid=\\{?([^;}]*)\\}?;"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression pwd(QStringLiteral("Pwd=\\{?([^;}]*)\\}?;"), QRegularExpression::CaseInsensitiveOption);
    user = uid.match(text).captured(1);
    password = pwd.match(text).captured(1);
    text.remove(uid).remove(pwd);
    const QString name = UniqueName(QStringLiteral("odbc")) + QStringLiteral("_user");
    FNames << name;
    QSqlDatabase db = QSqlDatabase::addDatabase(QString(OPXOdbcDriverName), name);
    db.setDatabaseName(text);
    db.setUserName(user);
    db.setPassword(password);
    ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    EXPECT_EQ(Scalar(db, QStringLiteral("SELECT 7")).value_or(QVariant()).toInt(), 7);
}

// A link the server drops is a connection error, with an SQLSTATE of class 08 or the driver's
// word that the connection is dead.
TEST_P(OdbcDriverTest, LostLinkIsConnectionError)
{
    if (!*GetParam().KillSql)
        GTEST_SKIP() << "no way to end a session on " << GetParam().Name;
    const std::optional<QVariant> session = Scalar(FDb, QString::fromLatin1(GetParam().SessionIdSql));
    ASSERT_TRUE(session);
    QSqlDatabase killer = Connect(QStringLiteral("killer"));
    ASSERT_TRUE(killer.isOpen()) << killer.lastError().text().toStdString();
    QSqlQuery kill(killer);
    ASSERT_TRUE(kill.exec(QString::fromLatin1(GetParam().KillSql).arg(session->toLongLong())))
        << kill.lastError().text().toStdString();
    kill.finish();

    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    EXPECT_FALSE(query.exec(QStringLiteral("SELECT 1")));
    EXPECT_EQ(query.lastError().type(), QSqlError::ConnectionError) << query.lastError().text().toStdString() << " "
                                                                    << OPXOdbcLastStates(query.result()).join(' ').toStdString();
    EXPECT_FALSE(query.lastError().databaseText().isEmpty());
    // The next statement meets the same dead link.
    EXPECT_FALSE(query.exec(QStringLiteral("SELECT 1")));
    EXPECT_EQ(query.lastError().type(), QSqlError::ConnectionError) << query.lastError().text().toStdString();
}

// Every SQLSTATE of class 08 is a lost link, also when the driver does not mark its connection dead:
// the next action must make a new link. PostgreSQL raises any state that a statement names, and
// psqlODBC hands the server's state on.
TEST_P(OdbcDriverTest, EveryStateOfClass08IsALostLink)
{
    if (QLatin1String(GetParam().Name) != QLatin1String("psqlODBC"))
        GTEST_SKIP() << GetParam().Name << " raises no state a statement names";
    const struct
    {
        const char *State;
        QSqlError::ErrorType Type;
    } cases[] = {
        {"08001", QSqlError::ConnectionError}, {"08003", QSqlError::ConnectionError}, {"08007", QSqlError::ConnectionError},
        {"08S01", QSqlError::ConnectionError}, {"08S02", QSqlError::ConnectionError},
        // A state of another class beginning with the same digit is a failed statement.
        {"0A000", QSqlError::StatementError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.State);
        QSqlQuery query(FDb);
        query.setForwardOnly(true);
        EXPECT_FALSE(query.exec(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'estado %1' USING ERRCODE = '%1'; END $$")
                                    .arg(QLatin1String(c.State))));
        EXPECT_EQ(OPXOdbcLastStates(query.result()), QStringList{QLatin1String(c.State)});
        EXPECT_EQ(query.lastError().type(), c.Type) << query.lastError().text().toStdString();
        EXPECT_TRUE(query.lastError().databaseText().contains(QStringLiteral("estado %1").arg(QLatin1String(c.State))))
            << query.lastError().text().toStdString();
        EXPECT_FALSE(OPXOdbcConnectionDead(FDb.driver()->handle().value<SQLHANDLE>())) << "the driver's own word plays no part";
    }
}

// ---- transactions ---------------------------------------------------------------------------------

TEST_P(OdbcDriverTest, TransactionsCommitAndRollBack)
{
    const QString table = NewTable(TColumn::Int);
    QSqlDatabase other = Connect(QStringLiteral("other"));
    ASSERT_TRUE(other.isOpen());
    auto countIn = [&](QSqlDatabase &db) { return Scalar(db, QStringLiteral("SELECT count(*) FROM ") + table).value_or(-1).toInt(); };
    auto insert = [&](int id) {
        QSqlQuery query(FDb);
        query.prepare(QStringLiteral("INSERT INTO %1 (id, v) VALUES (?, ?)").arg(table));
        query.addBindValue(id);
        query.addBindValue(id);
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    };

    ASSERT_TRUE(FDb.transaction());
    insert(1);
    ASSERT_TRUE(FDb.rollback()) << FDb.lastError().text().toStdString();
    EXPECT_EQ(countIn(other), 0);

    ASSERT_TRUE(FDb.transaction());
    insert(2);
    ASSERT_TRUE(FDb.commit()) << FDb.lastError().text().toStdString();
    EXPECT_EQ(countIn(other), 1);

    // Auto-commit again after the transaction: a statement is kept at once.
    insert(3);
    EXPECT_EQ(countIn(other), 2);
}

INSTANTIATE_TEST_SUITE_P(Targets, OdbcDriverTest, ::testing::ValuesIn(Targets), TargetName);
} // namespace
