/*
 * Tests the sequence generator that a query hands out for each driver: its class, the exact SQL it
 * sends, its refusal of names that are not plain identifiers, and real values from PostgreSQL,
 * Firebird and MariaDB servers. TRecordingQuery catches OpenDataSet, so the statement text can be
 * checked without a server. The server tests use ConnectTo and then check that the query's own SQL
 * text was left empty. MySqlGeneratorTest creates an AUTO_INCREMENT table for each test and drops
 * it in TearDown.
 */
#include <gtest/gtest.h>

#include "db/OPXConn.Model.Factory.h"
#include "db/OPXConn.Model.Firedac.Query.h"
#include "db/OPXConn.Model.Generator.Firebird.h"
#include "db/OPXConn.Model.Generator.MySQL.h"
#include "tests/db/DbTestSupport.h"

namespace
{
// A query that keeps the statements it was asked to open and answers each with one value.
class TRecordingQuery : public TOPXConnModelFiredacQuery
{
public:
    using TOPXConnModelFiredacQuery::TOPXConnModelFiredacQuery;

    // Records the statement and clears the query, so the next recorded entry does not repeat this
    // one. It answers each statement with one ftLargeint row holding 42, which the generator then
    // converts into its number.
    std::unique_ptr<TOPXDataSet> OpenDataSet() override
    {
        Statements << StatementText();
        Clear();
        return std::make_unique<TOPXDataSet>(QList<TOPXFieldDef>{{QStringLiteral("v"), TFieldType::ftLargeint}},
                                             QList<QVariantList>{{QVariant(qint64(42))}});
    }

    // Each entry keeps the trailing CRLF that StatementText appends, as the expected strings below
    // show.
    QStringList Statements;
};

// Only the driver is set and nothing connects, which is enough to choose a generator because
// TRecordingQuery never reaches a server.
std::shared_ptr<IOPXConnection> ConnectionFor(TOPXDriverConn driver)
{
    auto connection = NewConnection();
    connection->Params()->Driver(driver);
    return connection;
}
} // namespace

TEST(GeneratorTest, FirebirdStatements)
{
    auto connection = ConnectionFor(TOPXDriverConn::opxFirebird);
    auto query = std::make_shared<TRecordingQuery>(connection);
    auto generator = query->Generator();
    ASSERT_TRUE(std::dynamic_pointer_cast<TOPXConnModelGeneratorFirebird>(generator));
    // A second call returns the same generator object, so the query keeps the one it made.
    EXPECT_EQ(generator, query->Generator());
    // Both calls give 42 because the recording query answers every statement with 42. What is
    // checked is the statement text, where GEN_ID steps by 0 for the current value and by 1 for
    // the next one.
    EXPECT_EQ(generator->GetCurrentSequence(QStringLiteral("GEN_NOTA")), 42.0);
    EXPECT_EQ(generator->GetNextSequence(QStringLiteral("GEN_NOTA")), 42.0);
    EXPECT_EQ(query->Statements, (QStringList{QStringLiteral("SELECT GEN_ID(GEN_NOTA, 0) FROM RDB$DATABASE;\r\n"),
                                              QStringLiteral("SELECT GEN_ID(GEN_NOTA, 1) FROM RDB$DATABASE;\r\n")}));
}

TEST(GeneratorTest, MySqlStatements)
{
    auto connection = ConnectionFor(TOPXDriverConn::opxMySql);
    auto query = std::make_shared<TRecordingQuery>(connection);
    auto generator = query->Generator();
    ASSERT_TRUE(std::dynamic_pointer_cast<TOPXConnModelGeneratorMySQL>(generator));
    // The current value ignores its argument and reads the connection's last inserted id instead.
    generator->GetCurrentSequence(QStringLiteral("ignored"));
    generator->GetNextSequence(QStringLiteral("NFCE_NOTA"));
    EXPECT_EQ(query->Statements,
              (QStringList{QStringLiteral("SELECT LAST_INSERT_ID() as ID\r\n"),
                           QStringLiteral("SELECT AUTO_INCREMENT FROM INFORMATION_SCHEMA.TABLES\r\n"
                                          "WHERE TABLE_SCHEMA = DATABASE()\r\n"
                                          "AND   CASE WHEN @@lower_case_table_names = 0 THEN BINARY TABLE_NAME = BINARY :table_name\r\n"
                                          "      ELSE LOWER(TABLE_NAME) = LOWER(:table_name) END\r\n")}));
    // The name travels as a value, not inside the text.
    EXPECT_EQ(query->Params()->Params()->ParamByName(QStringLiteral("table_name")).Value().toString(), QStringLiteral("NFCE_NOTA"));
}

