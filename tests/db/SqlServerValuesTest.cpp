// Values through the layer over FreeTDS to SQL Server (the stand-in of scripts/mssql-test-server),
// as the utility writes and reads them: every text type with values from a few hundred characters
// to 16 MB, code-page and Unicode text, NULL apart from empty text, date-times to the millisecond
// their column keeps (and the utility's period filter on a datetime column) and the ranges of the
// old date-time types, exact decimals and money, floats and long binary values. Written as the layer's parameters, read back through
// OpenDataSet; tables made through the layer with T-SQL.
#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

#include "db/OPXConn.DataSet.h"
#include "db/OPXConn.Model.Factory.h"
#include "db/OPXConn.SqlParams.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "tests/db/DbTestSupport.h"

namespace
{
constexpr qsizetype MiB = 1024 * 1024;

// `length` UTF-16 units of `alphabet` repeated, each repetition led by its number, so that a piece
// of a long value read twice, dropped or moved does not compare equal. A surrogate pair is never
// cut at the end.
QString Numbered(const QString &alphabet, qsizetype length)
{
    QString text;
    text.reserve(length + alphabet.size() + 12);
    for (qsizetype i = 0; text.size() < length; ++i)
        text += QString::number(i) + alphabet;
    text.truncate(length);
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.back() = QLatin1Char('x');
    return text;
}

// Windows-1252 holds these (the euro sign at 0x80); the Unicode text adds what it cannot hold,
// from the basic plane and beyond it (an emoji is a surrogate pair).
const QString CodePageText = QStringLiteral("a\u00e7\u00e3\u00e9\u20ac \u00c7\u00d5 ");
const QString UnicodeText = QStringLiteral("a\u00e7\u00e3\u00e9\u20ac \u03a9\u4e2d\U0001F600\U0001D11E ");

// Where a comparison of long text fails, rather than printing megabytes.
::testing::AssertionResult SameText(const QString &actual, const QString &expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << "read " << actual.size() << " units, wrote " << expected.size()
                                         << "; they part at " << at << ": read \"" << actual.mid(at, 20).toStdString()
                                         << "\", wrote \"" << expected.mid(at, 20).toStdString() << '"';
}

class SqlServerValues
{
public:
    SqlServerValues()
        : FConnection(ConnectTo(TTestEngine::SqlServer))
    {
    }
    ~SqlServerValues()
    {
        if (FConnection->Connected() && !FTable.isEmpty())
            Run(QStringLiteral("IF OBJECT_ID('%1', 'U') IS NOT NULL DROP TABLE %1").arg(FTable));
    }

    // A new table of the test's own: "id int" and `columns`.
    const QString &NewTable(const QString &columns)
    {
        FTable = UniqueName(QStringLiteral("mv"));
        Run(QStringLiteral("IF OBJECT_ID('%1', 'U') IS NOT NULL DROP TABLE %1").arg(FTable));
        Run(QStringLiteral("CREATE TABLE %1 (id int NOT NULL PRIMARY KEY, %2)").arg(FTable, columns));
        return FTable;
    }

    void Run(const QString &sql) { NewQuery(FConnection)->SQL(sql)->ExecSQL(); }

    // Inserts row `id` with `column` set to the value of the parameter that `set` adds as "v".
    void Insert(int id, const QString &column, const std::function<void(TParams &)> &set)
    {
        auto query = NewQuery(FConnection);
        query->SQL(QStringLiteral("INSERT INTO %1 (id, %2) VALUES (:id, :v)").arg(FTable, column))->AddParam(QStringLiteral("id"), id);
        set(*query->Params()->Params());
        query->ExecSQL();
    }
    void Insert(int id, const QString &column, TFieldType type, const QVariant &value)
    {
        Insert(id, column, [&](TParams &params) { params.Add(QStringLiteral("v"), type).SetValue(value); });
    }

    // Row `id`'s `column`, read through a data set.
    std::unique_ptr<TOPXDataSet> Read(int id, const QString &column)
    {
        auto query = NewQuery(FConnection);
        query->SQL(QStringLiteral("SELECT %1 AS v FROM %2 WHERE id = :id").arg(column, FTable))->AddParam(QStringLiteral("id"), id);
        auto ds = query->OpenDataSet();
        EXPECT_FALSE(ds->Eof()) << "no row " << id;
        return ds;
    }

