// What a caller writes reaches the engine as written, and what the engine holds comes back as it
// holds it: quoted text next to comments and escapes, fixed-width text, money and decimals, and a
// parameter shown as a column. On every engine with a live server here (SQL Server through FreeTDS;
// its long and exotic values are SqlServerValuesTest's), and on the layer's ODBC driver with
// psqlODBC, the generic ODBC path.
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "db/OPXConn.Model.Factory.h"
#include "db/OPXConn.Model.Firedac.Connection.h"
#include "db/OPXConn.SqlParams.h"
#include "tests/db/DbTestSupport.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/ScopedTimeZone.h"

namespace
{
enum class TTarget
{
    SQLite,
    Postgres,
    MariaDB,
    Firebird,
    SqlServer,
    PsqlOdbc
};

// The engine behind a target: the psqlODBC one reaches PostgreSQL.
TTestEngine EngineOf(TTarget target)
{
    switch (target) {
    case TTarget::SQLite:
        return TTestEngine::SQLite;
    case TTarget::MariaDB:
        return TTestEngine::MariaDB;
    case TTarget::Firebird:
        return TTestEngine::Firebird;
    case TTarget::SqlServer:
        return TTestEngine::SqlServer;
    case TTarget::Postgres:
    case TTarget::PsqlOdbc:
        break;
    }
    return TTestEngine::Postgres;
}

std::string TargetName(const testing::TestParamInfo<TTarget> &info)
{
    if (info.param == TTarget::PsqlOdbc)
        return "psqlODBC";
    return EngineName(testing::TestParamInfo<TTestEngine>(EngineOf(info.param), info.index));
}

class ValuesAsWrittenTest : public ::testing::TestWithParam<TTarget>
{
protected:
    void SetUp() override
    {
        FConnection = Open();
        FTable = UniqueName(QStringLiteral("v"), EngineOf(GetParam()));
        DropTableIfExists(FConnection, EngineOf(GetParam()), FTable);
    }
    void TearDown() override
    {
        if (FConnection && FConnection->Connected()) {
            if (FConnection->InTransaction())
                FConnection->Rollback();
            DropTableIfExists(FConnection, EngineOf(GetParam()), FTable);
        }
        FConnection.reset();
        if (!FOdbcName.isEmpty())
            QSqlDatabase::removeDatabase(FOdbcName);
    }

    std::shared_ptr<IOPXConnection> Open()
    {
        if (GetParam() != TTarget::PsqlOdbc)
            return ConnectTo(EngineOf(GetParam()));
        // A Qt connection made elsewhere and wrapped, as the utility's SQL Server one can be.
        FOdbcName = UniqueName(QStringLiteral("odbc"));
        return ConnectOdbcToPostgres(FOdbcName);
    }

    bool Is(TTarget target) const { return GetParam() == target; }
    bool OnPostgres() const { return Is(TTarget::Postgres) || Is(TTarget::PsqlOdbc); }
    // What a SELECT without a table needs.
    QString FromNothing() const { return Is(TTarget::Firebird) ? QStringLiteral(" FROM RDB$DATABASE") : QString(); }

    std::unique_ptr<TOPXDataSet> Select(const QString &sql)
    {
        return NewQuery(FConnection)->SQL(sql)->OpenDataSet();
    }

    std::shared_ptr<IOPXConnection> FConnection;
    QString FTable;
    QString FOdbcName;
};
} // namespace

TEST_P(ValuesAsWrittenTest, QuotedTextNextToCommentsReachesTheEngineAsWritten)
{
    // A quote inside a comment, and a colon inside a literal after it.
    auto ds = Select(QStringLiteral("/* it's */ SELECT '10:30' AS hora, ':x' AS x") + FromNothing());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("hora")).AsString(), QStringLiteral("10:30"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("x")).AsString(), QStringLiteral(":x"));

    auto q = NewQuery(FConnection);
    q->SQL(QStringLiteral("-- don't [stop] here?"))
        ->SQL(QStringLiteral("SELECT '10:30' AS hora, CAST(:p AS VARCHAR(20)) AS p") + FromNothing())
        ->AddParam(QStringLiteral("p"), QStringLiteral("it's :p"));
    ds = q->OpenDataSet();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("hora")).AsString(), QStringLiteral("10:30"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("p")).AsString(), QStringLiteral("it's :p"));

    // Written by a command and by an array execution, then read back.
    Exec(FConnection, QStringLiteral("CREATE TABLE %1 (id INTEGER, t VARCHAR(40))").arg(FTable));
    NewQuery(FConnection)
        ->SQL(QStringLiteral("/* it's */ INSERT INTO %1 (id, t) VALUES (:id, '10:30') -- it's").arg(FTable))
        ->AddParam(QStringLiteral("id"), 1)
        ->ExecSQL();
    auto batch = NewQuery(FConnection);
    batch->SQL(QStringLiteral("/* it's */ INSERT INTO %1 (id, t) VALUES (:id, ':x')").arg(FTable));
    batch->AddBatchParam(0, QStringLiteral("id"), 2)->AddBatchParam(1, QStringLiteral("id"), 3)->ExecSQL();
    ds = Select(QStringLiteral("SELECT id, t FROM %1 ORDER BY id").arg(FTable));
    QStringList texts;
    for (ds->First(); !ds->Eof(); ds->Next())
        texts << ds->FieldByName(QStringLiteral("t")).AsString();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("10:30"), QStringLiteral(":x"), QStringLiteral(":x")}));
}

// Backslash escapes in literals are MySQL's own.
TEST(ValuesAsWrittenMySqlTest, BackslashEscapesKeepTheirColons)
{
    auto connection = ConnectTo(TTestEngine::MariaDB);
    const QString table = UniqueName(QStringLiteral("bs"), TTestEngine::MariaDB);
    DropTableIfExists(connection, TTestEngine::MariaDB, table);
    auto q = NewQuery(connection);
    q->SQL(QStringLiteral("SELECT 'it\\'s :a' AS a, \"x\\\":b\" AS b, 'c\\\\' AS c, :d AS d"))->AddParam(QStringLiteral("d"), 4);
    auto ds = q->OpenDataSet();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("a")).AsString(), QStringLiteral("it's :a"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("b")).AsString(), QStringLiteral("x\":b"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("c")).AsString(), QStringLiteral("c\\"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("d")).AsInteger(), 4);

    // The same through a prepared command.
    Exec(connection, QStringLiteral("CREATE TABLE %1 (id INTEGER, t VARCHAR(40))").arg(table));
    NewQuery(connection)
        ->SQL(QStringLiteral("INSERT INTO %1 (id, t) VALUES (:id, 'it\\'s :a')").arg(table))
        ->AddParam(QStringLiteral("id"), 1)
        ->ExecSQL();
    EXPECT_EQ(Scalar(connection, QStringLiteral("SELECT t FROM %1").arg(table)).toString(), QStringLiteral("it's :a"));
    DropTableIfExists(connection, TTestEngine::MariaDB, table);
}

