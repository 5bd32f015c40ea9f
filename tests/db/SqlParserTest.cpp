#include <gtest/gtest.h>

#include "db/OPXConn.SqlParser.h"

namespace
{
struct TParseCase
{
    const char *Sql;
    TOPXDriverConn Engine;
    const char *Positional; // the statement with "?" for each placeholder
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
        EXPECT_EQ(parsed.PositionalText(), QString::fromUtf8(c.Positional));
        EXPECT_EQ(parsed.Names.join(QLatin1Char('|')), QString::fromUtf8(c.Names));
    }
}

TEST(SqlParserTest, NumberedTextGivesOneNumberPerDistinctName)
{
    const TOPXParsedSql parsed = OPXParseSql(QStringLiteral("a = :x AND b = :y AND c = :X"), TOPXDriverConn::opxPostgres);
    EXPECT_EQ(parsed.NumberedText(), QStringLiteral("a = $1 AND b = $2 AND c = $1"));
    EXPECT_EQ(parsed.Occurrences, (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("X")}));
    EXPECT_EQ(parsed.IndexOfName(QStringLiteral("Y")), 1);
    EXPECT_EQ(parsed.IndexOfName(QStringLiteral("z")), -1);
}
