/*
 * Runs queries against every test engine, each test on a fresh table whose ativo column is typed
 * per engine. A query collects statement lines and parameters. OpenDataSet, Open, ExecSQL or
 * ExecSQLAndCommit then validates the parameters, binds them to placeholders and runs the
 * statement. Past validation, whether the run succeeds or fails, the statement text and parameters
 * are dropped so the next call starts fresh. Failures go to the connection's exception handler,
 * whose true answer reruns the statement, and batch rows run as one array execution. Two extra
 * suites cover PostgreSQL casts and a Firebird commit failure.
 */
#include <QBuffer>
#include <QSqlDatabase>
#include <gtest/gtest.h>

#include "db/OPXConn.Model.Factory.h"
#include "db/OPXConn.Model.Firedac.Query.h"
#include "db/OPXConn.SqlConnection.h"
#include "db/OPXConn.SqlQuery.h"
#include "tests/db/DbTestSupport.h"

namespace
{
class QueryTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override
    {
        // Each engine connects, gets a table name unique to it and drops any leftover table of
        // that name before creating it.
        FConnection = ConnectTo(GetParam());
        FTable = UniqueName(QStringLiteral("q"), GetParam());
        DropTableIfExists(FConnection, GetParam(), FTable);
        Exec(FConnection, QStringLiteral("CREATE TABLE %1 (id INTEGER, nome VARCHAR(60), valor NUMERIC(12,4), "
                                         "emissao TIMESTAMP, dia DATE, ativo %2)")
                              .arg(FTable, ColumnType(GetParam(), TColumnKind::Boolean)));
    }
    void TearDown() override
    {
        // The table is dropped only while connected, since a test may reset or close the
        // connection. A transaction a test left open is rolled back first.
        if (FConnection && FConnection->Connected()) {
            if (FConnection->InTransaction())
                FConnection->Rollback();
            DropTableIfExists(FConnection, GetParam(), FTable);
        }
    }

    std::shared_ptr<IOPXQuery> NewQ() { return NewQuery(FConnection); }
    static QString TextOf(const std::shared_ptr<IOPXQuery> &q)
    {
        // Reads the pending statement text through the concrete query class, which assumes
        // NewQuery returns that class.
        return static_cast<TOPXConnModelFiredacQuery &>(*q).StatementText();
    }
    int Count(const QString &where = QStringLiteral("1=1"))
    {
        // With the default condition 1=1 this counts every row in the table.
        return Scalar(FConnection, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(FTable, where)).toInt();
    }
    void InsertUmDois() { InsertRows(FConnection, FTable, QStringLiteral("id, nome"), {QStringLiteral("1, 'um'"), QStringLiteral("2, 'dois'")}); }
    bool IsNullIn(const QString &column, int id)
    {
        return Count(QStringLiteral("id = %1 AND %2 IS NULL").arg(id).arg(column)) == 1;
    }

    std::shared_ptr<IOPXConnection> FConnection;
    QString FTable;
};
} // namespace

TEST_P(QueryTest, LinesMakeOneStatementAndEveryRunStartsAFreshOne)
{
    InsertUmDois();
    auto q = NewQ();
    // %s in an SQL line is filled from the argument list. The parameter is added as id while the
    // placeholder is written as :ID.
    q->SQL(QStringLiteral("SELECT id, nome FROM %s"), {FTable})->SQL(QStringLiteral("WHERE id = :ID"))->AddParam(QStringLiteral("id"), 2);
    // Each line ends with CR LF, including the last.
    EXPECT_EQ(TextOf(q), QStringLiteral("SELECT id, nome FROM %1\r\nWHERE id = :ID\r\n").arg(FTable));
    auto ds = q->OpenDataSet();
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("dois"));
    // After OpenDataSet the statement and its parameters are gone, so the next SQL call starts a
    // new statement instead of appending.
    EXPECT_EQ(TextOf(q), QString());
    EXPECT_EQ(q->Params()->Params()->Count(), 0);

    q->SQL(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(FTable));
    EXPECT_EQ(q->OpenDataSet()->FieldByName(QStringLiteral("n")).AsInteger(), 2);
}