    std::shared_ptr<IOPXConnection> FConnection;
    QString FTable;
};

struct TTextCase
{
    const char *Name;
    const char *Type;
    std::function<QString()> Value;
};

void PrintTo(const TTextCase &textCase, std::ostream *os)
{
    *os << textCase.Name;
}

const TTextCase TextCases[] = {
    {"nvarchar_4000_300", "nvarchar(4000)", [] { return Numbered(UnicodeText, 300); }},
    {"nvarchar_100_full_of_c_cedilla", "nvarchar(100)", [] { return QString(100, QChar(0x00e7)); }},
    {"varchar_8000_300", "varchar(8000)", [] { return Numbered(CodePageText, 300); }},
    {"nvarchar_max_300", "nvarchar(max)", [] { return Numbered(UnicodeText, 300); }},
    {"nvarchar_max_70000", "nvarchar(max)", [] { return Numbered(UnicodeText, 70000); }},
    {"nvarchar_max_1MB", "nvarchar(max)", [] { return Numbered(UnicodeText, MiB); }},
    {"nvarchar_max_16MB", "nvarchar(max)", [] { return Numbered(UnicodeText, 16 * MiB); }},
    {"ntext_300", "ntext", [] { return Numbered(UnicodeText, 300); }},
    {"ntext_70000", "ntext", [] { return Numbered(UnicodeText, 70000); }},
    {"ntext_1MB", "ntext", [] { return Numbered(UnicodeText, MiB); }},
    {"ntext_16MB", "ntext", [] { return Numbered(UnicodeText, 16 * MiB); }},
    {"varchar_max_300", "varchar(max)", [] { return Numbered(CodePageText, 300); }},
    {"varchar_max_70000", "varchar(max)", [] { return Numbered(CodePageText, 70000); }},
    {"varchar_max_1MB", "varchar(max)", [] { return Numbered(CodePageText, MiB); }},
    {"varchar_max_16MB", "varchar(max)", [] { return Numbered(CodePageText, 16 * MiB); }},
    {"text_300", "text", [] { return Numbered(CodePageText, 300); }},
    {"text_70000", "text", [] { return Numbered(CodePageText, 70000); }},
    {"text_1MB", "text", [] { return Numbered(CodePageText, MiB); }},
    {"text_16MB", "text", [] { return Numbered(CodePageText, 16 * MiB); }},
    // Text of ASCII alone travels as varchar rather than nvarchar.
    {"varchar_max_ascii_16MB", "varchar(max)", [] { return Numbered(QStringLiteral("ascii "), 16 * MiB); }},
    {"ntext_ascii_70000", "ntext", [] { return Numbered(QStringLiteral("ascii "), 70000); }},
};

class SqlServerTextTest : public ::testing::TestWithParam<TTextCase>
{
};

std::string TextCaseName(const testing::TestParamInfo<TTextCase> &info)
{
    return info.param.Name;
}
} // namespace

TEST_P(SqlServerTextTest, AWrittenValueComesBackWhole)
{
    SqlServerValues db;
    db.NewTable(QStringLiteral("v %1 NULL").arg(QLatin1String(GetParam().Type)));
    const QString value = GetParam().Value();
    // As the utility writes text: AddParam with a QString.
    auto insert = NewQuery(db.FConnection);
    insert->SQL(QStringLiteral("INSERT INTO %1 (id, v) VALUES (:id, :v)").arg(db.FTable))
        ->AddParam(QStringLiteral("id"), 1)
        ->AddParam(QStringLiteral("v"), value);
    insert->ExecSQL();
    EXPECT_TRUE(SameText(db.Read(1, QStringLiteral("v"))->FieldByName(QStringLiteral("v")).AsString(), value));
}

INSTANTIATE_TEST_SUITE_P(Types, SqlServerTextTest, ::testing::ValuesIn(TextCases), TextCaseName);

namespace
{
const QStringList TextTypes{QStringLiteral("nvarchar(4000)"), QStringLiteral("nvarchar(100)"), QStringLiteral("varchar(8000)"),
                            QStringLiteral("nvarchar(max)"),  QStringLiteral("varchar(max)"),  QStringLiteral("ntext"),
                            QStringLiteral("text")};
} // namespace