TEST_P(ValuesAsWrittenTest, AColonThatQtWouldTakeForAParameterIsRefusedNotRewritten)
{
    // Statements that go out as text (all of PostgreSQL's, MySQL's that return rows) are not
    // scanned by Qt: the engine judges them.
    if (Is(TTarget::Postgres))
        GTEST_SKIP() << "PostgreSQL statements go out as text";
    auto q = NewQuery(FConnection);
    q->SQL(QStringLiteral("UPDATE %1 SET a = 1 WHERE a:b = :c").arg(FTable))->AddParam(QStringLiteral("c"), 1);
    EXPECT_EQ(MessageOf([&] { q->ExecSQL(); }),
              QStringLiteral("The statement cannot be sent as written: the driver would take \":b\" for a parameter. "
                             "Put a blank after the colon, or write it inside quotes"));
}

TEST_P(ValuesAsWrittenTest, FixedWidthTextComesBackWithoutItsPadding)
{
    Exec(FConnection, QStringLiteral("CREATE TABLE %1 (id INTEGER, flag CHAR(3), nome CHAR(10), v VARCHAR(10))").arg(FTable));
    NewQuery(FConnection)
        ->SQL(QStringLiteral("INSERT INTO %1 (id, flag, nome, v) VALUES (:id, :flag, :nome, :v)").arg(FTable))
        ->AddParam(QStringLiteral("id"), 1)
        ->AddParam(QStringLiteral("flag"), QStringLiteral("S"))
        ->AddParam(QStringLiteral("nome"), QStringLiteral(" a\u00e7\u00e3o b"))
        ->AddParam(QStringLiteral("v"), QStringLiteral("v  "))
        ->ExecSQL();
    auto ds = Select(QStringLiteral("SELECT flag, nome, v FROM %1").arg(FTable));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("flag")).AsString(), QStringLiteral("S"));
    // Blanks in front and inside stay.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral(" a\u00e7\u00e3o b"));
    // Variable-width text is left exactly as stored (MySQL keeps a VARCHAR's trailing blanks too).
    EXPECT_EQ(ds->FieldByName(QStringLiteral("v")).AsString(), QStringLiteral("v  "));

    // Callers compare such flags with "S".
    auto q = NewQuery(FConnection);
    q->SQL(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE flag = :f").arg(FTable))->AddParam(QStringLiteral("f"), QStringLiteral("S"));
    EXPECT_EQ(q->OpenDataSet()->FieldByName(QStringLiteral("n")).AsInteger(), 1);

    // A quoted constant is fixed-width text on Firebird.
    ds = Select(QStringLiteral("SELECT ':id' AS c, CAST('x' AS CHAR(5)) AS d") + FromNothing());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("c")).AsString(), QStringLiteral(":id"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("d")).AsString(), QStringLiteral("x"));
}

TEST_P(ValuesAsWrittenTest, MoneyTravelsExactlyBothWays)
{
    // SQLite keeps NUMERIC values as doubles: 15 significant digits are what it can hold.
    const bool sqlite = Is(TTarget::SQLite);
    const Currency big = Currency::FromScaled(sqlite ? 12345678901234LL : 123456789012345678LL);
    const QString bigText = sqlite ? QStringLiteral("1234567890.1234") : QStringLiteral("12345678901234.5678");
    const Currency small = Currency::FromScaled(-1);  // -0.0001
    const Currency round = Currency::FromScaled(-25000); // -2.5
    Exec(FConnection, QStringLiteral("CREATE TABLE %1 (id INTEGER, v NUMERIC(18,4))").arg(FTable));

    // A command, an array execution, and a literal.
    NewQuery(FConnection)
        ->SQL(QStringLiteral("INSERT INTO %1 (id, v) VALUES (:id, :v)").arg(FTable))
        ->AddParam(QStringLiteral("id"), 1)
        ->AddParam(QStringLiteral("v"), big)
        ->ExecSQL();
    auto batch = NewQuery(FConnection);
    batch->SQL(QStringLiteral("INSERT INTO %1 (id, v) VALUES (:id, :v)").arg(FTable));
    batch->AddBatchParam(0, QStringLiteral("id"), 2)->AddBatchParam(0, QStringLiteral("v"), small);
    batch->AddBatchParam(1, QStringLiteral("id"), 3)->AddBatchParam(1, QStringLiteral("v"), round);
    batch->AddBatchParam(2, QStringLiteral("id"), 4)->AddBatchParam(2, QStringLiteral("v"), big);
    batch->ExecSQL();
    Exec(FConnection, QStringLiteral("INSERT INTO %1 (id, v) VALUES (5, %2)").arg(FTable, bigText));

    // What the engine stores, read as text by the engine itself.
    if (!sqlite) {
        const QString asText = Is(TTarget::Firebird) ? QStringLiteral("CAST(v AS VARCHAR(40))") : QStringLiteral("CAST(v AS CHAR(40))");
        auto ds = Select(QStringLiteral("SELECT %1 AS t FROM %2 WHERE id IN (1, 4, 5)").arg(OnPostgres() ? QStringLiteral("v::text") : asText, FTable));
        for (ds->First(); !ds->Eof(); ds->Next())
            EXPECT_EQ(ds->FieldByName(QStringLiteral("t")).AsString().trimmed(), bigText);
    }

    // A comparison with a parameter finds exactly the amount.
    auto q = NewQuery(FConnection);
    q->SQL(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE v = :v").arg(FTable))->AddParam(QStringLiteral("v"), big);
    EXPECT_EQ(q->OpenDataSet()->FieldByName(QStringLiteral("n")).AsInteger(), 3);
    q->SQL(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE v = :v").arg(FTable))
        ->AddParam(QStringLiteral("v"), Currency::FromScaled(big.Scaled + 1));
    EXPECT_EQ(q->OpenDataSet()->FieldByName(QStringLiteral("n")).AsInteger(), 0);

    if (Is(TTarget::Firebird)) {
        // Qt's Firebird driver hands NUMERIC values over as doubles: beyond what a double holds
        // exactly, reading fails rather than give another amount.
        EXPECT_TRUE(MessageOf([&] { Select(QStringLiteral("SELECT v FROM %1 WHERE id = 1").arg(FTable)); })
                        .contains(QStringLiteral("more digits than the Firebird driver reads exactly")));
        Exec(FConnection, QStringLiteral("DELETE FROM %1 WHERE id IN (1, 4, 5)").arg(FTable));
        Exec(FConnection, QStringLiteral("INSERT INTO %1 (id, v) VALUES (1, 12345678901.2345)").arg(FTable));
        auto ds = Select(QStringLiteral("SELECT v FROM %1 WHERE id = 1").arg(FTable));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("v")).AsCurrency(), Currency::FromScaled(123456789012345LL));
    } else {
        auto ds = Select(QStringLiteral("SELECT id, v FROM %1 ORDER BY id").arg(FTable));
        QList<Currency> amounts;
        for (ds->First(); !ds->Eof(); ds->Next())
            amounts << ds->FieldByName(QStringLiteral("v")).AsCurrency();
        EXPECT_EQ(amounts, (QList<Currency>{big, small, round, big, big}));
        ds->First();
        EXPECT_EQ(ds->FieldByName(QStringLiteral("v")).AsString(), bigText);
        ds->Next();
        EXPECT_EQ(ds->FieldByName(QStringLiteral("v")).AsString(), QStringLiteral("-0.0001"));
    }
    auto ds = Select(QStringLiteral("SELECT v FROM %1 WHERE id IN (2, 3) ORDER BY id").arg(FTable));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("v")).AsCurrency(), small);
    ds->Next();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("v")).AsCurrency(), round);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("v")).AsFloat(), -2.5);
}

