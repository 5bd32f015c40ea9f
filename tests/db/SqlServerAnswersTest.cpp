// What SQL Server answers, seen through the FreeTDS ODBC driver as the utility reaches it (the
// stand-in of scripts/mssql-test-server must answer the same): the rows each statement affected, a
// batch refused whole rather than run in part, a statement given up in the middle of its rows or
// cancelled while it runs, and the fraction of a second a datetime2 column keeps. Through the
// layer's ODBC driver (OPXODBC) with the utility's connection string, and straight through ODBC
// where the layer's driver would hide the difference (microseconds).
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include "db/OPXConn.OdbcDriver.h"
#include "db/OPXConn.SqlConnection.h"
#include "tests/db/DbTestSupport.h"
#include "tests/support/TestServers.h"

namespace
{
// The connection string the utility makes for its settings, to the stand-in.
QString ConnectionString()
{
    const TOPXNameValueList params = {{QStringLiteral("Server"), MssqlTestServer::Host()},
                                      {QStringLiteral("Port"), QString::number(MssqlTestServer::Port())},
                                      {QStringLiteral("Database"), MssqlTestServer::Database()},
                                      {QStringLiteral("User_Name"), MssqlTestServer::User()},
                                      {QStringLiteral("Password"), MssqlTestServer::Password()},
                                      {QStringLiteral("ApplicationName"), QStringLiteral("test_db")}};
    return OPXOdbcConnectionString(params, QStringLiteral("FreeTDS"));
}

class SqlServerAnswersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OPXRegisterOdbcDriver();
        FDb = Connect(QStringLiteral("main"));
        ASSERT_TRUE(FDb.isOpen()) << FDb.lastError().text().toStdString();
    }

    void TearDown() override
    {
        if (!FTable.isEmpty() && FDb.isOpen())
            QSqlQuery(FDb).exec(QStringLiteral("DROP TABLE IF EXISTS ") + FTable);
        FDb = QSqlDatabase();
        for (const QString &name : std::as_const(FNames))
            QSqlDatabase::removeDatabase(name);
    }

    // A new connection of the test's own, opened.
    QSqlDatabase Connect(const QString &ARole)
    {
        const QString name = UniqueName(QStringLiteral("answers")) + QLatin1Char('_') + ARole;
        FNames << name;
        QSqlDatabase db = QSqlDatabase::addDatabase(QString(OPXOdbcDriverName), name);
        db.setDatabaseName(ConnectionString());
        db.open();
        return db;
    }

    // A table of the test's own, of `columns`.
    QString NewTableOf(const QString &columns)
    {
        FTable = UniqueName(QStringLiteral("answers"));
        Run(FDb, QStringLiteral("DROP TABLE IF EXISTS ") + FTable);
        Run(FDb, QStringLiteral("CREATE TABLE %1 (%2)").arg(FTable, columns));
        return FTable;
    }

    // A table of the test's own, "(id int, v int)", holding rows 1 to `rows` with v = id.
    QString NewTable(int rows)
    {
        NewTableOf(QStringLiteral("id int NOT NULL PRIMARY KEY, v int NULL"));
        for (int id = 1; id <= rows; ++id)
            Run(FDb, QStringLiteral("INSERT INTO %1 (id, v) VALUES (%2, %2)").arg(FTable).arg(id));
        return FTable;
    }

    static void Run(QSqlDatabase &ADb, const QString &ASql)
    {
        QSqlQuery query(ADb);
        EXPECT_TRUE(query.exec(ASql)) << ASql.toStdString() << ": " << query.lastError().text().toStdString();
    }

    static QVariant Scalar(QSqlDatabase &ADb, const QString &ASql)
    {
        QSqlQuery query(ADb);
        query.setForwardOnly(true);
        if (!query.exec(ASql) || !query.next()) {
            ADD_FAILURE() << ASql.toStdString() << ": " << query.lastError().text().toStdString();
            return {};
        }
        return query.value(0);
    }

    QSqlDatabase FDb;
    QString FTable;
    QStringList FNames;
};
} // namespace