TEST(SqlServerValuesTest, NullStaysApartFromEmptyTextOnEveryTextType)
{
    SqlServerValues db;
    QStringList columns;
    for (int i = 0; i < TextTypes.size(); ++i)
        columns << QStringLiteral("c%1 %2 NULL").arg(i).arg(TextTypes[i]);
    db.NewTable(columns.join(QStringLiteral(", ")));
    for (int i = 0; i < TextTypes.size(); ++i) {
        const QString column = QStringLiteral("c%1").arg(i);
        db.Insert(1 + 2 * i, column, [](TParams &params) { params.Add(QStringLiteral("v"), TFieldType::ftString).SetValue(QVariant()); });
        db.Insert(2 + 2 * i, column, TFieldType::ftString, QString(QLatin1String("")));
        EXPECT_TRUE(db.Read(1 + 2 * i, column)->FieldByName(QStringLiteral("v")).IsNull()) << TextTypes[i].toStdString();
        const auto empty = db.Read(2 + 2 * i, column);
        EXPECT_FALSE(empty->FieldByName(QStringLiteral("v")).IsNull()) << TextTypes[i].toStdString();
        EXPECT_EQ(empty->FieldByName(QStringLiteral("v")).AsString(), QString()) << TextTypes[i].toStdString();
    }
}

TEST(SqlServerValuesTest, TextThatACodePageColumnCannotHoldIsStoredWithQuestionMarks)
{
    // SQL Server converts Unicode text into a code-page column without an error: each UTF-16 unit
    // that Windows-1252 has no character for becomes "?", so a character beyond the basic plane (a
    // surrogate pair, as an emoji is) becomes "??". Windows-1252's own characters stay as written.
    struct TValue
    {
        QString Written;
        QString Stored;
    };
    const TValue values[] = {
        {QStringLiteral("pre\u00e7o \u4e2d"), QStringLiteral("pre\u00e7o ?")},
        {QStringLiteral("a\U0001F600b"), QStringLiteral("a??b")},
        {QStringLiteral("antes \u00e7\u00e3\u00e9\u20ac \u0152\u2122\u201c\u201d"), QStringLiteral("antes \u00e7\u00e3\u00e9\u20ac \u0152\u2122\u201c\u201d")},
    };
    // Every way the utility's text reaches a column: its parameters (as nvarchar), a national
    // literal, a plain (varchar) literal, an UPDATE and a MERGE. `id` and `column` name the row
    // and the column, `value` is the text.
    struct TWay
    {
        const char *Name;
        std::function<void(SqlServerValues &, int, const QString &, const QString &)> Write;
    };
    const auto literal = [](const QString &text) { return QString(text).replace(QLatin1Char('\''), QLatin1String("''")); };
    const TWay ways[] = {
        {"InsertedAsAParameter",
         [](SqlServerValues &db, int id, const QString &column, const QString &value) {
             db.Insert(id, column, TFieldType::ftString, value);
         }},
        {"InsertedAsANationalLiteral",
         [&](SqlServerValues &db, int id, const QString &column, const QString &value) {
             db.Run(QStringLiteral("INSERT INTO %1 (id, %2) VALUES (%3, N'%4')").arg(db.FTable, column).arg(id).arg(literal(value)));
         }},
        {"InsertedAsAPlainLiteral",
         [&](SqlServerValues &db, int id, const QString &column, const QString &value) {
             db.Run(QStringLiteral("INSERT INTO %1 (id, %2) VALUES (%3, '%4')").arg(db.FTable, column).arg(id).arg(literal(value)));
         }},
        {"UpdatedAsAParameter",
         [](SqlServerValues &db, int id, const QString &column, const QString &value) {
             db.Insert(id, column, TFieldType::ftString, QStringLiteral("x"));
             auto update = NewQuery(db.FConnection);
             update->SQL(QStringLiteral("UPDATE %1 SET %2 = :v WHERE id = :id").arg(db.FTable, column))
                 ->AddParam(QStringLiteral("v"), value)
                 ->AddParam(QStringLiteral("id"), id);
             update->ExecSQL();
         }},
        {"MergedAsAParameter",
         [](SqlServerValues &db, int id, const QString &column, const QString &value) {
             auto merge = NewQuery(db.FConnection);
             merge->SQL(QStringLiteral("MERGE INTO %1 AS d USING (SELECT :id AS id, :v AS v) AS s ON d.id = s.id "
                                       "WHEN NOT MATCHED THEN INSERT (id, %2) VALUES (s.id, s.v);")
                            .arg(db.FTable, column))
                 ->AddParam(QStringLiteral("id"), id)
                 ->AddParam(QStringLiteral("v"), value);
             merge->ExecSQL();
         }},
    };
    SqlServerValues db;
    db.NewTable(QStringLiteral("vm varchar(max) NULL, t text NULL, v varchar(8000) NULL"));
    int id = 0;
    for (const QString &column : {QStringLiteral("vm"), QStringLiteral("t"), QStringLiteral("v")}) {
        for (const TWay &way : ways) {
            for (const TValue &value : values) {
                SCOPED_TRACE(column.toStdString() + " " + way.Name + ": " + value.Written.toStdString());
                way.Write(db, ++id, column, value.Written);
                EXPECT_EQ(db.Read(id, column)->FieldByName(QStringLiteral("v")).AsString(), value.Stored);
            }
        }
    }
    EXPECT_EQ(RowCount(db.FConnection, db.FTable), id);
}