TEST_P(ValuesAsWrittenTest, ADecimalBeyondCurrencyIsAnErrorNotAnotherAmount)
{
    if (Is(TTarget::SQLite) || Is(TTarget::Firebird))
        GTEST_SKIP() << "no decimal column wider than 18 digits here";
    Exec(FConnection, QStringLiteral("CREATE TABLE %1 (v NUMERIC(30,4))").arg(FTable));
    Exec(FConnection, QStringLiteral("INSERT INTO %1 (v) VALUES (12345678901234567890.5)").arg(FTable));
    auto ds = Select(QStringLiteral("SELECT v FROM %1").arg(FTable));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("v")).AsString(), QStringLiteral("12345678901234567890.5"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("v")).AsFloat(), 12345678901234567890.5);
    EXPECT_THROW(ds->FieldByName(QStringLiteral("v")).AsCurrency(), EConvertError);
}

TEST_P(ValuesAsWrittenTest, IntegersBecomeAmountsAndDecimalsWithEveryDigit)
{
    // Firebird 3's widest exact column holds 18 digits.
    const QString wide = Is(TTarget::Firebird) ? QStringLiteral("NUMERIC(18,0)") : QStringLiteral("NUMERIC(30,0)");
    Exec(FConnection, QStringLiteral("CREATE TABLE %1 (id INTEGER, b BIGINT, w %2)").arg(FTable, wide));
    Exec(FConnection, QStringLiteral("INSERT INTO %1 (id, b) VALUES (1, 123456789012345)").arg(FTable));
    Exec(FConnection, QStringLiteral("INSERT INTO %1 (id, b) VALUES (2, -98765432109876)").arg(FTable));
    Exec(FConnection, QStringLiteral("INSERT INTO %1 (id, b) VALUES (3, 922337203685478)").arg(FTable));

    auto ds = Select(QStringLiteral("SELECT b FROM %1 ORDER BY id").arg(FTable));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("b")).AsCurrency(), Currency::FromScaled(1234567890123450000LL));
    ds->Next();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("b")).AsCurrency(), Currency::FromScaled(-987654321098760000LL));
    ds->Next();
    EXPECT_THROW(ds->FieldByName(QStringLiteral("b")).AsCurrency(), EConvertError);

    // An integer held by a decimal parameter is written as its digits, beyond Currency's range too.
    const qlonglong digits18 = 123456789012345678LL;
    for (TFieldType type : {TFieldType::ftFMTBcd, TFieldType::ftBCD}) {
        auto q = NewQuery(FConnection);
        q->SQL(QStringLiteral("INSERT INTO %1 (id, w) VALUES (:id, :w)").arg(FTable))->AddParam(QStringLiteral("id"), 10 + int(type));
        TParam &w = q->Params()->Params()->Add(QStringLiteral("w"), type);
        w.SetValue(QVariant(type == TFieldType::ftBCD ? -digits18 : digits18));
        q->ExecSQL();
    }
    // The same through an array execution.
    auto batch = NewQuery(FConnection);
    batch->SQL(QStringLiteral("INSERT INTO %1 (id, w) VALUES (:id, :w)").arg(FTable));
    batch->AddBatchParam(0, QStringLiteral("id"), 20);
    auto rows = batch->BatchParams();
    rows->Params(0)->Add(QStringLiteral("w"), TFieldType::ftFMTBcd).SetValue(QVariant(digits18));
    batch->ExecSQL();
    const QString asText = Is(TTarget::Firebird) ? QStringLiteral("CAST(w AS VARCHAR(40))")
                           : OnPostgres()        ? QStringLiteral("w::text")
                           : Is(TTarget::SQLite) ? QStringLiteral("CAST(w AS TEXT)")
                                                 : QStringLiteral("CAST(w AS CHAR(40))");
    ds = Select(QStringLiteral("SELECT %1 AS t FROM %2 WHERE id >= 10 ORDER BY id").arg(asText, FTable));
    QStringList stored;
    for (ds->First(); !ds->Eof(); ds->Next())
        stored << ds->FieldByName(QStringLiteral("t")).AsString().trimmed();
    const QString plus = QString::number(digits18);
    const QString minus = QString::number(-digits18);
    // ftBCD and ftFMTBcd rows come in the order of their enumeration values, then the batch row.
    EXPECT_EQ(stored, int(TFieldType::ftBCD) < int(TFieldType::ftFMTBcd) ? (QStringList{minus, plus, plus})
                                                                         : (QStringList{plus, minus, plus}));

    // A Currency parameter keeps Currency's range for an integer as for any value.
    auto q = NewQuery(FConnection);
    q->SQL(QStringLiteral("INSERT INTO %1 (id, w) VALUES (30, :w)").arg(FTable));
    q->Params()->Params()->Add(QStringLiteral("w"), TFieldType::ftCurrency).SetValue(QVariant(digits18));
    EXPECT_THROW(q->ExecSQL(), EConvertError);
    q->SQL(QStringLiteral("INSERT INTO %1 (id, w) VALUES (31, :w)").arg(FTable));
    q->Params()->Params()->Add(QStringLiteral("w"), TFieldType::ftCurrency).SetValue(QVariant(qlonglong(123456789012345)));
    q->ExecSQL();
    EXPECT_EQ(Select(QStringLiteral("SELECT %1 AS t FROM %2 WHERE id = 31").arg(asText, FTable))->FieldByName(QStringLiteral("t")).AsString().trimmed(),
              QStringLiteral("123456789012345"));
}

TEST_P(ValuesAsWrittenTest, AParameterShownAsAColumnComesBackWhole)
{
    if (Is(TTarget::Firebird))
        GTEST_SKIP() << "Firebird asks for a CAST of a parameter whose type it cannot tell";
    const QString longText = QString(300, QLatin1Char('x')) + QStringLiteral("\u00e7");
    for (const QString &text : {QStringLiteral("hello"), QString(QLatin1String("")), longText, QStringLiteral("it's \\ :x"), QStringLiteral(" a  ")}) {
        auto q = NewQuery(FConnection);
        q->SQL(QStringLiteral("SELECT :echo AS eco, :n AS n"))->AddParam(QStringLiteral("echo"), text)->AddParam(QStringLiteral("n"), 42);
        auto ds = q->OpenDataSet();
        EXPECT_EQ(ds->FieldByName(QStringLiteral("eco")).AsString(), text);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("n")).AsInteger(), 42);
    }
}