TEST(GeneratorTest, ANameThatIsNotAPlainIdentifierIsRefusedBeforeAnyStatement)
{
    // All three drivers that have a generator must refuse these names before any SQL is built;
    // Statements and StatementText are checked afterwards to show that nothing was sent or left in
    // the query.
    for (auto driver : {TOPXDriverConn::opxFirebird, TOPXDriverConn::opxPostgres, TOPXDriverConn::opxMySql}) {
        auto connection = ConnectionFor(driver);
        auto query = std::make_shared<TRecordingQuery>(connection);
        // The names are a quote-breaking statement, a space, an empty name, a leading digit and a
        // three-part dotted name; the PostgreSQL test below accepts the two-part "public." form.
        for (const QString &name : {QStringLiteral("seq'); DROP TABLE nota; --"), QStringLiteral("a b"), QString(),
                                    QStringLiteral("1seq"), QStringLiteral("a.b.c")}) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(MessageOf([&] { query->Generator()->GetNextSequence(name); }),
                      QStringLiteral("Invalid sequence name '%1': a plain identifier is expected").arg(name));
        }
        EXPECT_TRUE(query->Statements.isEmpty());
        EXPECT_EQ(query->StatementText(), QString());
    }
}

TEST(GeneratorTest, SqliteHasNoGeneratorYet)
{
    // On SQLite a generator exists, but its calls throw; the SQL set on the query beforehand must
    // survive both failed calls.
    auto connection = ConnectTo(TTestEngine::SQLite);
    auto query = NewQuery(connection);
    query->SQL(QStringLiteral("SELECT 1"));
    EXPECT_EQ(MessageOf([&] { query->Generator()->GetCurrentSequence(QStringLiteral("s")); }), QStringLiteral("Not implemented yet."));
    EXPECT_EQ(MessageOf([&] { query->Generator()->GetNextSequence(QStringLiteral("s")); }), QStringLiteral("Not implemented yet."));
    EXPECT_EQ(static_cast<TOPXConnModelFiredacQuery &>(*query).StatementText(), QStringLiteral("SELECT 1\r\n"));
}

TEST(GeneratorTest, EnginesWithoutGeneratorsGiveNone)
{
    // These drivers return a null generator on every call, not a generator that throws.
    for (auto driver : {TOPXDriverConn::opxMSSQL, TOPXDriverConn::opxOracle, TOPXDriverConn::opxMongoDB}) {
        auto connection = ConnectionFor(driver);
        auto query = NewQuery(connection);
        EXPECT_EQ(query->Generator(), nullptr);
        EXPECT_EQ(query->Generator(), nullptr);
    }
}