TEST_F(SqlServerAnswersTest, EachStatementReportsTheRowsItAffected)
{
    struct TCase
    {
        const char *Name;
        // The statement, "%1" its table and "%2" a number, written in or bound.
        const char *Sql;
        int Number;
        int Affected;
    };
    const TCase cases[] = {
        {"InsertOfTwoRows", "INSERT INTO %1 (id, v) VALUES (%2, 0), (%2 + 1, 0)", 100, 2},
        {"UpdateOfTwoRows", "UPDATE %1 SET v = v + 1 WHERE id <= %2", 2, 2},
        {"UpdateOfNoRow", "UPDATE %1 SET v = 0 WHERE id = %2", 99, 0},
        {"DeleteOfOneRow", "DELETE FROM %1 WHERE id = %2", 3, 1},
        {"MergeOfOneRow", "MERGE INTO %1 AS d USING (SELECT %2 AS id) AS s ON d.id = s.id WHEN MATCHED THEN UPDATE SET v = 7;",
         4, 1},
    };
    for (const bool bound : {false, true}) {
        for (const TCase &c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (bound ? ", bound" : ", written in"));
            const QString table = NewTable(5);
            QSqlQuery query(FDb);
            if (bound) {
                ASSERT_TRUE(query.prepare(QString::fromLatin1(c.Sql).arg(table, QStringLiteral("?"))));
                // MERGE and the INSERT use the number twice or in an expression: the same value
                // once per placeholder.
                for (qsizetype i = QString::fromLatin1(c.Sql).count(QStringLiteral("%2")); i > 0; --i)
                    query.addBindValue(c.Number);
                ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
            } else {
                ASSERT_TRUE(query.exec(QString::fromLatin1(c.Sql).arg(table).arg(c.Number))) << query.lastError().text().toStdString();
            }
            EXPECT_EQ(query.numRowsAffected(), c.Affected);
        }
    }
}

TEST_F(SqlServerAnswersTest, ABatchTheStandInCannotRunWholeIsRefusedWhole)
{
    // T-SQL needs no semicolon between statements; the stand-in does, and refuses a batch where it
    // would not: running it in part (an option set and the rest dropped, a COMMIT taken for an
    // alias) would leave a transaction open or a statement lost. An option or statement it does
    // not run is refused the same way.
    struct TCase
    {
        const char *Name;
        const char *Sql; // "%1": the table
    };
    const TCase cases[] = {
        {"AnOptionAndAStatement", "SET IMPLICIT_TRANSACTIONS ON INSERT INTO %1 (id) VALUES (10)"},
        {"AStatementAndACommit", "INSERT INTO %1 (id) VALUES (11); DELETE FROM %1 COMMIT"},
        {"ABeginAndAStatement", "BEGIN TRAN INSERT INTO %1 (id) VALUES (12)"},
        {"APrintAndAStatement", "PRINT 'x' INSERT INTO %1 (id) VALUES (13)"},
        {"TheOptionOffAndTheCommitOfAJdbcDriver", "set implicit_transactions off IF @@TRANCOUNT > 0 COMMIT TRAN"},
        {"AStatementAndAnOptionNotRun", "INSERT INTO %1 (id) VALUES (14); SET FMTONLY ON"},
        {"AStatementAndAVariable", "INSERT INTO %1 (id) VALUES (15); DECLARE @x int"},
        // The stand-in turns only the form that asks for the table it drops into DROP TABLE IF EXISTS.
        {"ADropOfAnotherTableThanTheOneAskedFor", "IF OBJECT_ID('no_such_table', 'U') IS NOT NULL DROP TABLE %1"},
    };
    const QString table = NewTable(1);
    QSqlDatabase other = Connect(QStringLiteral("other"));
    ASSERT_TRUE(other.isOpen()) << other.lastError().text().toStdString();
    const QString count = QStringLiteral("SELECT count(*) FROM ") + table;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QSqlQuery query(FDb);
        EXPECT_FALSE(query.exec(QString::fromLatin1(c.Sql).replace(QStringLiteral("%1"), table)));
        EXPECT_EQ(query.lastError().type(), QSqlError::StatementError) << query.lastError().text().toStdString();
        EXPECT_TRUE(query.lastError().text().contains(QStringLiteral("is not supported"))) << query.lastError().text().toStdString();
        // Nothing of it ran, and no transaction is open.
        EXPECT_EQ(Scalar(FDb, QStringLiteral("SELECT @@TRANCOUNT")).toInt(), 0);
        EXPECT_EQ(Scalar(other, count).toInt(), 1);
        // The next statement runs on its own and is kept at once.
        Run(FDb, QStringLiteral("INSERT INTO %1 (id) VALUES (2)").arg(table));
        EXPECT_EQ(Scalar(other, count).toInt(), 2);
        Run(FDb, QStringLiteral("DELETE FROM %1 WHERE id = 2").arg(table));
    }
}