TEST_P(QueryTest, ADataSetStaysReadableAfterTheQueryAndTheConnectionMoveOn)
{
    InsertUmDois();
    auto q = NewQ();
    // The dataset is read after its rows are deleted and the link is closed, so it holds its own
    // copy of the rows.
    auto ds = q->SQL(QStringLiteral("SELECT id, nome FROM %1 ORDER BY id").arg(FTable))->OpenDataSet();
    q->SQL(QStringLiteral("DELETE FROM %1").arg(FTable))->ExecSQL();
    FConnection->Disconnect();
    QStringList names;
    for (ds->First(); !ds->Eof(); ds->Next())
        names << ds->FieldByName(QStringLiteral("Nome")).AsString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("um"), QStringLiteral("dois")}));
}

TEST_P(QueryTest, OpenFillsTheOwnDataSetUntilTheNextOpen)
{
    InsertUmDois();
    auto q = NewQ();
    TOPXDataSource source;
    // Binding a data source attaches it to the query's own dataset, which Open fills in place.
    q->DataSource(&source);
    EXPECT_EQ(source.DataSet(), q->DataSet());
    q->SQL(QStringLiteral("SELECT nome FROM %1 WHERE id >= :min ORDER BY id").arg(FTable))->AddParam(QStringLiteral("min"), 1)->Open();
    EXPECT_EQ(q->DataSet()->RecordCount(), 2);
    EXPECT_EQ(TextOf(q), QString());
    EXPECT_EQ(q->Params()->Params()->Count(), 0);
    // A second Open refills the same dataset with the new result instead of adding rows.
    q->SQL(QStringLiteral("SELECT nome FROM %1 WHERE id = 2").arg(FTable))->Open();
    EXPECT_EQ(q->DataSet()->RecordCount(), 1);
    EXPECT_EQ(q->DataSet()->Fields(0).AsString(), QStringLiteral("dois"));
}

TEST_P(QueryTest, AFailedOpenDataSetClearsTheStatementWhenTheHandlerDeclines)
{
    auto q = NewQ();
    q->SQL(QStringLiteral("SELECT * FROM no_such_table_anywhere WHERE id = :id"))->AddParam(QStringLiteral("id"), 1);
    int asked = 0;
    FConnection->Events()->OnHandleException([&](const Exception &) {
        ++asked;
        return false;
    });
    // The declining handler is asked once. The database error then reaches the caller, and the
    // failed statement is cleared as after a success.
    EXPECT_THROW(q->OpenDataSet(), EDatabaseError);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(TextOf(q), QString());
    EXPECT_EQ(q->Params()->Params()->Count(), 0);
}

TEST_P(QueryTest, AHandlerThatAnswersTrueRunsTheSameStatementAgain)
{
    const QString later = UniqueName(QStringLiteral("later"), GetParam());
    DropTableIfExists(FConnection, GetParam(), later);
    QStringList failures;
    // The handler creates the missing table and answers true, so the same insert runs once more
    // with the same value and succeeds, with one failure seen.
    FConnection->Events()->OnHandleException([&](const Exception &E) {
        failures << E.Message();
        Exec(FConnection, QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(later));
        return true;
    });
    auto q = NewQ();
    q->SQL(QStringLiteral("INSERT INTO %1 (id) VALUES (:id)").arg(later))->AddParam(QStringLiteral("id"), 7)->ExecSQL();
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(Scalar(FConnection, QStringLiteral("SELECT id FROM %1").arg(later)).toInt(), 7);
    EXPECT_EQ(TextOf(q), QString());
    Exec(FConnection, QStringLiteral("DROP TABLE %1").arg(later));
}

TEST_P(QueryTest, AValidationFailureSendsNothingAndKeepsTheStatement)
{
    auto q = NewQ();
    q->SQL(QStringLiteral("INSERT INTO %1 (id, nome) VALUES (:id, :nome)").arg(FTable))->AddParam(QStringLiteral("id"), 1);
    q->Params()->AddParam(QStringLiteral("nome"), QStringLiteral("ab"))->MinLength(3);
    // MinLength is checked before anything is sent. The error leaves the statement and both
    // parameters in place and the table empty.
    EXPECT_EQ(MessageOf([&] { q->ExecSQL(); }), QStringLiteral("Field nome must have a minimum size of 3."));
    EXPECT_NE(TextOf(q), QString());
    EXPECT_EQ(q->Params()->Params()->Count(), 2);
    EXPECT_EQ(Count(), 0);
    // Adding nome again replaces the short value, and the kept statement runs without being
    // written again.
    q->Params()->AddParam(QStringLiteral("nome"), QStringLiteral("abc"));
    q->ExecSQL();
    EXPECT_EQ(Count(QStringLiteral("nome = 'abc'")), 1);
}

