/*
 * Checks OPXParseSql, which splits a SQL statement around its ":name" placeholders according to
 * the engine's quoting and comment rules, and OPXScanAsQt, which repeats the second scan that a
 * preparing Qt driver makes of the text. Table-driven cases parse each statement, rejoin the
 * pieces with "?" and compare the result and the distinct names. Other cases check the driver text
 * from PositionalText, including that Qt's scan then finds only as many "?" as there are
 * occurrences. They also check the $n numbering, name lookup, and the MySQL hints reported in
 * MisreadComments.
 */
#include <gtest/gtest.h>

#include "db/OPXConn.SqlParser.h"

namespace
{
// One parser expectation: Pieces joined with "?" must equal Positional, and Names joined with "|"
// must equal Names.
struct TParseCase
{
    const char *Sql;
    TOPXDriverConn Engine;
    const char *Positional; // the statement with "?" for each placeholder, every other character kept
    const char *Names;      // distinct names, "|"-joined
};

// Each case sets a placeholder inside a literal, quoted identifier, comment, dollar quote or cast
// against one outside it. Names are distinct without regard to case and keep their first spelling,
// so ":x", ":X", ":y" gives "x|y". The last entry shows that an unclosed nested comment hides the
// rest of the text.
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
    // MySQL runs the text of an executable comment: it is SQL, placeholders included.
    {"update t set v = :v /*!, nome = 'x:y?' */ where id = :id", TOPXDriverConn::opxMySql,
     "update t set v = ? /*!, nome = 'x:y?' */ where id = ?", "v|id"},
    {"select 1 /*!50100 + :a */ /*M!100100 + :b */ /*M! + ':no' */ /* :no */ /*!*/ + :c", TOPXDriverConn::opxMySql,
     "select 1 /*!50100 + ? */ /*M!100100 + ? */ /*M! + ':no' */ /* :no */ /*!*/ + ?", "a|b|c"},
    {"select /*! 'a*/b', :a -- */ :no\n */ :b /*! :c", TOPXDriverConn::opxMySql, "select /*! 'a*/b', ? -- */ :no\n */ ? /*! ?",
     "a|b|c"},
    // An optimizer hint takes no placeholders.
    {"select /*+ SET_VAR(x = ':no') NO_ICP(:no) */ :yes", TOPXDriverConn::opxMySql,
     "select /*+ SET_VAR(x = ':no') NO_ICP(:no) */ ?", "yes"},
    // Elsewhere these are comments like any other.
    {"select /*! :no */ /*+ :no */ :yes", TOPXDriverConn::opxPostgres, "select /*! :no */ /*+ :no */ ?", "yes"},
    {"select /*!50100 :no */ :yes", TOPXDriverConn::opxFirebird, "select /*!50100 :no */ ?", "yes"},
    // MySQL's "--" needs a blank or a control character after it.
    {"select 5--:a, 6 -- :no\n, 7 --\t:no\n, :b --", TOPXDriverConn::opxMySql, "select 5--?, 6 -- :no\n, 7 --\t:no\n, ? --", "a|b"},
    {"select 5--:no\n, :a", TOPXDriverConn::opxSQLite, "select 5--:no\n, ?", "a"},
    // PostgreSQL and SQL Server nest block comments; the others end one at the first "*/".
    {"select /* a /* b */ :no */ :yes", TOPXDriverConn::opxPostgres, "select /* a /* b */ :no */ ?", "yes"},
    {"select /* a /* b */ :no */ :yes", TOPXDriverConn::opxMSSQL, "select /* a /* b */ :no */ ?", "yes"},
    {"select /* a /* b */ :yes", TOPXDriverConn::opxMySql, "select /* a /* b */ ?", "yes"},
    {"select /* a /* b */ :yes", TOPXDriverConn::opxFirebird, "select /* a /* b */ ?", "yes"},
    {"select /* a /* b */ :no", TOPXDriverConn::opxPostgres, "select /* a /* b */ :no", ""},
};
} // namespace

TEST(SqlParserTest, FindsPlaceholdersOnlyWhereTheEngineWouldReadThem)
{
    for (const TParseCase &c : ParseCases) {
        // The trace tags every failure with its statement, so the failing row of the table can be
        // found.
        SCOPED_TRACE(c.Sql);
        const TOPXParsedSql parsed = OPXParseSql(QString::fromUtf8(c.Sql), c.Engine);
        // Pieces are the texts between placeholders, so n placeholders give n+1 pieces and joining
        // them with "?" rebuilds the statement. "SELECT 1" is a single piece with empty Names.
        EXPECT_EQ(parsed.Pieces.join(QLatin1Char('?')), QString::fromUtf8(c.Positional));
        EXPECT_EQ(parsed.Names.join(QLatin1Char('|')), QString::fromUtf8(c.Names));
    }
}

namespace
{
// The expected texts show quotes, "?", ":" and brackets in ordinary comments turned into spaces,
// and backslash-escaped quotes written doubled. Each change swaps one character for one, so only
// the placeholders change the length.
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
    // What MySQL reads itself goes as written: executable comments as SQL, hints untouched.
    {"update t set v = :v /*!, nome = 'x:y?' */ where id = :id", TOPXDriverConn::opxMySql,
     "update t set v = ? /*!, nome = 'x:y?' */ where id = ?"},
    {"select /*!50100 'it\\'s' -- don't\n, :a */ /*M!100100 :b*/ /* it's */ /*+ SET_VAR(optimizer_switch = 'mrr=on') */ 1",
     TOPXDriverConn::opxMySql, "select /*!50100 'it''s' -- don t\n, ? */ /*M!100100 ?*/ /* it s */ /*+ SET_VAR(optimizer_switch = 'mrr=on') */ 1"},
    {"/*! it's :x */ /*+ it's */ select :a", TOPXDriverConn::opxFirebird, "/*! it s  x */ /*+ it s */ select ?"},
    {"update t set v = 5--1 where a = 'x:y'", TOPXDriverConn::opxMySql, "update t set v = 5--1 where a = 'x:y'"},
};
} // namespace