// Date-times have no zone: what is written is what is read and what a period selects, also where
// the machine's zone (the suite runs in São Paulo's) skipped the time (the first hour of its old
// summer-time days) or showed it twice (the last hour of summer time).
TEST_P(ValuesAsWrittenTest, ZoneLessDateTimesTravelAsWrittenWhereTheLocalZoneSkipsOrRepeatsThem)
{
    const ScopedTimeZone zone("America/Sao_Paulo");
    // The type the point-of-sale tables give their issue dates on SQL Server, a plain one elsewhere.
    const QString type = Is(TTarget::SqlServer) ? QStringLiteral("DATETIME")
                         : OnPostgres()         ? QStringLiteral("TIMESTAMP(3)")
                         : Is(TTarget::MariaDB) ? QStringLiteral("DATETIME(3)")
                         : Is(TTarget::Firebird) ? QStringLiteral("TIMESTAMP")
                                                 : QStringLiteral("DATETIME");
    Exec(FConnection, QStringLiteral("CREATE TABLE %1 (id INTEGER, v %2)").arg(FTable, type));
    const TDateTime values[] = {
        EncodeDateTime(2018, 11, 3, 23, 59, 59, 0), EncodeDateTime(2018, 11, 4, 0, 0, 0, 0),
        EncodeDateTime(2018, 11, 4, 0, 30, 0, 0),   EncodeDateTime(2018, 11, 4, 1, 0, 0, 0),
        EncodeDateTime(2019, 2, 16, 23, 30, 0, 0),  EncodeDateTime(2019, 2, 17, 0, 0, 0, 0),
        EncodeDateTime(2017, 10, 15, 0, 15, 0, 250),
    };
    const int count = int(std::size(values));
    // One row at a time, and the same values once more as one array execution.
    for (int i = 0; i < count; ++i)
        NewQuery(FConnection)
            ->SQL(QStringLiteral("INSERT INTO %1 (id, v) VALUES (:id, :v)").arg(FTable))
            ->AddParam(QStringLiteral("id"), i)
            ->AddParam(QStringLiteral("v"), values[i])
            ->ExecSQL();
    auto batch = NewQuery(FConnection);
    batch->SQL(QStringLiteral("INSERT INTO %1 (id, v) VALUES (:id, :v)").arg(FTable));
    for (int i = 0; i < count; ++i)
        batch->AddBatchParam(i, QStringLiteral("id"), 100 + i)->AddBatchParam(i, QStringLiteral("v"), values[i]);
    batch->ExecSQL();
    // A date-time is NULL only when it is NULL.
    NewQuery(FConnection)
        ->SQL(QStringLiteral("INSERT INTO %1 (id, v) VALUES (:id, :v)").arg(FTable))
        ->AddParam(QStringLiteral("id"), 200)
        ->AddParam(QStringLiteral("v"), TDateTime(), true)
        ->ExecSQL();

    auto ds = Select(QStringLiteral("SELECT id, v FROM %1 ORDER BY id").arg(FTable));
    int row = 0;
    for (ds->First(); !ds->Eof(); ds->Next(), ++row) {
        const int id = ds->FieldByName(QStringLiteral("id")).AsInteger();
        const TOPXField &v = ds->FieldByName(QStringLiteral("v"));
        if (id == 200) {
            EXPECT_TRUE(v.IsNull());
            continue;
        }
        const TDateTime expected = values[id % 100];
        EXPECT_FALSE(v.IsNull()) << id;
        EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), v.AsDateTime()),
                  FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), expected))
            << "row " << id;
    }
    EXPECT_EQ(row, 2 * count + 1);

    // The day 2018-11-04 by a period's limits, as the notes of a period are selected.
    auto day = NewQuery(FConnection);
    day->SQL(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE id < 100 AND v >= :inicio AND v <= :fim").arg(FTable))
        ->AddParam(QStringLiteral("inicio"), EncodeDate(2018, 11, 4))
        ->AddParam(QStringLiteral("fim"), EncodeDateTime(2018, 11, 4, 23, 59, 59, 0));
    EXPECT_EQ(day->OpenDataSet()->FieldByName(QStringLiteral("n")).AsInteger(), 3);
    // The skipped and the repeated times by equality.
    for (const TDateTime at : {values[2], values[4]}) {
        auto q = NewQuery(FConnection);
        q->SQL(QStringLiteral("SELECT id FROM %1 WHERE id < 100 AND v = :v").arg(FTable))->AddParam(QStringLiteral("v"), at);
        auto found = q->OpenDataSet();
        ASSERT_FALSE(found->Eof()) << FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), at).toStdString();
        EXPECT_EQ(FromQDateTime(ToQDateTime(values[found->FieldByName(QStringLiteral("id")).AsInteger()])).Value, at.Value);
        found->Next();
        EXPECT_TRUE(found->Eof());
    }
}

// Values that are no calendar date: MySQL's zero dates, which its default SQL mode accepts and
// point-of-sale programs write for "no date", and PostgreSQL's infinities. Each reads as NULL, in
// date-time and date columns alike, never as another date.
TEST_P(ValuesAsWrittenTest, AStoredValueThatIsNoCalendarDateReadsAsNull)
{
    if (!Is(TTarget::MariaDB) && !OnPostgres())
        GTEST_SKIP() << "the engine keeps no such value";
    QStringList rows;
    if (Is(TTarget::MariaDB)) {
        // A SQL mode that accepts them whatever the server's default.
        Exec(FConnection, QStringLiteral("SET SESSION sql_mode = ''"));
        Exec(FConnection, QStringLiteral("CREATE TABLE %1 (id INTEGER, v DATETIME(3), d DATE, t TIMESTAMP NULL)").arg(FTable));
        rows = QStringList{QStringLiteral("1, '0000-00-00 00:00:00', '0000-00-00', '0000-00-00 00:00:00'"),
                           QStringLiteral("2, '2024-02-00 10:00:00', '2024-02-00', NULL"),
                           QStringLiteral("3, '2024-00-10 10:00:00.500', '2024-00-10', NULL")};
    } else {
        Exec(FConnection, QStringLiteral("CREATE TABLE %1 (id INTEGER, v TIMESTAMP(3), d DATE, t TIMESTAMPTZ(3))").arg(FTable));
        rows = QStringList{QStringLiteral("1, 'infinity', 'infinity', 'infinity'"),
                           QStringLiteral("2, '-infinity', '-infinity', '-infinity'")};
    }
    rows << QStringLiteral("9, '2024-05-10 10:30:00', '2024-05-10', NULL");
    InsertRows(FConnection, FTable, QStringLiteral("id, v, d, t"), rows);

    auto ds = Select(QStringLiteral("SELECT id, v, d, t FROM %1 ORDER BY id").arg(FTable));
    int count = 0;
    for (ds->First(); !ds->Eof(); ds->Next(), ++count) {
        const int id = ds->FieldByName(QStringLiteral("id")).AsInteger();
        if (id == 9)
            break;
        for (const char *column : {"v", "d", "t"}) {
            const TOPXField &field = ds->FieldByName(QString::fromLatin1(column));
            EXPECT_TRUE(field.IsNull()) << "row " << id << ", column " << column;
            EXPECT_EQ(field.AsString(), QString()) << "row " << id << ", column " << column;
            EXPECT_EQ(field.AsDateTime().Value, 0.0) << "row " << id << ", column " << column;
        }
    }
    EXPECT_EQ(count, rows.size() - 1);
    // The row of real dates next to them reads as written.
    ASSERT_FALSE(ds->Eof());
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), ds->FieldByName(QStringLiteral("v")).AsDateTime()),
              QStringLiteral("2024-05-10 10:30:00"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("d")).AsDateTime().Value, EncodeDate(2024, 5, 10).Value);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("t")).IsNull());
}