TEST(SqlServerValuesTest, AColumnChangedToACodePageTypeKeepsWhatTheCodePageHolds)
{
    SqlServerValues db;
    db.NewTable(QStringLiteral("v nvarchar(100) NULL"));
    db.Insert(1, QStringLiteral("v"), TFieldType::ftString, QStringLiteral("pre\u00e7o \u4e2d\U0001F600"));
    db.Run(QStringLiteral("ALTER TABLE %1 ALTER COLUMN v varchar(100) NULL").arg(db.FTable));
    EXPECT_EQ(db.Read(1, QStringLiteral("v"))->FieldByName(QStringLiteral("v")).AsString(), QStringLiteral("pre\u00e7o ???"));
}

namespace
{
TDateTime At(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return EncodeDateTime(year, month, day, hour, minute, second, msec);
}

std::string Shown(TDateTime value)
{
    return ToQDateTime(value).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toStdString();
}

// The message of what `run` throws, or "(no failure)".
QString FailureOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(no failure)");
}

// The ids of the rows of `db`'s table whose dataEmissao lies in the days `first` to `last`, as the
// utility selects a period: from the start of the first day up to, not including, the start of the
// day after the last, with ftDateTime parameters.
QList<int> PeriodIds(SqlServerValues &db, TDateTime first, TDateTime last)
{
    auto query = NewQuery(db.FConnection);
    query->SQL(QStringLiteral("select id from %1").arg(db.FTable))
        ->SQL(QStringLiteral("where 1 = 1"))
        ->SQL(QStringLiteral("and dataEmissao >= :dataInicio"))
        ->SQL(QStringLiteral("and dataEmissao < :dataFim"))
        ->SQL(QStringLiteral("order by id"))
        ->AddParam(QStringLiteral("dataInicio"), DateOf(first))
        ->AddParam(QStringLiteral("dataFim"), IncDay(DateOf(last), 1));
    auto ds = query->OpenDataSet();
    QList<int> ids;
    for (ds->First(); !ds->Eof(); ds->Next())
        ids << ds->FieldByName(QStringLiteral("id")).AsInteger();
    return ids;
}
} // namespace

TEST(SqlServerValuesTest, DateTimesKeepTheMillisecondsTheirColumnKeeps)
{
    struct TCase
    {
        const char *Type;
        TDateTime Written;
        TDateTime Read;
    };
    // datetime keeps 1/300 s, shown as .xx0, .xx3 and .xx7: a value goes to the nearest step, and
    // .999 to the next second (here the next day).
    const TCase cases[] = {
        {"datetime2", At(2026, 3, 14, 10, 11, 12, 345), At(2026, 3, 14, 10, 11, 12, 345)},
        {"datetime2", At(2026, 3, 14, 23, 59, 59, 999), At(2026, 3, 14, 23, 59, 59, 999)},
        {"datetime2(3)", At(1999, 12, 31, 0, 0, 0, 1), At(1999, 12, 31, 0, 0, 0, 1)},
        {"datetime", At(2026, 3, 14, 23, 59, 59, 997), At(2026, 3, 14, 23, 59, 59, 997)},
        {"datetime", At(2026, 3, 14, 23, 59, 59, 999), At(2026, 3, 15, 0, 0, 0, 0)},
        {"datetime", At(2026, 3, 14, 10, 0, 0, 1), At(2026, 3, 14, 10, 0, 0, 0)},
        {"datetime", At(2026, 3, 14, 10, 0, 0, 2), At(2026, 3, 14, 10, 0, 0, 3)},
        {"datetime", At(2026, 3, 14, 10, 0, 0, 5), At(2026, 3, 14, 10, 0, 0, 7)},
        {"datetime", At(2026, 3, 14, 10, 0, 0, 8), At(2026, 3, 14, 10, 0, 0, 7)},
        {"datetime", At(2026, 3, 14, 10, 0, 0, 994), At(2026, 3, 14, 10, 0, 0, 993)},
    };
    SqlServerValues db;
    db.NewTable(QStringLiteral("d2 datetime2 NULL, d23 datetime2(3) NULL, d datetime NULL"));
    int id = 0;
    for (const TCase &c : cases) {
        const QString column = QLatin1String(c.Type) == QLatin1String("datetime") ? QStringLiteral("d")
                               : QLatin1String(c.Type) == QLatin1String("datetime2") ? QStringLiteral("d2")
                                                                                     : QStringLiteral("d23");
        // As the utility writes date-times: AddParam with a TDateTime.
        auto insert = NewQuery(db.FConnection);
        insert->SQL(QStringLiteral("INSERT INTO %1 (id, %2) VALUES (:id, :v)").arg(db.FTable, column))
            ->AddParam(QStringLiteral("id"), ++id)
            ->AddParam(QStringLiteral("v"), c.Written);
        insert->ExecSQL();
        const TDateTime read = db.Read(id, column)->FieldByName(QStringLiteral("v")).AsDateTime();
        EXPECT_EQ(Shown(read), Shown(c.Read)) << c.Type << " written as " << Shown(c.Written);
    }
}

