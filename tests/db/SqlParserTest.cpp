#include <gtest/gtest.h>

#include "db/OPXConn.SqlParser.h"

namespace
{
struct TParseCase
{
    const char *Sql;
    TOPXDriverConn Engine;
    const char *Positional; // the statement with "?" for each placeholder, every other character kept
    const char *Names;      // distinct names, "|"-joined
};

const TParseCase ParseCases[] = {
    {"SELECT * FROM t WHERE a = :a AND b = :B", TOPXDriverConn::opxSQLite, "SELECT * FROM t WHERE a = ? AND b = ?", "a|B"},
    {"UPDATE t SET a = :x WHERE b = :X OR c = :y", TOPXDriverConn::opxSQLite, "UPDATE t SET a = ? WHERE b = ? OR c = ?", "x|y"},
    {"SELECT ':no', 'it''s :no' FROM t WHERE a = :yes", TOPXDriverConn::opxSQLite,
     "SELECT ':no', 'it''s :no' FROM t WHERE a = ?", "yes"},
    {"SELECT \":no\" FROM t -- :no here\nWHERE a = :yes /* :no */", TOPXDriverConn::opxPostgres,
     "SELECT \":no\" FROM t -- :no here\nWHERE a = ? /* :no */", "yes"},
    {"SELECT :v::int, x::text, now()::date", TOPXDriverConn::opxPostgres, "SELECT ?::int, x::text, now()::date", "v"},
    {"SELECT $$ :no $$, $tag$ :no $tag$, E'\\' :no', :yes", TOPXDriverConn::opxPostgres,
     "SELECT $$ :no $$, $tag$ :no $tag$, E'\\' :no', ?", "yes"},
    {"SELECT [a:b], :c FROM t", TOPXDriverConn::opxMSSQL, "SELECT [a:b], ? FROM t", "c"},
    {"SELECT `a:b`, 'x\\':no', :c # :no", TOPXDriverConn::opxMySql, "SELECT `a:b`, 'x\\':no', ? # :no", "c"},
    {"BEGIN x := :a; END", TOPXDriverConn::opxFirebird, "BEGIN x := ?; END", "a"},
    {"SELECT '12:30', t.a:b FROM t WHERE d = :data_emissao1", TOPXDriverConn::opxFirebird,
     "SELECT '12:30', t.a:b FROM t WHERE d = ?", "data_emissao1"},
    {"SELECT 1", TOPXDriverConn::opxSQLite, "SELECT 1", ""},
};
} // namespace

TEST(SqlParserTest, FindsPlaceholdersOnlyWhereTheEngineWouldReadThem)
{
    for (const TParseCase &c : ParseCases) {
        SCOPED_TRACE(c.Sql);
        const TOPXParsedSql parsed = OPXParseSql(QString::fromUtf8(c.Sql), c.Engine);
        EXPECT_EQ(parsed.Pieces.join(QLatin1Char('?')), QString::fromUtf8(c.Positional));
        EXPECT_EQ(parsed.Names.join(QLatin1Char('|')), QString::fromUtf8(c.Names));
    }
}

namespace
{
struct TDriverTextCase
{
    const char *Sql;
    TOPXDriverConn Engine;
    const char *DriverText; // what a preparing Qt driver is given
};

// Qt scans prepared text for ":name" once more, knowing quotes but not comments or backslash
// escapes: a quote in a comment, or an escaped quote, would make it take a ":word" inside a
// literal for a parameter ('10:30' came back as "10?").
const TDriverTextCase DriverTextCases[] = {
    {"/* it's */ select '10:30' as hora", TOPXDriverConn::opxFirebird, "/* it s */ select '10:30' as hora"},
    {"/* it's */ select '10:30' as hora", TOPXDriverConn::opxMySql, "/* it s */ select '10:30' as hora"},
    {"/* it's */ select '10:30' as hora", TOPXDriverConn::opxMSSQL, "/* it s */ select '10:30' as hora"},
    {"select 'it\\'s :a' as a, \"x\\\":b\" as b, 'c\\\\' as c, :d", TOPXDriverConn::opxMySql,
     "select 'it''s :a' as a, \"x\"\":b\" as b, 'c\\\\' as c, ?"},
    {"select ':x' -- don't [ask] :why?\n, :y # it's\n", TOPXDriverConn::opxMySql,
     "select ':x' -- don t  ask   why \n, ? # it s\n"},
    {"select [a]]:b], :c", TOPXDriverConn::opxMSSQL, "select [a]]:b], ?"},
    {"select '?', :p from t -- why?", TOPXDriverConn::opxSQLite, "select '?', ? from t -- why "},
};
} // namespace

TEST(SqlParserTest, APreparingDriverFindsExactlyOurPlaceholdersAndLiteralsKeepEveryCharacter)
{
    for (const TDriverTextCase &c : DriverTextCases) {
        SCOPED_TRACE(c.Sql);
        const TOPXParsedSql parsed = OPXParseSql(QString::fromUtf8(c.Sql), c.Engine);
        const QString text = parsed.PositionalText();
        EXPECT_EQ(text, QString::fromUtf8(c.DriverText));
        const TOPXQtPlaceholderScan scan = OPXScanAsQt(text, true);
        EXPECT_EQ(scan.Named, QStringList());
        EXPECT_EQ(scan.Positional, parsed.Occurrences.size());
    }
}

TEST(SqlParserTest, TheQtScanFindsWhatAStatementWouldLoseToIt)
{
    // A colon right after a name is no placeholder of ours, but Qt would replace it.
    const TOPXParsedSql parsed = OPXParseSql(QStringLiteral("SELECT t.a:b FROM t WHERE c = :c"), TOPXDriverConn::opxFirebird);
    EXPECT_EQ(parsed.Names, QStringList{QStringLiteral("c")});
    EXPECT_EQ(OPXScanAsQt(parsed.PositionalText(), true).Named, QStringList{QStringLiteral(":b")});
    // "[" quotes for Qt except on PostgreSQL.
    EXPECT_EQ(OPXScanAsQt(QStringLiteral("a[1:2] ?"), true).Named, QStringList());
    EXPECT_EQ(OPXScanAsQt(QStringLiteral("a[1:2] ?"), false).Named, QStringList{QStringLiteral(":2")});
    EXPECT_EQ(OPXScanAsQt(QStringLiteral("x::int, ?, '?'"), false).Positional, 1);
}

TEST(SqlParserTest, NumberedTextGivesOneNumberPerDistinctName)
{
    const TOPXParsedSql parsed = OPXParseSql(QStringLiteral("a = :x AND b = :y AND c = :X"), TOPXDriverConn::opxPostgres);
    EXPECT_EQ(parsed.NumberedText(), QStringLiteral("a = $1 AND b = $2 AND c = $1"));
    EXPECT_EQ(parsed.Occurrences, (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("X")}));
    EXPECT_EQ(parsed.IndexOfName(QStringLiteral("Y")), 1);
    EXPECT_EQ(parsed.IndexOfName(QStringLiteral("z")), -1);
}