TEST_F(SqlServerAnswersTest, ARefusedBatchLeavesTheCallersTransactionAsItWas)
{
    const QString table = NewTable(1);
    QSqlDatabase other = Connect(QStringLiteral("other"));
    ASSERT_TRUE(other.isOpen()) << other.lastError().text().toStdString();
    ASSERT_TRUE(FDb.transaction());
    Run(FDb, QStringLiteral("INSERT INTO %1 (id) VALUES (2)").arg(table));
    QSqlQuery query(FDb);
    // Run in part, it would switch the option off and drop the COMMIT; run whole, it would commit.
    EXPECT_FALSE(query.exec(QStringLiteral("set implicit_transactions off IF @@TRANCOUNT > 0 COMMIT TRAN")));
    EXPECT_EQ(Scalar(FDb, QStringLiteral("SELECT @@TRANCOUNT")).toInt(), 1);
    EXPECT_EQ(Scalar(other, QStringLiteral("SELECT count(*) FROM ") + table).toInt(), 1);
    ASSERT_TRUE(FDb.rollback()) << FDb.lastError().text().toStdString();
    EXPECT_EQ(Scalar(FDb, QStringLiteral("SELECT count(*) FROM ") + table).toInt(), 1);
}

namespace
{
// 10000 rows of 100 characters each, made without a table of numbers.
QString LongResult()
{
    const QString digits = QStringLiteral("(VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9))");
    return QStringLiteral("SELECT a.x + 10 * b.x + 100 * c.x + 1000 * d.x AS n, N'%1' AS v FROM %2 AS a(x) "
                          "CROSS JOIN %2 AS b(x) CROSS JOIN %2 AS c(x) CROSS JOIN %2 AS d(x) ORDER BY n")
        .arg(QString(100, QLatin1Char('x')), digits);
}
} // namespace

TEST_F(SqlServerAnswersTest, AStatementGivenUpInTheMiddleOfItsRowsLeavesTheConnectionWorking)
{
    // Whether the server is still sending the rows or has sent them all, the driver interrupts it
    // (an attention) and reads up to its acknowledgment.
    for (const bool sameQuery : {false, true}) {
        SCOPED_TRACE(sameQuery ? "the same query object" : "a new query object");
        QSqlQuery query(FDb);
        query.setForwardOnly(true);
        ASSERT_TRUE(query.exec(LongResult())) << query.lastError().text().toStdString();
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), 0);
        query.finish();
        QSqlQuery next(FDb);
        QSqlQuery &again = sameQuery ? query : next;
        ASSERT_TRUE(again.exec(QStringLiteral("SELECT 42"))) << again.lastError().text().toStdString();
        ASSERT_TRUE(again.next());
        EXPECT_EQ(again.value(0).toInt(), 42);
        EXPECT_FALSE(again.next());
    }
}

TEST_F(SqlServerAnswersTest, AStatementCancelledWhileItRunsFailsAndTheConnectionGoesOn)
{
    // The layer's driver offers no cancel of its own; ODBC's SQLCancel on its statement handle, from
    // another thread, is how a running statement is stopped. The statement runs on the stand-in's
    // PostgreSQL until cancelled: it is seen there before the cancel goes.
    std::shared_ptr<IOPXConnection> pg = NewPostgresConnection();
    pg->Connect();
    const QString marker = UniqueName(QStringLiteral("cancelled"));
    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    ASSERT_TRUE(query.prepare(QStringLiteral("SELECT pg_sleep(120) AS %1").arg(marker)));
    const SQLHANDLE statement = query.result()->handle().value<SQLHANDLE>();
    ASSERT_NE(statement, nullptr);
    std::future<bool> ran = std::async(std::launch::async, [&query] { return query.exec(); });
    const QString running = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND query LIKE '%%1%' "
                                           "AND pid <> pg_backend_pid()")
                                .arg(marker);
    while (::Scalar(pg, running).toInt() == 0 && ran.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        QThread::msleep(20);
    EXPECT_TRUE(SQL_SUCCEEDED(SQLCancel(statement)));
    EXPECT_FALSE(ran.get());
    EXPECT_EQ(query.lastError().type(), QSqlError::StatementError) << query.lastError().text().toStdString();
    EXPECT_TRUE(OPXOdbcLastStates(query.result()).contains(QStringLiteral("HY008")))
        << OPXOdbcLastStates(query.result()).join(' ').toStdString();
    EXPECT_EQ(::Scalar(pg, running).toInt(), 0);
    QSqlQuery next(FDb);
    ASSERT_TRUE(next.exec(QStringLiteral("SELECT 42"))) << next.lastError().text().toStdString();
    ASSERT_TRUE(next.next());
    EXPECT_EQ(next.value(0).toInt(), 42);
}