TEST(SqlServerValuesTest, ThePeriodFilterTakesTheWholeLastDayAndNothingOfTheNext)
{
    // The utility's filter: from the start of the first day up to, not including, the start of the
    // day after the last, with ftDateTime parameters. On a datetime column the last row of a day is
    // at .997; the first of the next at 00:00:00.000 must stay out.
    for (const QString &type : {QStringLiteral("datetime"), QStringLiteral("datetime2(3)")}) {
        SCOPED_TRACE(type.toStdString());
        SqlServerValues db;
        db.NewTable(QStringLiteral("dataEmissao %1 NOT NULL").arg(type));
        const TDateTime rows[] = {At(2026, 3, 13, 23, 59, 59, 997), At(2026, 3, 14, 0, 0, 0, 0),
                                  At(2026, 3, 14, 12, 30, 0, 0), At(2026, 3, 14, 23, 59, 59, 997),
                                  At(2026, 3, 15, 0, 0, 0, 0)};
        for (int i = 0; i < int(std::size(rows)); ++i)
            db.Insert(i + 1, QStringLiteral("dataEmissao"), TFieldType::ftDateTime, QVariant::fromValue(rows[i]));

        const TDateTime day = EncodeDate(2026, 3, 14);
        EXPECT_EQ(PeriodIds(db, day, day), (QList<int>{2, 3, 4}));
    }
}

TEST(SqlServerValuesTest, ADatetime2WrittenToTheLastTickOfItsDayStaysInIt)
{
    // SQL Server keeps 100 ns: a note at 23:59:59.9999999 of January's last day is in January, and
    // the calendar's last instant is kept and read like any other.
    SqlServerValues db;
    db.NewTable(QStringLiteral("dataEmissao datetime2 NOT NULL"));
    db.Run(QStringLiteral("INSERT INTO %1 (id, dataEmissao) VALUES (1, '2024-01-31 23:59:59.9999999'), "
                          "(2, '2024-02-01 00:00:00'), (3, '9999-12-31 23:59:59.9999999')")
               .arg(db.FTable));
    EXPECT_EQ(PeriodIds(db, EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31)), (QList<int>{1}));
    // Through the layer a value finer than the millisecond reads in its own second.
    const char *read[] = {"2024-01-31 23:59:59.999", "2024-02-01 00:00:00.000", "9999-12-31 23:59:59.999"};
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(Shown(db.Read(id, QStringLiteral("dataEmissao"))->FieldByName(QStringLiteral("v")).AsDateTime()), read[id - 1]);
}