TEST_P(QueryTest, ExecSqlSendsEmptyValuesAsNullButFalseAsFalse)
{
    auto q = NewQ();
    q->SQL(QStringLiteral("INSERT INTO %1 (id, nome, valor, dia, emissao, ativo)").arg(FTable))
        ->SQL(QStringLiteral("VALUES (:id, :nome, :valor, :dia, :emissao, :ativo)"))
        ->AddParam(QStringLiteral("id"), 1)
        ->AddParam(QStringLiteral("nome"), QString(), true)
        ->AddParam(QStringLiteral("valor"), 0, true)
        ->AddParam(QStringLiteral("dia"), TDate(0), true)
        ->AddParam(QStringLiteral("emissao"), TDateTime(0), true)
        ->AddParam(QStringLiteral("ativo"), false, true)
        ->ExecSQL();
    // Empty text, a zero number, a zero date and a zero date-time become null. False is sent as
    // false and must equal the engine's false literal.
    for (const char *column : {"nome", "valor", "dia", "emissao"})
        EXPECT_TRUE(IsNullIn(QString::fromLatin1(column), 1)) << column;
    EXPECT_FALSE(IsNullIn(QStringLiteral("ativo"), 1));
    EXPECT_EQ(Count(QStringLiteral("ativo = %1").arg(BooleanLiteral(GetParam(), false))), 1);
}

TEST_P(QueryTest, OpenDataSetSendsValuesAsTheyStandWithoutNullIfEmpty)
{
    auto q = NewQ();
    auto ds = q->SQL(ScalarSelect(GetParam(), QStringLiteral("CASE WHEN CAST(:t AS VARCHAR(10)) IS NULL THEN 'null' ELSE 'text' END AS r")))
                  ->AddParam(QStringLiteral("t"), QString(), true)
                  ->OpenDataSet();
    // Neither OpenDataSet nor Open applies NullIfEmpty: the empty text reaches the server as text,
    // so the CASE answers text.
    EXPECT_EQ(ds->Fields(0).AsString(), QStringLiteral("text"));
    q->SQL(ScalarSelect(GetParam(), QStringLiteral("CASE WHEN CAST(:t AS VARCHAR(10)) IS NULL THEN 'null' ELSE 'text' END AS r")))
        ->AddParam(QStringLiteral("t"), QString(), true)
        ->Open();
    EXPECT_EQ(q->DataSet()->Fields(0).AsString(), QStringLiteral("text"));
}

TEST_P(QueryTest, PlaceholdersAreMatchedWithoutCaseAndMustAllHaveValues)
{
    auto q = NewQ();
    // The placeholder :Id matches the parameter ID ignoring case. :id inside quotes and :nome
    // after -- are not placeholders, so they need no value.
    q->SQL(QStringLiteral("INSERT INTO %1 (id, nome) VALUES (:Id, ':id is text -- not a comment')").arg(FTable))
        ->SQL(QStringLiteral("-- :nome is commented out"))
        ->AddParam(QStringLiteral("ID"), 5)
        ->ExecSQL();
    EXPECT_EQ(Count(QStringLiteral("id = 5 AND nome = ':id is text -- not a comment'")), 1);

    q->SQL(QStringLiteral("UPDATE %1 SET nome = :nome WHERE id = :id").arg(FTable))->AddParam(QStringLiteral("id"), 5);
    // A placeholder without a value is refused, and so is a parameter with no placeholder. Neither
    // run changes a row.
    EXPECT_EQ(MessageOf([&] { q->ExecSQL(); }), QStringLiteral("No value given for parameter 'nome'"));
    q->SQL(QStringLiteral("UPDATE %1 SET nome = 'x' WHERE id = :id").arg(FTable))
        ->AddParam(QStringLiteral("id"), 5)
        ->AddParam(QStringLiteral("extra"), 1);
    EXPECT_EQ(MessageOf([&] { q->ExecSQL(); }), QStringLiteral("Parameter 'extra' not found"));
    EXPECT_EQ(Count(QStringLiteral("nome = 'x'")), 0);
}