namespace
{
// A date-time field as "yyyy-mm-dd hh:nn:ss.zzz", or "NULL" when the layer reads it so (IsNull true,
// AsString empty, AsDateTime 0, all three checked).
QString ReadAs(const TOPXField &field)
{
    if (!field.IsNull())
        return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), field.AsDateTime());
    if (!field.AsString().isEmpty() || field.AsDateTime().Value != 0.0)
        return QStringLiteral("NULL, yet AsString \"%1\", AsDateTime %2").arg(field.AsString()).arg(field.AsDateTime().Value);
    return QStringLiteral("NULL");
}

// The values of one column by id, read through the layer.
QMap<int, QString> ReadColumn(const std::shared_ptr<IOPXConnection> &connection, const QString &table, const QString &column)
{
    QMap<int, QString> read;
    auto ds = NewQuery(connection)->SQL(QStringLiteral("SELECT id, %1 FROM %2 ORDER BY id").arg(column, table))->OpenDataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        read.insert(ds->FieldByName(QStringLiteral("id")).AsInteger(), ReadAs(ds->FieldByName(column)));
    return read;
}
} // namespace

// Every zone began with the local mean time of its place: São Paulo kept -03:06:28 until 1914, and
// PostgreSQL shows an instant of those years with seconds in its offset. Such a timestamp with time
// zone reads as the wall clock that was written, through either driver, whether it was written as
// a literal or as a parameter. The zero of TDateTime (1899-12-30) is a date like any other: its noon
// reads as 0.5, its midnight as a value that is not NULL.
TEST_P(ValuesAsWrittenTest, ATimestampWithTimeZoneFromBeforeTheZonesStandardTimeReadsAsWritten)
{
    if (!OnPostgres())
        GTEST_SKIP() << "PostgreSQL's timestamp with time zone";
    // São Paulo's local mean time, whatever zone the suite runs in: the session takes the zone at
    // connect.
    const ScopedTimeZone zone("America/Sao_Paulo");
    FConnection->Disconnect();
    FConnection->Connect();
    Exec(FConnection, QStringLiteral("CREATE TABLE %1 (id INTEGER, z TIMESTAMPTZ(3))").arg(FTable));
    const struct
    {
        const char *Text;
        TDateTime Value;
    } values[] = {
        {"1913-12-31 23:00:00.000", EncodeDateTime(1913, 12, 31, 23, 0, 0, 0)},
        {"1900-01-01 00:00:00.000", EncodeDate(1900, 1, 1)},
        {"1899-12-30 12:00:00.000", EncodeDateTime(1899, 12, 30, 12, 0, 0, 0)},
        {"1800-06-01 08:15:30.250", EncodeDateTime(1800, 6, 1, 8, 15, 30, 250)},
        {"1899-12-30 00:00:00.000", EncodeDate(1899, 12, 30)},
        {"1914-01-01 00:10:00.000", EncodeDateTime(1914, 1, 1, 0, 10, 0, 0)},
    };
    QMap<int, QString> expected;
    for (int i = 0; i < int(std::size(values)); ++i) {
        const QString text = QString::fromLatin1(values[i].Text);
        Exec(FConnection, QStringLiteral("INSERT INTO %1 (id, z) VALUES (%2, '%3')").arg(FTable).arg(i).arg(text));
        NewQuery(FConnection)
            ->SQL(QStringLiteral("INSERT INTO %1 (id, z) VALUES (:id, :z)").arg(FTable))
            ->AddParam(QStringLiteral("id"), 100 + i)
            ->AddParam(QStringLiteral("z"), values[i].Value)
            ->ExecSQL();
        expected.insert(i, text);
        expected.insert(100 + i, text);
    }
    // The server holds the instants of São Paulo's local mean time.
    EXPECT_EQ(Scalar(FConnection, QStringLiteral("SELECT to_char(z AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS') FROM %1 WHERE id = 100").arg(FTable)).toString(),
              QStringLiteral("1914-01-01 02:06:28"));
    EXPECT_EQ(ReadColumn(FConnection, FTable, QStringLiteral("z")), expected);

    auto ds = Select(QStringLiteral("SELECT id, z FROM %1 WHERE id IN (2, 4) ORDER BY id").arg(FTable));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("z")).AsDateTime().Value, 0.5);
    ds->Next();
    EXPECT_FALSE(ds->FieldByName(QStringLiteral("z")).IsNull());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("z")).AsDateTime().Value, 0.0);
}

// PostgreSQL counts years before Christ; the layer's dates do not. Such a value reads as NULL, as
// any stored value that is no date of the layer's calendar does, in date, timestamp and timestamp
// with time zone columns alike, and is never read as the same date after Christ, which reads as
// itself next to it.
TEST_P(ValuesAsWrittenTest, ADateBeforeChristIsNeverReadAsTheSameDateAfterChrist)
{
    if (!OnPostgres())
        GTEST_SKIP() << "PostgreSQL's years before Christ";
    Exec(FConnection, QStringLiteral("CREATE TABLE %1 (id INTEGER, d DATE, v TIMESTAMP(3), t TIMESTAMPTZ(3))").arg(FTable));
    InsertRows(FConnection, FTable, QStringLiteral("id, d, v, t"),
               {QStringLiteral("1, '4713-01-01 BC', '4713-01-01 00:00 BC', '4713-01-01 00:00 BC'"),
                QStringLiteral("2, '0044-03-15 BC', '0044-03-15 10:00 BC', '0044-03-15 10:00 BC'"),
                QStringLiteral("3, '0001-12-31 BC', '0001-12-31 23:59:59.999 BC', '0001-12-31 23:59:59.999 BC'"),
                QStringLiteral("11, '4713-01-01', '4713-01-01 00:00', '4713-01-01 00:00'"),
                QStringLiteral("12, '0044-03-15', '0044-03-15 10:00', '0044-03-15 10:00'"),
                QStringLiteral("13, '0001-01-01', '0001-01-01 00:00', '0001-01-01 00:00'")});
    const QString null = QStringLiteral("NULL");
    const QMap<int, QString> dates{{1, null}, {2, null}, {3, null},
                                   {11, QStringLiteral("4713-01-01 00:00:00.000")},
                                   {12, QStringLiteral("0044-03-15 00:00:00.000")},
                                   {13, QStringLiteral("0001-01-01 00:00:00.000")}};
    const QMap<int, QString> times{{1, null}, {2, null}, {3, null},
                                   {11, QStringLiteral("4713-01-01 00:00:00.000")},
                                   {12, QStringLiteral("0044-03-15 10:00:00.000")},
                                   {13, QStringLiteral("0001-01-01 00:00:00.000")}};
    EXPECT_EQ(ReadColumn(FConnection, FTable, QStringLiteral("v")), times);
    EXPECT_EQ(ReadColumn(FConnection, FTable, QStringLiteral("t")), times);
    // psqlODBC drops the era of a date in every form it hands one over (text, structure, number):
    // through it, nothing tells 4713-01-01 BC from 4713-01-01.
    if (Is(TTarget::PsqlOdbc))
        return;
    EXPECT_EQ(ReadColumn(FConnection, FTable, QStringLiteral("d")), dates);
}