TEST(SqlServerValuesTest, ASmalldatetimeHoldsTheMinuteSqlServerRoundsTo)
{
    // As a datetime first (29.998 s is 29.997 s), then to the nearest minute: 29.998 s down,
    // 29.999 s up, into the next day at midnight; written as a literal or a parameter alike.
    struct TCase
    {
        const char *Literal;
        TDateTime Written;
        TDateTime Read;
    };
    const TCase cases[] = {
        {"2024-03-10 10:20:29.998", At(2024, 3, 10, 10, 20, 29, 998), At(2024, 3, 10, 10, 20, 0, 0)},
        {"2024-03-10 10:20:29.999", At(2024, 3, 10, 10, 20, 29, 999), At(2024, 3, 10, 10, 21, 0, 0)},
        {"2024-03-10 10:20:45", At(2024, 3, 10, 10, 20, 45, 0), At(2024, 3, 10, 10, 21, 0, 0)},
        {"2024-03-10 23:59:59", At(2024, 3, 10, 23, 59, 59, 0), At(2024, 3, 11, 0, 0, 0, 0)},
        {"2079-06-06 23:59:29.998", At(2079, 6, 6, 23, 59, 29, 998), At(2079, 6, 6, 23, 59, 0, 0)},
    };
    SqlServerValues db;
    db.NewTable(QStringLiteral("s smalldatetime NULL"));
    int id = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Literal);
        db.Run(QStringLiteral("INSERT INTO %1 (id, s) VALUES (%2, '%3')").arg(db.FTable).arg(++id).arg(QLatin1String(c.Literal)));
        EXPECT_EQ(Shown(db.Read(id, QStringLiteral("s"))->FieldByName(QStringLiteral("v")).AsDateTime()), Shown(c.Read)) << "as a literal";
        db.Insert(++id, QStringLiteral("s"), TFieldType::ftDateTime, QVariant::fromValue(c.Written));
        EXPECT_EQ(Shown(db.Read(id, QStringLiteral("s"))->FieldByName(QStringLiteral("v")).AsDateTime()), Shown(c.Read)) << "as a parameter";
    }
    // 23:59:29.999 of the last day rounds past the end.
    const QString refused = QStringLiteral("The conversion of a %1 data type to a smalldatetime data type resulted in an out-of-range value.");
    EXPECT_TRUE(FailureOf([&] { db.Run(QStringLiteral("INSERT INTO %1 (id, s) VALUES (100, '2079-06-06 23:59:29.999')").arg(db.FTable)); })
                    .contains(refused.arg(QStringLiteral("varchar"))));
    EXPECT_TRUE(FailureOf([&] {
                    db.Insert(101, QStringLiteral("s"), TFieldType::ftDateTime, QVariant::fromValue(At(2079, 6, 6, 23, 59, 29, 999)));
                }).contains(refused.arg(QStringLiteral("datetime2"))));
    EXPECT_EQ(RowCount(db.FConnection, db.FTable), id);
}

TEST(SqlServerValuesTest, ALiteralItsDateTimeTypeCannotHoldIsRefusedWhereverItStands)
{
    // SQL Server converts a literal to the date-time type it meets and fails the statement with
    // that type's error when it cannot: compared with a column, written or cast. Nothing changes
    // and the connection goes on.
    struct TCase
    {
        const char *Sql;
        const char *Message;
    };
    const char *datetimeRange = "The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.";
    const char *failed = "Conversion failed when converting date and/or time from character string.";
    const TCase cases[] = {
        {"SELECT id FROM %1 WHERE d > '1752-01-01'", datetimeRange},
        {"SELECT id FROM %1 WHERE d <= '9999-12-31 23:59:59.999'", datetimeRange},
        {"INSERT INTO %1 (id, d) VALUES (2, '2020-02-30')", datetimeRange},
        {"UPDATE %1 SET d = '2019-02-29' WHERE id = 1", datetimeRange},
        {"SELECT id FROM %1 WHERE s >= '1899-12-31'",
         "The conversion of a varchar data type to a smalldatetime data type resulted in an out-of-range value."},
        {"INSERT INTO %1 (id, dt) VALUES (2, '2023-02-29')", failed},
        {"SELECT id FROM %1 WHERE dt < '2023-02-29'", failed},
        {"UPDATE %1 SET d2 = '2023-04-31' WHERE id = 1", failed},
    };
    SqlServerValues db;
    db.NewTable(QStringLiteral("d datetime NULL, s smalldatetime NULL, dt date NULL, d2 datetime2 NULL"));
    db.Run(QStringLiteral("INSERT INTO %1 (id, d, s, dt, d2) VALUES (1, '2020-01-01', '2020-01-01', '2020-01-01', '2020-01-01')")
               .arg(db.FTable));
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Sql);
        const QString message = FailureOf([&] {
            auto query = NewQuery(db.FConnection);
            query->SQL(QString::fromLatin1(c.Sql).arg(db.FTable));
            if (QLatin1String(c.Sql).startsWith(QLatin1String("SELECT")))
                query->OpenDataSet();
            else
                query->ExecSQL();
        });
        EXPECT_TRUE(message.contains(QLatin1String(c.Message))) << message.toStdString();
        ASSERT_TRUE(db.FConnection->Connected());
        for (const QString &column : {QStringLiteral("d"), QStringLiteral("d2")})
            EXPECT_EQ(Shown(db.Read(1, column)->FieldByName(QStringLiteral("v")).AsDateTime()), Shown(EncodeDate(2020, 1, 1)));
        EXPECT_EQ(RowCount(db.FConnection, db.FTable), 1);
    }
}