TEST_P(QueryTest, ValuesTravelIntactWithoutATimeZone)
{
    // PostgreSQL gets a session time zone other than UTC, so a timestamp shifted by a zone would
    // fail the comparisons below.
    if (GetParam() == TTestEngine::Postgres)
        Exec(FConnection, QStringLiteral("SET TIME ZONE 'America/Sao_Paulo'"));
    const TDateTime moment = EncodeDateTime(2024, 1, 31, 23, 30, 15, 0);
    // The text holds non-ASCII letters, both quote kinds, a backslash and a comment marker, all of
    // which must arrive as written.
    const QString text = QStringLiteral("Ação; it's \"quoted\" \\ -- fim");
    NewQ()->SQL(QStringLiteral("INSERT INTO %1 (id, nome, valor, emissao, dia, ativo)").arg(FTable))
        ->SQL(QStringLiteral("VALUES (:id, :nome, :valor, :emissao, :dia, :ativo)"))
        ->AddParam(QStringLiteral("id"), -3)
        ->AddParam(QStringLiteral("nome"), text)
        ->AddParam(QStringLiteral("valor"), Currency::FromScaled(-12345))
        ->AddParam(QStringLiteral("emissao"), moment)
        ->AddParam(QStringLiteral("dia"), TDate(EncodeDate(2024, 2, 29)))
        ->AddParam(QStringLiteral("ativo"), true)
        ->ExecSQL();
    // 0 - :neg with neg 3 selects id -3, so the negative value was stored as sent.
    auto ds = NewQ()->SQL(QStringLiteral("SELECT * FROM %1 WHERE id = 0 - :neg").arg(FTable))->AddParam(QStringLiteral("neg"), 3)->OpenDataSet();
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("nome")).AsString(), text);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("valor")).AsCurrency(), Currency::FromScaled(-12345));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("emissao")).AsDateTime().Value, moment.Value);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("dia")).AsDateTime().Value, EncodeDate(2024, 2, 29).Value);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("ativo")).AsBoolean());

    // The same moment finds the row again in a comparison.
    auto found = NewQ()->SQL(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE emissao = :m").arg(FTable))->AddParam(QStringLiteral("m"), moment)->OpenDataSet();
    EXPECT_EQ(found->Fields(0).AsInteger(), 1);
}

TEST_P(QueryTest, ABlobGoesInFromAStream)
{
    DropTableIfExists(FConnection, GetParam(), FTable + QStringLiteral("_b"));
    Exec(FConnection, QStringLiteral("CREATE TABLE %1_b (data %2)").arg(FTable, ColumnType(GetParam(), TColumnKind::Binary)));
    // The bytes include a NUL, a quote, a backslash and 0xff, and all must come back unchanged.
    QByteArray bytes("\x00\x01'\\zip\xff", 8);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    NewQ()->SQL(QStringLiteral("INSERT INTO %1_b (data) VALUES (:data)").arg(FTable))->AddParam(QStringLiteral("data"), &buffer)->ExecSQL();
    auto ds = NewQ()->SQL(QStringLiteral("SELECT data FROM %1_b").arg(FTable))->OpenDataSet();
    EXPECT_EQ(ds->Fields(0).AsBytes(), bytes);
    Exec(FConnection, QStringLiteral("DROP TABLE %1_b").arg(FTable));
}