// The test expects the current value to fail until a next value has run on this connection, which
// is how PostgreSQL's currval behaves within a session.
TEST(GeneratorTest, PostgresSequencesForReal)
{
    auto connection = ConnectTo(TTestEngine::Postgres);
    const QString sequence = UniqueName(QStringLiteral("seq"));
    Exec(connection, QStringLiteral("DROP SEQUENCE IF EXISTS %1").arg(sequence));
    Exec(connection, QStringLiteral("CREATE SEQUENCE %1 START WITH 41").arg(sequence));
    auto query = NewQuery(connection);
    auto generator = query->Generator();
    ASSERT_TRUE(generator);

    // No current value before the first next value on this connection.
    EXPECT_THROW(generator->GetCurrentSequence(sequence), EDatabaseError);
    EXPECT_EQ(static_cast<TOPXConnModelFiredacQuery &>(*query).StatementText(), QString());
    // With START WITH 41, the first next value is 41 and the second is 42.
    EXPECT_EQ(generator->GetNextSequence(sequence), 41.0);
    EXPECT_EQ(generator->GetNextSequence(sequence), 42.0);
    EXPECT_EQ(generator->GetCurrentSequence(sequence), 42.0);
    // A schema-qualified name counts as a plain identifier and reads the same sequence.
    EXPECT_EQ(generator->GetCurrentSequence(QStringLiteral("public.") + sequence), 42.0);
    Exec(connection, QStringLiteral("DROP SEQUENCE %1").arg(sequence));
}

TEST(GeneratorTest, FirebirdGeneratorsForReal)
{
    auto connection = ConnectTo(TTestEngine::Firebird);
    const QString name = UniqueName(QStringLiteral("gen"), TTestEngine::Firebird);
    // RECREATE replaces any generator left under this name. After SET GENERATOR to 41, the first
    // step gives 42, unlike the PostgreSQL case, where 41 comes first.
    Exec(connection, QStringLiteral("RECREATE SEQUENCE %1").arg(name));
    Exec(connection, QStringLiteral("SET GENERATOR %1 TO 41").arg(name));
    auto query = NewQuery(connection);
    auto generator = query->Generator();
    ASSERT_TRUE(generator);

    EXPECT_EQ(generator->GetNextSequence(name), 42.0);
    // Read outside the layer: the step happened on the server, once.
    EXPECT_EQ(Scalar(connection, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(name)).toLongLong(), 42);
    // Reading twice gives 42 both times, which shows that reading the current value does not step
    // it.
    EXPECT_EQ(generator->GetCurrentSequence(name), 42.0);
    EXPECT_EQ(generator->GetCurrentSequence(name), 42.0);
    EXPECT_EQ(static_cast<TOPXConnModelFiredacQuery &>(*query).StatementText(), QString());
    Exec(connection, QStringLiteral("DROP SEQUENCE %1").arg(name));
}

TEST(GeneratorTest, AFirebirdGeneratorThatDoesNotExistIsAnError)
{
    auto connection = ConnectTo(TTestEngine::Firebird);
    auto query = NewQuery(connection);
    auto generator = query->Generator();
    ASSERT_TRUE(generator);
    const QString name = UniqueName(QStringLiteral("nogen"), TTestEngine::Firebird);
    // A missing generator raises EDatabaseError for both calls instead of giving a value.
    EXPECT_THROW(generator->GetNextSequence(name), EDatabaseError);
    EXPECT_THROW(generator->GetCurrentSequence(name), EDatabaseError);
    EXPECT_EQ(static_cast<TOPXConnModelFiredacQuery &>(*query).StatementText(), QString());
}

namespace
{
// A MariaDB table whose AUTO_INCREMENT column starts at 41.
class MySqlGeneratorTest : public ::testing::Test
{
protected:
    // AUTO_INCREMENT = 41 fixes the first id this table hands out; the expected 41 and 42 in the
    // tests follow from it.
    void SetUp() override
    {
        FConnection = ConnectTo(TTestEngine::MariaDB);
        FTable = UniqueName(QStringLiteral("ai"), TTestEngine::MariaDB);
        DropTableIfExists(FConnection, TTestEngine::MariaDB, FTable);
        Exec(FConnection,
             QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY, nome VARCHAR(10)) AUTO_INCREMENT = 41")
                 .arg(FTable));
    }
    // The drop is skipped when FConnection stayed null because ConnectTo threw in SetUp, or when
    // the link is down.
    void TearDown() override
    {
        if (FConnection && FConnection->Connected())
            DropTableIfExists(FConnection, TTestEngine::MariaDB, FTable);
    }