// SQL Server refuses a datetime or smalldatetime outside its range, written as a parameter (a
// datetime2) or as a literal: the statement fails with its conversion error, nothing is stored, and
// the connection goes on. 9999-12-31 23:59:59.999 is past the end, since datetime rounds it up.
TEST(SqlServerValuesTest, DatetimeAndSmalldatetimeRefuseValuesOutsideTheirRange)
{
    struct TCase
    {
        const char *Column;
        TDateTime Value;
        const char *Literal;
        const char *Type;
    };
    const TCase cases[] = {
        {"d", EncodeDate(1700, 1, 1), "1700-01-01", "datetime"},
        {"d", EncodeDateTime(9999, 12, 31, 23, 59, 59, 999), "9999-12-31 23:59:59.999", "datetime"},
        {"s", EncodeDateTime(1899, 12, 31, 23, 59, 0, 0), "1899-12-31 23:59", "smalldatetime"},
        {"s", EncodeDate(2079, 6, 7), "2079-06-07", "smalldatetime"},
    };
    SqlServerValues db;
    db.NewTable(QStringLiteral("d datetime NULL, s smalldatetime NULL"));
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Literal);
        const QString column = QString::fromLatin1(c.Column);
        const QString asParameter = FailureOf([&] { db.Insert(1, column, TFieldType::ftDateTime, QVariant::fromValue(c.Value)); });
        EXPECT_TRUE(asParameter.contains(QStringLiteral("The conversion of a datetime2 data type to a %1 data type resulted in "
                                                        "an out-of-range value.")
                                             .arg(QString::fromLatin1(c.Type))))
            << asParameter.toStdString();
        const QString asLiteral = FailureOf(
            [&] { db.Run(QStringLiteral("INSERT INTO %1 (id, %2) VALUES (2, '%3')").arg(db.FTable, column, QString::fromLatin1(c.Literal))); });
        EXPECT_TRUE(asLiteral.contains(QStringLiteral("The conversion of a varchar data type to a %1 data type resulted in "
                                                      "an out-of-range value.")
                                           .arg(QString::fromLatin1(c.Type))))
            << asLiteral.toStdString();
        ASSERT_TRUE(db.FConnection->Connected());
        EXPECT_EQ(NewQuery(db.FConnection)->SQL(QStringLiteral("SELECT count(*) AS n FROM %1").arg(db.FTable))->OpenDataSet()
                      ->FieldByName(QStringLiteral("n")).AsInteger(),
                  0);
    }
    // The last values of the ranges are kept.
    db.Insert(3, QStringLiteral("d"), TFieldType::ftDateTime, QVariant::fromValue(EncodeDateTime(9999, 12, 31, 23, 59, 59, 997)));
    db.Insert(4, QStringLiteral("d"), TFieldType::ftDateTime, QVariant::fromValue(EncodeDate(1753, 1, 1)));
    EXPECT_EQ(Shown(db.Read(3, QStringLiteral("d"))->FieldByName(QStringLiteral("v")).AsDateTime()),
              Shown(EncodeDateTime(9999, 12, 31, 23, 59, 59, 997)));
}

// FreeTDS 1.3.17 cannot send 0001-01-01 (it sends a value no date-time type holds): SQL Server
// refuses the call, and the connection goes on.
TEST(SqlServerValuesTest, AValueFreeTdsSendsInvalidIsRefusedAndTheConnectionGoesOn)
{
    SqlServerValues db;
    db.NewTable(QStringLiteral("d datetime2 NULL"));
    QString message = QStringLiteral("(no failure)");
    try {
        db.Insert(1, QStringLiteral("d"), TFieldType::ftDateTime, QVariant::fromValue(EncodeDate(1, 1, 1)));
    } catch (const Exception &e) {
        message = e.Message();
    }
    EXPECT_TRUE(message.contains(QStringLiteral("The supplied value is not a valid instance of data type datetime2")))
        << message.toStdString();
    ASSERT_TRUE(db.FConnection->Connected());
    db.Insert(2, QStringLiteral("d"), TFieldType::ftDateTime, QVariant::fromValue(EncodeDate(1753, 1, 1)));
    EXPECT_EQ(NewQuery(db.FConnection)->SQL(QStringLiteral("SELECT count(*) AS n FROM %1").arg(db.FTable))->OpenDataSet()
                  ->FieldByName(QStringLiteral("n")).AsInteger(),
              1);
}