TEST(SqlParserTest, APreparingDriverFindsExactlyOurPlaceholdersAndLiteralsKeepEveryCharacter)
{
    for (const TDriverTextCase &c : DriverTextCases) {
        SCOPED_TRACE(c.Sql);
        const TOPXParsedSql parsed = OPXParseSql(QString::fromUtf8(c.Sql), c.Engine);
        // PositionalText is the form handed to the driver, and it can differ from Pieces joined
        // with "?" where comments or escapes are rewritten.
        const QString text = parsed.PositionalText();
        EXPECT_EQ(text, QString::fromUtf8(c.DriverText));
        // With true, "[" quotes for the scan. The scan must find no ":word" and exactly one "?"
        // per occurrence, so Qt binds the same values the parser found.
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
    // The parser skips ":b" because it follows a name character, yet Qt's scan still reports it.
    // Named is how a caller sees a statement that Qt would alter.
    EXPECT_EQ(OPXScanAsQt(parsed.PositionalText(), true).Named, QStringList{QStringLiteral(":b")});
    // "[" quotes for Qt except on PostgreSQL.
    EXPECT_EQ(OPXScanAsQt(QStringLiteral("a[1:2] ?"), true).Named, QStringList());
    // With false, "[" quotes nothing, so ":2" inside the brackets is read as a name.
    EXPECT_EQ(OPXScanAsQt(QStringLiteral("a[1:2] ?"), false).Named, QStringList{QStringLiteral(":2")});
    // The scan treats "::" as a cast and ignores the quoted "?", which leaves one positional
    // marker.
    EXPECT_EQ(OPXScanAsQt(QStringLiteral("x::int, ?, '?'"), false).Positional, 1);
}

TEST(SqlParserTest, NumberedTextGivesOneNumberPerDistinctName)
{
    const TOPXParsedSql parsed = OPXParseSql(QStringLiteral("a = :x AND b = :y AND c = :X"), TOPXDriverConn::opxPostgres);
    // A repeated name reuses its number regardless of case, so ":X" becomes "$1" like ":x".
    EXPECT_EQ(parsed.NumberedText(), QStringLiteral("a = $1 AND b = $2 AND c = $1"));
    // Occurrences keeps every placeholder in order and as spelled, unlike the deduplicated Names.
    EXPECT_EQ(parsed.Occurrences, (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("X")}));
    // IndexOfName matches without case and returns -1 for a name that is not present.
    EXPECT_EQ(parsed.IndexOfName(QStringLiteral("Y")), 1);
    EXPECT_EQ(parsed.IndexOfName(QStringLiteral("z")), -1);
}

namespace
{
struct THintCase
{
    const char *Sql;
    TOPXDriverConn Engine;
    const char *Misread; // the comment that cannot go to a preparing Qt driver; empty: none
};

const THintCase HintCases[] = {
    {"select /*+ SET_VAR(optimizer_switch = 'mrr=on') NO_ICP(t) */ 1 from t", TOPXDriverConn::opxMySql, ""},
    {"select /*+ QB_NAME(a:b) */ 1", TOPXDriverConn::opxMySql, "/*+ QB_NAME(a:b) */"},
    {"select /*+ it's */ 1, 'x'", TOPXDriverConn::opxMySql, "/*+ it's */"},
    {"select /*+ why? */ :a", TOPXDriverConn::opxMySql, "/*+ why? */"},
    {"select /*+ [a */ 1", TOPXDriverConn::opxMySql, "/*+ [a */"},
    {"select /*+ a:b", TOPXDriverConn::opxMySql, "/*+ a:b"},
    {"select /*! :a */ /*+ a::b */ 1", TOPXDriverConn::opxMySql, ""},
    {"select /*+ QB_NAME(a:b) it's? */ 1", TOPXDriverConn::opxPostgres, ""},
};
} // namespace

TEST(SqlParserTest, AHintThatQtWouldMisreadIsNamed)
{
    for (const THintCase &c : HintCases) {
        SCOPED_TRACE(c.Sql);
        const TOPXParsedSql parsed = OPXParseSql(QString::fromUtf8(c.Sql), c.Engine);
        const QString misread = QString::fromUtf8(c.Misread);
        // Each case expects at most one misread comment, given whole with its delimiters.
        EXPECT_EQ(parsed.MisreadComments, misread.isEmpty() ? QStringList() : QStringList{misread});
        // The hint itself reaches the driver as written.
        if (c.Engine == TOPXDriverConn::opxMySql) {
            // For MySQL the driver pieces equal Pieces: a misread hint is only reported, never
            // rewritten.
            EXPECT_EQ(parsed.Pieces, parsed.DriverPieces);
        }
    }
    // OpenQuote reports a quote left unclosed at the end of the text. "[" counts only when the
    // flag is true, while a doubled "''" or a pair of backticks closes normally.
    EXPECT_TRUE(OPXScanAsQt(QStringLiteral("a 'b"), true).OpenQuote);
    EXPECT_TRUE(OPXScanAsQt(QStringLiteral("a [b"), true).OpenQuote);
    EXPECT_FALSE(OPXScanAsQt(QStringLiteral("a [b"), false).OpenQuote);
    EXPECT_FALSE(OPXScanAsQt(QStringLiteral("a 'b''c' `d`"), true).OpenQuote);
}