TEST_P(QueryTest, BatchRowsRunAsOneArrayExecution)
{
    auto q = NewQ();
    q->SQL(QStringLiteral("INSERT INTO %1 (id, nome, dia) VALUES (:id, :nome, :dia)").arg(FTable));
    q->AddBatchParam(0, QStringLiteral("id"), 1)
        ->AddBatchParam(0, QStringLiteral("nome"), QStringLiteral("um"))
        ->AddBatchParam(0, QStringLiteral("dia"), TDate(EncodeDate(2024, 1, 1)))
        ->AddBatchParam(1, QStringLiteral("id"), 2)
        ->AddBatchParam(1, QStringLiteral("nome"), QString(), true)
        ->AddBatchParam(1, QStringLiteral("dia"), TDate(0), true)
        ->AddBatchParam(1, QStringLiteral("id"), 3); // the later value of a name wins
    // Rows 0 and 1 exist, so row 3 would skip one and is refused.
    EXPECT_EQ(MessageOf([&] { q->AddBatchParam(3, QStringLiteral("id"), 4); }), QStringLiteral("Argument out of range"));
    // A named parameter beside batch rows does not stop the run, though the statement has no
    // :untouched placeholder, and it is kept afterwards.
    q->AddParam(QStringLiteral("untouched"), 1);
    q->ExecSQL();
    // Row 1 gives id 2 and then id 3, so two rows arrive: id 1 with um, and id 3 with null nome
    // and dia.
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Count(QStringLiteral("id = 1 AND nome = 'um'")), 1);
    EXPECT_TRUE(IsNullIn(QStringLiteral("nome"), 3));
    EXPECT_TRUE(IsNullIn(QStringLiteral("dia"), 3));
    // The rows are gone, the named parameters stay.
    EXPECT_FALSE(static_cast<TOPXConnModelFiredacQuery &>(*q).HasBatchParams());
    EXPECT_EQ(q->BatchParams()->Count(), 0);
    EXPECT_EQ(q->Params()->Params()->Count(), 1);
    EXPECT_EQ(TextOf(q), QString());
}

TEST_P(QueryTest, AnEmptyBatchSendsNothing)
{
    auto q = NewQ();
    q->SQL(QStringLiteral("INSERT INTO no_such_table_anywhere VALUES (:x)"));
    // BatchParams creates an empty batch. Running it sends nothing, so the missing table raises no
    // error, and the batch is discarded.
    q->BatchParams();
    EXPECT_NO_THROW(q->ExecSQL());
    EXPECT_EQ(TextOf(q), QString());
    EXPECT_FALSE(static_cast<TOPXConnModelFiredacQuery &>(*q).HasBatchParams());
}

TEST_P(QueryTest, AFailingBatchRowUndoesTheWholeBatch)
{
    Exec(FConnection, QStringLiteral("CREATE UNIQUE INDEX %1_u ON %1 (id)").arg(FTable));
    auto q = NewQ();
    q->SQL(QStringLiteral("INSERT INTO %1 (id) VALUES (:id)").arg(FTable));
    for (int row = 0; row < 5; ++row)
        q->AddBatchParam(row, QStringLiteral("id"), row == 3 ? 1 : row);
    EXPECT_THROW(q->ExecSQL(), EDatabaseError);
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(FConnection->InTransaction());
}

TEST_P(QueryTest, ExecSqlAndCommitCommitsOrRollsBack)
{
    Exec(FConnection, QStringLiteral("CREATE UNIQUE INDEX %1_u ON %1 (id)").arg(FTable));
    // The single insert is committed and leaves no transaction open.
    NewQ()->SQL(QStringLiteral("INSERT INTO %1 (id) VALUES (:id)").arg(FTable))->AddParam(QStringLiteral("id"), 1)->ExecSQLAndCommit();
    EXPECT_EQ(Count(), 1);
    EXPECT_FALSE(FConnection->InTransaction());

    // The first row goes in, the second collides: the transaction takes both back.
    auto q = NewQ();
    q->SQL(QStringLiteral("INSERT INTO %1 (id, nome) VALUES (:id, :nome)").arg(FTable));
    q->AddBatchParam(0, QStringLiteral("id"), 2)->AddBatchParam(0, QStringLiteral("nome"), QStringLiteral("ok"));
    q->AddBatchParam(1, QStringLiteral("id"), 1)->AddBatchParam(1, QStringLiteral("nome"), QStringLiteral("again"));
    // The failure reaches the caller after the rollback, and the statement is cleared.
    EXPECT_THROW(q->ExecSQLAndCommit(), EDatabaseError);
    EXPECT_FALSE(FConnection->InTransaction());
    EXPECT_EQ(TextOf(q), QString());
    EXPECT_EQ(Count(), 1);
}