namespace
{
// A connection of ODBC's own API to the stand-in through FreeTDS, for what the layer's driver
// rounds to milliseconds.
class TRawOdbc
{
public:
    TRawOdbc()
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FEnv);
        SQLSetEnvAttr(FEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, FEnv, &FDbc);
        const QByteArray text = ConnectionString().toUtf8();
        FConnected = SQL_SUCCEEDED(SQLDriverConnect(FDbc, nullptr, reinterpret_cast<SQLCHAR *>(const_cast<char *>(text.constData())),
                                                    SQLSMALLINT(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    }
    ~TRawOdbc()
    {
        if (FConnected)
            SQLDisconnect(FDbc);
        SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
        SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
    }
    bool Connected() const { return FConnected; }
    SQLHDBC Dbc() const { return FDbc; }

private:
    SQLHENV FEnv = SQL_NULL_HENV;
    SQLHDBC FDbc = SQL_NULL_HDBC;
    bool FConnected = false;
};

// A statement of a raw connection.
class TRawStatement
{
public:
    explicit TRawStatement(const TRawOdbc &AConnection) { SQLAllocHandle(SQL_HANDLE_STMT, AConnection.Dbc(), &FStmt); }
    ~TRawStatement() { SQLFreeHandle(SQL_HANDLE_STMT, FStmt); }
    SQLHSTMT Handle() const { return FStmt; }
    bool Run(const QString &ASql)
    {
        const QByteArray text = ASql.toUtf8();
        return SQL_SUCCEEDED(SQLExecDirect(FStmt, reinterpret_cast<SQLCHAR *>(const_cast<char *>(text.constData())), SQLINTEGER(text.size())));
    }
    bool Prepare(const QString &ASql)
    {
        const QByteArray text = ASql.toUtf8();
        return SQL_SUCCEEDED(SQLPrepare(FStmt, reinterpret_cast<SQLCHAR *>(const_cast<char *>(text.constData())), SQLINTEGER(text.size())));
    }

private:
    SQLHSTMT FStmt = SQL_NULL_HSTMT;
};
} // namespace

TEST_F(SqlServerAnswersTest, ADatetime2ColumnTellsTheFractionalDigitsItKeeps)
{
    // PostgreSQL, under the stand-in, keeps microseconds: a datetime2 of 7 digits (the default) is
    // presented with the 6 it keeps, and a 7th digit written is cut off (never rounded into the
    // next second, or day), as a literal or a parameter alike. SQL Server keeps the 7th; a column
    // of fewer digits rounds to them on both.
    TRawOdbc raw;
    ASSERT_TRUE(raw.Connected());
    const QString table = NewTableOf(QStringLiteral("id int NOT NULL, d2 datetime2 NULL, d27 datetime2(7) NULL, d23 datetime2(3) NULL"));
    Run(FDb, QStringLiteral("INSERT INTO %1 (id, d2, d27, d23) VALUES (1, '2026-03-14 10:11:12.1234567', "
                            "'2026-03-14 10:11:12.1234567', '2026-03-14 10:11:12.1234567')")
                 .arg(table));
    {
        // The same value as a parameter of 7 digits: 12.1234567 s.
        TRawStatement insert(raw);
        SQL_TIMESTAMP_STRUCT value{2026, 3, 14, 10, 11, 12, 123456700};
        SQLLEN length = sizeof value;
        ASSERT_TRUE(insert.Prepare(QStringLiteral("INSERT INTO %1 (id, d2, d27, d23) VALUES (2, ?, ?, ?)").arg(table)));
        for (SQLUSMALLINT p = 1; p <= 3; ++p)
            SQLBindParameter(insert.Handle(), p, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 27, 7, &value,
                             sizeof value, &length);
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(insert.Handle())));
    }
    TRawStatement select(raw);
    ASSERT_TRUE(select.Run(QStringLiteral("SELECT d2, d27, d23 FROM %1 ORDER BY id").arg(table)));
    const SQLSMALLINT digits[] = {6, 6, 3};
    for (SQLUSMALLINT c = 1; c <= 3; ++c) {
        SQLCHAR name[64];
        SQLSMALLINT nameLength = 0, type = 0, decimals = -1, nullable = 0;
        SQLULEN size = 0;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLDescribeCol(select.Handle(), c, name, sizeof name, &nameLength, &type, &size, &decimals, &nullable)));
        EXPECT_EQ(decimals, digits[c - 1]) << name;
    }
    // Nanoseconds: 12.123456 s where 6 digits are kept, 12.123 where 3 are.
    const SQLUINTEGER fractions[] = {123456000, 123456000, 123000000};
    for (int row = 1; row <= 2; ++row) {
        SCOPED_TRACE(row == 1 ? "written as text" : "written as a parameter");
        ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(select.Handle())));
        for (SQLUSMALLINT c = 1; c <= 3; ++c) {
            SQL_TIMESTAMP_STRUCT read{};
            SQLLEN indicator = 0;
            ASSERT_TRUE(SQL_SUCCEEDED(SQLGetData(select.Handle(), c, SQL_C_TYPE_TIMESTAMP, &read, sizeof read, &indicator)));
            EXPECT_EQ(read.second, 12);
            EXPECT_EQ(read.fraction, fractions[c - 1]) << "column " << c;
        }
    }
}