// 9999-12-31 23:59:59 is the calendar's last second, which many programs write for "no end"; only
// PostgreSQL's infinity reads as NULL, whether or not a driver hands it over in that same form
// (psqlODBC does). Values close to that form read as themselves, written as literals or as
// parameters.
TEST_P(ValuesAsWrittenTest, TheCalendarsLastSecondIsAValueAndOnlyInfinityReadsAsNull)
{
    if (!OnPostgres())
        GTEST_SKIP() << "PostgreSQL's infinity";
    Exec(FConnection, QStringLiteral("CREATE TABLE %1 (id INTEGER, v TIMESTAMP(3), t TIMESTAMPTZ(3))").arg(FTable));
    const struct
    {
        int Id;
        const char *Literal;
        const char *Read;
    } literals[] = {
        {1, "infinity", "NULL"},
        {2, "-infinity", "NULL"},
        {3, "9999-12-31 23:59:59", "9999-12-31 23:59:59.000"},
        {4, "9999-12-31 23:59:59.5", "9999-12-31 23:59:59.500"},
        {5, "9999-12-31 23:59:58", "9999-12-31 23:59:58.000"},
        {6, "9999-12-31 00:00:00", "9999-12-31 00:00:00.000"},
    };
    QMap<int, QString> expected;
    for (const auto &row : literals) {
        Exec(FConnection, QStringLiteral("INSERT INTO %1 (id, v, t) VALUES (%2, '%3', '%3')").arg(FTable).arg(row.Id).arg(QString::fromLatin1(row.Literal)));
        expected.insert(row.Id, QString::fromLatin1(row.Read));
    }
    for (const TDateTime value : {EncodeDateTime(9999, 12, 31, 23, 59, 59, 0), EncodeDateTime(9999, 12, 31, 23, 59, 59, 500)}) {
        const int id = 10 + int(expected.size());
        NewQuery(FConnection)
            ->SQL(QStringLiteral("INSERT INTO %1 (id, v, t) VALUES (:id, :v, :v)").arg(FTable))
            ->AddParam(QStringLiteral("id"), id)
            ->AddParam(QStringLiteral("v"), value)
            ->ExecSQL();
        expected.insert(id, FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), value));
    }
    EXPECT_EQ(ReadColumn(FConnection, FTable, QStringLiteral("v")), expected);
    EXPECT_EQ(ReadColumn(FConnection, FTable, QStringLiteral("t")), expected);
}

INSTANTIATE_TEST_SUITE_P(Targets, ValuesAsWrittenTest,
                         ::testing::Values(TTarget::SQLite, TTarget::Postgres, TTarget::MariaDB, TTarget::Firebird, TTarget::SqlServer,
                                           TTarget::PsqlOdbc),
                         TargetName);

// PostgreSQL nests block comments: a placeholder after an inner "*/" is still inside the outer
// comment, and a value written there could close the comment and run as SQL.
TEST(ValuesAsWrittenPostgresTest, ANestedCommentKeepsItsPlaceholdersOut)
{
    auto connection = ConnectTo(TTestEngine::Postgres);
    auto ds = NewQuery(connection)->SQL(QStringLiteral("SELECT 1 AS one /* a /* b */ , :x AS x */"))->OpenDataSet();
    EXPECT_EQ(ds->FieldCount(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("one")).AsInteger(), 1);

    auto q = NewQuery(connection);
    q->SQL(QStringLiteral("SELECT 1 AS one /* a /* b */ , :x AS x */"))->AddParam(QStringLiteral("x"), QStringLiteral("*/ , 2 AS two --"));
    EXPECT_EQ(MessageOf([&] { q->OpenDataSet(); }), QStringLiteral("Parameter 'x' not found"));
}

// SQLite keeps date-times as text and compares them as text. Rows in its own form (what
// CURRENT_TIMESTAMP, its date functions and most programs write: a blank, with or without
// milliseconds) are selected exactly by a period of whole days, with either shape of its end;
// rows in the form of earlier versions ("T") still read.
TEST(ValuesAsWrittenSQLiteTest, ItsOwnTextFormIsSelectedExactlyByAPeriodOfWholeDays)
{
    auto connection = ConnectTo(TTestEngine::SQLite);
    Exec(connection, QStringLiteral("CREATE TABLE n (id INTEGER, v DATETIME)"));
    struct TRow
    {
        const char *Text;
        bool InPeriod;
    };
    const TRow rows[] = {
        {"2024-05-10 00:00:00", true},      {"2024-05-10 00:00:00.000", true}, {"2024-05-10 23:59:59", true},
        {"2024-05-10 23:59:59.999", true},  {"2024-05-09 23:59:59.999", false}, {"2024-05-11 00:00:00", false},
        {"2024-05-11 00:00:00.000", false},
    };
    QStringList values;
    for (int i = 0; i < int(std::size(rows)); ++i)
        values << QStringLiteral("%1, '%2'").arg(i).arg(QString::fromLatin1(rows[i].Text));
    InsertRows(connection, QStringLiteral("n"), QStringLiteral("id, v"), values);
    QList<int> expected;
    for (int i = 0; i < int(std::size(rows)); ++i) {
        if (rows[i].InPeriod)
            expected << i;
    }

    // The period 2024-05-10 to 2024-05-10, ending at the last day's last millisecond or before the
    // next day's midnight.
    const struct
    {
        const char *Comparison;
        TDateTime End;
    } ends[] = {{"<=", EncodeDateTime(2024, 5, 10, 23, 59, 59, 999)}, {"<", EncodeDate(2024, 5, 11)}};
    for (const auto &end : ends) {
        auto q = NewQuery(connection);
        q->SQL(QStringLiteral("SELECT id FROM n WHERE v >= :inicio AND v %1 :fim ORDER BY id").arg(QString::fromLatin1(end.Comparison)))
            ->AddParam(QStringLiteral("inicio"), EncodeDate(2024, 5, 10))
            ->AddParam(QStringLiteral("fim"), end.End);
        auto ds = q->OpenDataSet();
        QList<int> found;
        for (ds->First(); !ds->Eof(); ds->Next())
            found << ds->FieldByName(QStringLiteral("id")).AsInteger();
        EXPECT_EQ(found, expected) << "end " << end.Comparison;
    }

    // Written in that same form, with milliseconds only when there are some; a row of an earlier
    // version reads as written and is selected by a period that ends before the next midnight.
    Exec(connection, QStringLiteral("INSERT INTO n (id, v) VALUES (20, '2024-05-10T08:15:00.000')"));
    auto write = NewQuery(connection);
    write->SQL(QStringLiteral("INSERT INTO n (id, v) VALUES (:id, :v)"));
    write->AddBatchParam(0, QStringLiteral("id"), 21)->AddBatchParam(0, QStringLiteral("v"), EncodeDateTime(2024, 5, 10, 10, 30, 0, 0));
    write->AddBatchParam(1, QStringLiteral("id"), 22)->AddBatchParam(1, QStringLiteral("v"), EncodeDateTime(2024, 5, 10, 10, 30, 0, 250));
    write->ExecSQL();
    NewQuery(connection)
        ->SQL(QStringLiteral("INSERT INTO n (id, v) VALUES (23, :v)"))
        ->AddParam(QStringLiteral("v"), EncodeDateTime(2024, 5, 10, 23, 59, 59, 0))
        ->ExecSQL();
    auto ds = NewQuery(connection)->SQL(QStringLiteral("SELECT v, CAST(v AS TEXT) AS t FROM n WHERE id >= 20 ORDER BY id"))->OpenDataSet();
    const QStringList stored{QStringLiteral("2024-05-10T08:15:00.000"), QStringLiteral("2024-05-10 10:30:00"),
                             QStringLiteral("2024-05-10 10:30:00.250"), QStringLiteral("2024-05-10 23:59:59")};
    const QStringList read{QStringLiteral("2024-05-10 08:15:00.000"), QStringLiteral("2024-05-10 10:30:00.000"),
                           QStringLiteral("2024-05-10 10:30:00.250"), QStringLiteral("2024-05-10 23:59:59.000")};
    for (int i = 0; i < stored.size(); ++i, ds->Next()) {
        ASSERT_FALSE(ds->Eof());
        EXPECT_EQ(ds->FieldByName(QStringLiteral("t")).AsString(), stored[i]);
        EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), ds->FieldByName(QStringLiteral("v")).AsDateTime()), read[i]);
    }
    auto q = NewQuery(connection);
    q->SQL(QStringLiteral("SELECT COUNT(*) AS n FROM n WHERE id >= 20 AND v >= :inicio AND v < :fim"))
        ->AddParam(QStringLiteral("inicio"), EncodeDate(2024, 5, 10))
        ->AddParam(QStringLiteral("fim"), EncodeDate(2024, 5, 11));
    EXPECT_EQ(q->OpenDataSet()->FieldByName(QStringLiteral("n")).AsInteger(), 4);
    // SQLite's own functions take what the layer writes for the same moment.
    q = NewQuery(connection);
    q->SQL(QStringLiteral("SELECT COUNT(*) AS n FROM n WHERE id = 21 AND v = datetime(:v)"))
        ->AddParam(QStringLiteral("v"), EncodeDateTime(2024, 5, 10, 10, 30, 0, 0));
    EXPECT_EQ(q->OpenDataSet()->FieldByName(QStringLiteral("n")).AsInteger(), 1);
}