    std::shared_ptr<IOPXConnection> FConnection;
    QString FTable;
};
} // namespace

TEST_F(MySqlGeneratorTest, TheCurrentValueIsTheConnectionsLastInsertedId)
{
    // The two inserts on FConnection take ids 41 and 42, so the last inserted id is 42.
    NewQuery(FConnection)->SQL(QStringLiteral("INSERT INTO %1 (nome) VALUES ('um')").arg(FTable))->ExecSQL();
    NewQuery(FConnection)->SQL(QStringLiteral("INSERT INTO %1 (nome) VALUES ('dois')").arg(FTable))->ExecSQL();
    auto query = NewQuery(FConnection);
    auto generator = query->Generator();
    ASSERT_TRUE(generator);
    EXPECT_EQ(generator->GetCurrentSequence(FTable), 42.0);

    // Another connection's inserts do not move it.
    auto other = ConnectTo(TTestEngine::MariaDB);
    Exec(other, QStringLiteral("INSERT INTO %1 (nome) VALUES ('tres')").arg(FTable));
    EXPECT_EQ(generator->GetCurrentSequence(FTable), 42.0);
    EXPECT_EQ(static_cast<TOPXConnModelFiredacQuery &>(*query).StatementText(), QString());
}

TEST_F(MySqlGeneratorTest, TheNextValueIsTheTablesNextAutoIncrement)
{
    auto query = NewQuery(FConnection);
    auto generator = query->Generator();
    ASSERT_TRUE(generator);
    // The next value reads the table's AUTO_INCREMENT, and reading it reserves nothing, so a
    // repeated read gives the same number.
    EXPECT_EQ(generator->GetNextSequence(FTable), 41.0);
    // Reading it takes nothing: the next row still gets it.
    EXPECT_EQ(generator->GetNextSequence(FTable), 41.0);
    Exec(FConnection, QStringLiteral("INSERT INTO %1 (nome) VALUES ('um')").arg(FTable));
    EXPECT_EQ(Scalar(FConnection, QStringLiteral("SELECT MAX(id) FROM %1").arg(FTable)).toInt(), 41);
    // After the insert takes 41, the table's next value is 42.
    EXPECT_EQ(generator->GetNextSequence(FTable), 42.0);
}

TEST_F(MySqlGeneratorTest, TableNamesMatchAsTheServerMatchesThemAndNoTableIsAnErrorNotZero)
{
    // The case check only holds where lower_case_table_names is 0, so the test stops on any other
    // server.
    ASSERT_EQ(Scalar(FConnection, QStringLiteral("SELECT @@lower_case_table_names")).toInt(), 0);
    const QString plain = FTable + QStringLiteral("_p");
    DropTableIfExists(FConnection, TTestEngine::MariaDB, plain);
    Exec(FConnection, QStringLiteral("CREATE TABLE %1 (x INTEGER)").arg(plain));
    auto query = NewQuery(FConnection);
    auto generator = query->Generator();

    EXPECT_EQ(generator->GetNextSequence(FTable), 41.0);
    // Table names are case-sensitive on this server, as in its own statements.
    EXPECT_EQ(MessageOf([&] { generator->GetNextSequence(FTable.toUpper()); }),
              QStringLiteral("Table %1 not found in the current database").arg(FTable.toUpper()));
    EXPECT_EQ(MessageOf([&] { generator->GetNextSequence(QStringLiteral("no_such_table")); }),
              QStringLiteral("Table no_such_table not found in the current database"));
    // A table without an AUTO_INCREMENT column gets its own message instead of a null or zero
    // value.
    EXPECT_EQ(MessageOf([&] { generator->GetNextSequence(plain); }),
              QStringLiteral("Table %1 has no AUTO_INCREMENT column").arg(plain));
    EXPECT_EQ(static_cast<TOPXConnModelFiredacQuery &>(*query).StatementText(), QString());
    DropTableIfExists(FConnection, TTestEngine::MariaDB, plain);
}