TEST_P(QueryTest, WhenTheRollbackFailsTooTheFirstFailureIsReported)
{
    auto q = NewQ();
    q->SQL(QStringLiteral("INSERT INTO no_such_table_anywhere (id) VALUES (:id)"))->AddParam(QStringLiteral("id"), 1);
    QString first;
    FConnection->Events()->OnHandleException([&](const Exception &E) {
        first = E.Message();
        // The link drops under the failed statement: the rollback that follows fails as well.
        FConnection->Connection()->Database().close();
        return false;
    });
    const QString message = MessageOf([&] { q->ExecSQLAndCommit(); });
    EXPECT_FALSE(first.isEmpty());
    // The caller gets the message of the statement's failure, not the rollback's, and no
    // transaction is reported open.
    EXPECT_EQ(message, first);
    EXPECT_FALSE(FConnection->InTransaction());
    EXPECT_EQ(TextOf(q), QString());
}

TEST_P(QueryTest, WithAutoCommitOffAStatementOpensATransactionTheCallerEnds)
{
    // AutoCommit is changed between Disconnect and Connect, so the new link uses the new setting.
    FConnection->Disconnect();
    FConnection->Params()->AutoCommit(false);
    FConnection->Connect();
    // A database in memory is a new one after a reconnect; a server keeps the table.
    if (GetParam() == TTestEngine::SQLite)
        Exec(FConnection, QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(FTable));
    NewQ()->SQL(QStringLiteral("INSERT INTO %1 (id) VALUES (1)").arg(FTable))->ExecSQL();
    // Without auto commit the insert leaves a transaction open. Rolling it back removes row 1, and
    // committing keeps row 2.
    EXPECT_TRUE(FConnection->InTransaction());
    FConnection->Rollback();
    EXPECT_EQ(Count(), 0);
    NewQ()->SQL(QStringLiteral("INSERT INTO %1 (id) VALUES (2)").arg(FTable))->ExecSQL();
    FConnection->Commit();
    EXPECT_EQ(Count(), 1);
}

TEST_P(QueryTest, TheQueryDoesNotKeepItsConnectionAlive)
{
    auto q = NewQ();
    // The query does not keep its connection alive: once the test's pointer is reset, running
    // fails with a message instead of using a dead link.
    FConnection.reset();
    q->SQL(ScalarSelect(GetParam(), QStringLiteral("1")));
    EXPECT_EQ(MessageOf([&] { q->OpenDataSet(); }), QStringLiteral("The query's connection no longer exists"));
}

// Creates one instance of each QueryTest per engine from AllTestEngines, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, QueryTest, ::testing::ValuesIn(AllTestEngines()), EngineName);

TEST(QueryPostgresTest, CastsWithDoubleColonsAreNotPlaceholders)
{
    auto connection = ConnectTo(TTestEngine::Postgres);
    // :v is a placeholder followed by a ::int cast. The literal's :: cast is left alone and the
    // dollar-quoted :x is text, so '41' becomes 42 and s keeps :x.
    auto ds = NewQuery(connection)
                  ->SQL(QStringLiteral("SELECT :v::int + 1 AS n, '2024-01-31'::date AS d, $$ :x $$ AS s"))
                  ->AddParam(QStringLiteral("v"), QStringLiteral("41"))
                  ->OpenDataSet();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("n")).AsInteger(), 42);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("s")).AsString(), QStringLiteral(" :x "));
}