// A timestamp with time zone holds an instant, which a session shows in its own zone: written and
// read through Qt's PostgreSQL driver and through psqlODBC, crosswise, it comes back as the machine's
// wall clock that was written, also after a reconnect. A time that the local zone skips is taken as
// the same time of the zone's offset before the jump, and so reads an hour later.
TEST(ValuesAsWrittenPostgresTest, ATimestampWithTimeZoneComesBackAsWrittenThroughEitherDriver)
{
    const ScopedTimeZone zone("America/Sao_Paulo");
    auto qpsql = ConnectTo(TTestEngine::Postgres);
    const QString odbcName = UniqueName(QStringLiteral("odbc"));
    auto odbc = ConnectOdbcToPostgres(odbcName);
    const QString table = UniqueName(QStringLiteral("tz"));
    DropTableIfExists(qpsql, TTestEngine::Postgres, table);
    Exec(qpsql, QStringLiteral("CREATE TABLE %1 (id INTEGER, z TIMESTAMPTZ(3))").arg(table));
    const QString insert = QStringLiteral("INSERT INTO %1 (id, z) VALUES (:id, :z)").arg(table);
    NewQuery(qpsql)->SQL(insert)->AddParam(QStringLiteral("id"), 1)->AddParam(QStringLiteral("z"), EncodeDateTime(2024, 5, 10, 10, 30, 0, 0))->ExecSQL();
    NewQuery(odbc)->SQL(insert)->AddParam(QStringLiteral("id"), 2)->AddParam(QStringLiteral("z"), EncodeDateTime(2024, 5, 10, 11, 45, 0, 250))->ExecSQL();
    NewQuery(qpsql)->SQL(insert)->AddParam(QStringLiteral("id"), 3)->AddParam(QStringLiteral("z"), EncodeDateTime(2018, 11, 4, 0, 30, 0, 0))->ExecSQL();
    auto batch = NewQuery(odbc);
    batch->SQL(insert)->AddBatchParam(0, QStringLiteral("id"), 4)->AddBatchParam(0, QStringLiteral("z"), EncodeDateTime(2019, 2, 16, 23, 30, 0, 0));
    batch->ExecSQL();

    const QStringList written{QStringLiteral("2024-05-10 10:30:00.000"), QStringLiteral("2024-05-10 11:45:00.250"),
                              QStringLiteral("2018-11-04 01:30:00.000"), QStringLiteral("2019-02-16 23:30:00.000")};
    auto readAll = [&](const std::shared_ptr<IOPXConnection> &connection) {
        QStringList read;
        auto ds = NewQuery(connection)->SQL(QStringLiteral("SELECT z FROM %1 ORDER BY id").arg(table))->OpenDataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            read << FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), ds->FieldByName(QStringLiteral("z")).AsDateTime());
        return read;
    };
    EXPECT_EQ(readAll(qpsql), written) << "through QPSQL";
    EXPECT_EQ(readAll(odbc), written) << "through psqlODBC";
    // The instants are São Paulo's: 10:30 there was 13:30 in UTC.
    EXPECT_EQ(Scalar(qpsql, QStringLiteral("SELECT to_char(z AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS') FROM %1 WHERE id IN (1, 2) ORDER BY id").arg(table)).toString(),
              QStringLiteral("2024-05-10 13:30:00"));
    // A selection by the wall clock finds the row.
    auto q = NewQuery(odbc);
    q->SQL(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE z >= :inicio AND z < :fim").arg(table))
        ->AddParam(QStringLiteral("inicio"), EncodeDateTime(2024, 5, 10, 10, 30, 0, 0))
        ->AddParam(QStringLiteral("fim"), EncodeDateTime(2024, 5, 10, 11, 45, 0, 250));
    EXPECT_EQ(q->OpenDataSet()->FieldByName(QStringLiteral("n")).AsInteger(), 1);

    // Each new link gets the machine's zone: the session ended from elsewhere, a new one is made.
    for (const auto &connection : {qpsql, odbc}) {
        const int pid = Scalar(connection, QStringLiteral("SELECT pg_backend_pid()")).toInt();
        auto other = ConnectTo(TTestEngine::Postgres);
        ASSERT_TRUE(Scalar(other, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)).toBool());
        EXPECT_THROW(NewQuery(connection)->SQL(QStringLiteral("SELECT 1 AS one"))->OpenDataSet(), EDatabaseError);
        if (!connection->Connected())
            connection->Connect();
        EXPECT_NE(Scalar(connection, QStringLiteral("SELECT pg_backend_pid()")).toInt(), pid);
        EXPECT_EQ(readAll(connection), written) << "after a reconnect";
        // Written through the new link, read through both.
        NewQuery(connection)->SQL(insert)->AddParam(QStringLiteral("id"), 10)->AddParam(QStringLiteral("z"), EncodeDateTime(2024, 5, 11, 9, 15, 0, 0))->ExecSQL();
        for (const auto &reader : {qpsql, odbc}) {
            auto ds = NewQuery(reader)->SQL(QStringLiteral("SELECT z FROM %1 WHERE id = 10").arg(table))->OpenDataSet();
            EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), ds->FieldByName(QStringLiteral("z")).AsDateTime()),
                      QStringLiteral("2024-05-11 09:15:00"))
                << "written after a reconnect";
        }
        Exec(qpsql, QStringLiteral("DELETE FROM %1 WHERE id = 10").arg(table));
    }
    DropTableIfExists(qpsql, TTestEngine::Postgres, table);
    qpsql.reset();
    odbc.reset();
    QSqlDatabase::removeDatabase(odbcName);
}