TEST_F(SqlServerAnswersTest, ADatetime2ParameterAtTheLastTickOfItsDayStaysInIt)
{
    // 23:59:59.9999999 as a parameter of 7 digits: SQL Server keeps it; the stand-in cuts it to the
    // microsecond it keeps, never rounding it into the next day (or past the calendar's end, where
    // the table could no longer be read).
    TRawOdbc raw;
    ASSERT_TRUE(raw.Connected());
    const QString table = NewTableOf(QStringLiteral("id int NOT NULL, d datetime2 NULL"));
    const SQL_TIMESTAMP_STRUCT written[] = {{2024, 1, 31, 23, 59, 59, 999999900}, {9999, 12, 31, 23, 59, 59, 999999900}};
    {
        TRawStatement insert(raw);
        ASSERT_TRUE(insert.Prepare(QStringLiteral("INSERT INTO %1 (id, d) VALUES (?, ?)").arg(table)));
        SQLINTEGER id = 0;
        SQL_TIMESTAMP_STRUCT value{};
        SQLLEN idLength = sizeof id, valueLength = sizeof value;
        SQLBindParameter(insert.Handle(), 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, sizeof id, &idLength);
        SQLBindParameter(insert.Handle(), 2, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 27, 7, &value, sizeof value,
                         &valueLength);
        for (const SQL_TIMESTAMP_STRUCT &w : written) {
            ++id;
            value = w;
            ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(insert.Handle()))) << "row " << id;
        }
    }
    TRawStatement select(raw);
    ASSERT_TRUE(select.Run(QStringLiteral("SELECT d FROM %1 ORDER BY id").arg(table)));
    for (const SQL_TIMESTAMP_STRUCT &w : written) {
        SCOPED_TRACE(w.year);
        ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(select.Handle())));
        SQL_TIMESTAMP_STRUCT read{};
        SQLLEN indicator = 0;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLGetData(select.Handle(), 1, SQL_C_TYPE_TIMESTAMP, &read, sizeof read, &indicator)));
        EXPECT_EQ((QList<int>{read.year, read.month, read.day, read.hour, read.minute, read.second}),
                  (QList<int>{w.year, w.month, w.day, 23, 59, 59}));
        EXPECT_EQ(read.fraction, SQLUINTEGER(999999000));
    }
    EXPECT_EQ(SQLFetch(select.Handle()), SQL_NO_DATA);
}