TEST(SqlServerValuesTest, DecimalsAndMoneyAreExact)
{
    struct TCase
    {
        const char *Column;
        TFieldType Type;
        QVariant Written;
        const char *Read;
    };
    const TCase cases[] = {
        {"d18", TFieldType::ftFMTBcd, QStringLiteral("9999999999999999.99"), "9999999999999999.99"},
        {"d18", TFieldType::ftCurrency, QVariant::fromValue(Currency::FromScaled(-123456789012345600LL)), "-12345678901234.56"},
        {"d18", TFieldType::ftBCD, QStringLiteral("-0.01"), "-0.01"},
        {"d38", TFieldType::ftFMTBcd, QStringLiteral("1234567890123456789012345678.0123456789"),
         "1234567890123456789012345678.0123456789"},
        {"d38", TFieldType::ftFMTBcd, QStringLiteral("-0.0000000001"), "-0.0000000001"},
        {"m", TFieldType::ftCurrency, QVariant::fromValue(Currency::FromScaled(std::numeric_limits<qint64>::max())),
         "922337203685477.5807"},
        {"m", TFieldType::ftCurrency, QVariant::fromValue(Currency::FromScaled(std::numeric_limits<qint64>::min())),
         "-922337203685477.5808"},
        {"m", TFieldType::ftCurrency, QVariant::fromValue(Currency::FromScaled(-1)), "-0.0001"},
        {"m", TFieldType::ftCurrency, QVariant::fromValue(Currency::FromScaled(10)), "0.001"},
    };
    SqlServerValues db;
    db.NewTable(QStringLiteral("d18 decimal(18,2) NULL, d38 decimal(38,10) NULL, m money NULL"));
    int id = 0;
    for (const TCase &c : cases) {
        db.Insert(++id, QLatin1String(c.Column), c.Type, c.Written);
        const auto ds = db.Read(id, QLatin1String(c.Column));
        const TOPXField &field = ds->FieldByName(QStringLiteral("v"));
        EXPECT_EQ(field.AsString(), QLatin1String(c.Read)) << c.Column;
        if (c.Written.metaType() == QMetaType::fromType<Currency>()) {
            EXPECT_EQ(field.AsCurrency(), c.Written.value<Currency>()) << c.Read;
        }
    }
}

TEST(SqlServerValuesTest, FloatsComeBackAsTheSameDouble)
{
    const double values[] = {0.1, 1e308, -1e308, double((1LL << 53) + 1), 1.0 / 3.0, 2.2250738585072014e-308, -123.456};
    SqlServerValues db;
    db.NewTable(QStringLiteral("f float NULL"));
    int id = 0;
    for (const double value : values) {
        auto insert = NewQuery(db.FConnection);
        insert->SQL(QStringLiteral("INSERT INTO %1 (id, f) VALUES (:id, :v)").arg(db.FTable))
            ->AddParam(QStringLiteral("id"), ++id)
            ->AddParam(QStringLiteral("v"), value);
        insert->ExecSQL();
        EXPECT_EQ(db.Read(id, QStringLiteral("f"))->FieldByName(QStringLiteral("v")).AsFloat(), value)
            << QString::number(value, 'g', 17).toStdString();
    }
}

TEST(SqlServerValuesTest, AMegabyteOfBinaryComesBackWhole)
{
    QByteArray bytes(MiB, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xff);
    SqlServerValues db;
    db.NewTable(QStringLiteral("b varbinary(max) NULL"));
    db.Insert(1, QStringLiteral("b"), TFieldType::ftBlob, bytes);
    db.Insert(2, QStringLiteral("b"), TFieldType::ftBlob, QByteArray(""));
    db.Insert(3, QStringLiteral("b"), [](TParams &params) { params.Add(QStringLiteral("v"), TFieldType::ftBlob).SetValue(QVariant()); });
    EXPECT_TRUE(db.Read(1, QStringLiteral("b"))->FieldByName(QStringLiteral("v")).AsBytes() == bytes);
    const auto empty = db.Read(2, QStringLiteral("b"));
    EXPECT_FALSE(empty->FieldByName(QStringLiteral("v")).IsNull());
    EXPECT_EQ(empty->FieldByName(QStringLiteral("v")).AsBytes().size(), 0);
    EXPECT_TRUE(db.Read(3, QStringLiteral("b"))->FieldByName(QStringLiteral("v")).IsNull());
}