// A machine zone without an IANA name: one offset all year goes to the session as that offset; with
// daylight saving rules of its own, the connection is refused with a message that says why, rather
// than shift timestamps with time zone by an hour for half of the year.
TEST(ValuesAsWrittenPostgresTest, AMachineZoneWithoutANameGoesByItsOffsetOrIsRefused)
{
    {
        const ScopedTimeZone zone("<-03>3");
        auto connection = ConnectTo(TTestEngine::Postgres);
        EXPECT_EQ(Scalar(connection, QStringLiteral("SELECT to_char(TIMESTAMPTZ '2024-05-10 10:30:00' AT TIME ZONE 'UTC', 'HH24:MI')")).toString(),
                  QStringLiteral("13:30"));
    }
    const ScopedTimeZone zone("BRT3BRST,M10.3.0/0,M2.3.0/0");
    auto connection = NewConnectionTo(TTestEngine::Postgres);
    EXPECT_TRUE(MessageOf([&] { connection->Connect(); }).startsWith(QStringLiteral("The machine's time zone (BRT3BRST,M10.3.0/0,M2.3.0/0) has no IANA name")));
    EXPECT_FALSE(connection->Connected());
}

// A Qt connection that somebody else opened and configured, then handed to the layer, is given
// the machine's zone as one the layer opens itself: a timestamp with time zone written and read
// through it comes back as written, and holds São Paulo's instant. Its creator left the session
// in UTC.
TEST(ValuesAsWrittenPostgresTest, AConnectionHandedOverAlreadyOpenGetsTheMachinesZone)
{
    const ScopedTimeZone zone("America/Sao_Paulo");
    auto qpsql = ConnectTo(TTestEngine::Postgres);
    const QString table = UniqueName(QStringLiteral("given"));
    DropTableIfExists(qpsql, TTestEngine::Postgres, table);
    Exec(qpsql, QStringLiteral("CREATE TABLE %1 (id INTEGER, z TIMESTAMPTZ(3))").arg(table));

    const QString qpsqlName = UniqueName(QStringLiteral("givenpg"));
    const QString odbcName = UniqueName(QStringLiteral("givenodbc"));
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), qpsqlName);
        database.setHostName(PgTestServer::Host());
        database.setPort(PgTestServer::Port());
        database.setDatabaseName(PgTestServer::Database());
        database.setUserName(PgTestServer::User());
        ASSERT_TRUE(database.open()) << database.lastError().text().toStdString();
        ASSERT_TRUE(QSqlQuery(database).exec(QStringLiteral("SET TIME ZONE 'UTC'")));
    }
    // Through psqlODBC on the layer's ODBC driver: opened, then set to UTC by its creator too.
    ConnectOdbcToPostgres(odbcName).reset();
    ASSERT_TRUE(QSqlQuery(QSqlDatabase::database(odbcName)).exec(QStringLiteral("SET TIME ZONE 'UTC'")));

    const struct
    {
        const char *Name;
        QString Connection;
        int Id;
    } paths[] = {{"QPSQL", qpsqlName, 1}, {"psqlODBC", odbcName, 2}};
    for (const auto &path : paths) {
        auto given = TOPXConnModelFiredacConnection::New(QSqlDatabase::database(path.Connection, false));
        ASSERT_TRUE(given->Connected()) << path.Name;
        NewQuery(given)
            ->SQL(QStringLiteral("INSERT INTO %1 (id, z) VALUES (:id, :z)").arg(table))
            ->AddParam(QStringLiteral("id"), path.Id)
            ->AddParam(QStringLiteral("z"), EncodeDateTime(2024, 5, 10, 10, 30, 0, 0))
            ->ExecSQL();
        auto ds = NewQuery(given)->SQL(QStringLiteral("SELECT z FROM %1 WHERE id = %2").arg(table).arg(path.Id))->OpenDataSet();
        EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), ds->FieldByName(QStringLiteral("z")).AsDateTime()),
                  QStringLiteral("2024-05-10 10:30:00"))
            << path.Name;
        EXPECT_EQ(Scalar(qpsql, QStringLiteral("SELECT to_char(z AT TIME ZONE 'UTC', 'HH24:MI') FROM %1 WHERE id = %2").arg(table).arg(path.Id)).toString(),
                  QStringLiteral("13:30"))
            << path.Name;
    }
    DropTableIfExists(qpsql, TTestEngine::Postgres, table);
    qpsql.reset();
    QSqlDatabase::removeDatabase(qpsqlName);
    QSqlDatabase::removeDatabase(odbcName);
}

// The calendar's last second is a common "no end" on SQL Server too: through FreeTDS it reads as
// itself from a datetime2 and a datetime, written as a literal or as a parameter. Only PostgreSQL
// has an infinity to read as NULL.
TEST(ValuesAsWrittenSqlServerTest, TheCalendarsLastSecondReadsAsItself)
{
    auto connection = ConnectTo(TTestEngine::SqlServer);
    const QString table = UniqueName(QStringLiteral("end"), TTestEngine::SqlServer);
    DropTableIfExists(connection, TTestEngine::SqlServer, table);
    Exec(connection, QStringLiteral("CREATE TABLE %1 (id INTEGER, a DATETIME2(3), b DATETIME)").arg(table));
    Exec(connection, QStringLiteral("INSERT INTO %1 (id, a, b) VALUES (1, '9999-12-31 23:59:59', '9999-12-31 23:59:59')").arg(table));
    NewQuery(connection)
        ->SQL(QStringLiteral("INSERT INTO %1 (id, a, b) VALUES (:id, :a, :a)").arg(table))
        ->AddParam(QStringLiteral("id"), 2)
        ->AddParam(QStringLiteral("a"), EncodeDateTime(9999, 12, 31, 23, 59, 59, 0))
        ->ExecSQL();
    const QString last = QStringLiteral("9999-12-31 23:59:59.000");
    for (const QString &column : {QStringLiteral("a"), QStringLiteral("b")})
        EXPECT_EQ(ReadColumn(connection, table, column), (QMap<int, QString>{{1, last}, {2, last}})) << column.toStdString();
    DropTableIfExists(connection, TTestEngine::SqlServer, table);
}