// Qt's Firebird driver drops a failed commit of a statement it committed by itself. Firebird
// builds an index when its transaction commits, so a unique index over duplicate values fails only
// then: the statement must fail, not count as done while nothing of it was kept.
TEST(QueryFirebirdTest, AStatementWhoseCommitFailsIsAFailure)
{
    auto connection = ConnectTo(TTestEngine::Firebird);
    const QString table = UniqueName(QStringLiteral("cf"), TTestEngine::Firebird);
    DropTableIfExists(connection, TTestEngine::Firebird, table);
    Exec(connection, QStringLiteral("CREATE TABLE %1 (v INTEGER)").arg(table));
    Exec(connection, QStringLiteral("INSERT INTO %1 (v) VALUES (1)").arg(table));
    Exec(connection, QStringLiteral("INSERT INTO %1 (v) VALUES (1)").arg(table));

    const QString message =
        MessageOf([&] { NewQuery(connection)->SQL(QStringLiteral("CREATE UNIQUE INDEX %1_u ON %1 (v)").arg(table))->ExecSQL(); });
    EXPECT_TRUE(message.contains(QStringLiteral("duplicate value"))) << message.toStdString();
    EXPECT_FALSE(connection->InTransaction());
    // Firebird keeps unquoted names in upper case, so the index is looked up by the upper-cased
    // name. None exists after the failure.
    EXPECT_EQ(Scalar(connection, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = '%1_U'").arg(table.toUpper())).toInt(), 0);

    // Once the duplicate is gone the same statement works, and the connection goes on.
    NewQuery(connection)->SQL(QStringLiteral("DELETE FROM %1 ROWS 1").arg(table))->ExecSQL();
    NewQuery(connection)->SQL(QStringLiteral("CREATE UNIQUE INDEX %1_u ON %1 (v)").arg(table))->ExecSQL();
    EXPECT_EQ(Scalar(connection, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = '%1_U'").arg(table.toUpper())).toInt(), 1);
    DropTableIfExists(connection, TTestEngine::Firebird, table);
}

// A query that keeps its preparation runs one statement many times with new values: prepared once
// per text and link where the engine's statements are prepared, never where they go as text with
// their values written in (PostgreSQL; MariaDB for statements that return rows). Firebird's
// preparations end with their transaction: each run there prepares its own.
TEST_P(QueryTest, AKeptPreparationServesEveryRunOfTheSameTextOnTheSameLink)
{
    InsertUmDois();
    const bool firebird = GetParam() == TTestEngine::Firebird;
    const bool prepares = GetParam() == TTestEngine::SQLite || GetParam() == TTestEngine::SqlServer;
    auto q = NewQ()->KeepPrepared(true);
    auto nome = [&](int id) {
        return q->SQL(QStringLiteral("SELECT nome FROM %1").arg(FTable))
            ->SQL(QStringLiteral("WHERE id = :id"))
            ->AddParam(QStringLiteral("id"), id)
            ->OpenDataSet();
    };
    for (int vez = 0; vez < 3; ++vez) {
        EXPECT_EQ(nome(1)->Fields(0).AsString(), QStringLiteral("um"));
        EXPECT_EQ(nome(2)->Fields(0).AsString(), QStringLiteral("dois"));
        EXPECT_TRUE(nome(3)->IsEmpty());
        // Other statements, and a transaction of the caller's, in between.
        Exec(FConnection, QStringLiteral("UPDATE %1 SET valor = %2 WHERE id = 1").arg(FTable).arg(vez));
        FConnection->StartTransaction();
        EXPECT_EQ(nome(1)->Fields(0).AsString(), QStringLiteral("um"));
        FConnection->Commit();
    }
    // Each round runs the text four times, three before the transaction and one inside it. Engines
    // that keep preparations prepare once in all, Firebird prepares 3 times 4 = 12, and
    // text-sending engines prepare 0.
    EXPECT_EQ(q->Preparations(), prepares ? 1 : firebird ? 12 : 0);

    // Another text is prepared anew, and so is the first one after it.
    q->SQL(QStringLiteral("SELECT id FROM %1 WHERE nome = :nome").arg(FTable))->AddParam(QStringLiteral("nome"), QStringLiteral("dois"));
    EXPECT_EQ(q->OpenDataSet()->Fields(0).AsInteger(), 2);
    EXPECT_EQ(nome(2)->Fields(0).AsString(), QStringLiteral("dois"));
    // The new text and then the first text again each prepare once: 1 + 2 = 3 for engines that
    // keep preparations, 12 + 2 = 14 for Firebird.
    EXPECT_EQ(q->Preparations(), prepares ? 3 : firebird ? 14 : 0);

    // A link made anew gets it prepared again (an in-memory SQLite database would be a new one).
    if (GetParam() != TTestEngine::SQLite) {
        // After reconnecting, nome(1) prepares again and nome(2) reuses that preparation, so
        // engines that keep preparations reach 4. On Firebird both runs prepare, giving 16.
        FConnection->Disconnect()->Connect();
        EXPECT_EQ(nome(1)->Fields(0).AsString(), QStringLiteral("um"));
        EXPECT_EQ(nome(2)->Fields(0).AsString(), QStringLiteral("dois"));
        EXPECT_EQ(q->Preparations(), prepares ? 4 : firebird ? 16 : 0);
    }
}
