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

    std::unique_ptr<TOPXDataSet> OpenDataSet() override
    {
        Statements << StatementText();
        Clear();
        return std::make_unique<TOPXDataSet>(QList<TOPXFieldDef>{{QStringLiteral("v"), TFieldType::ftLargeint}},
                                             QList<QVariantList>{{QVariant(qint64(42))}});
    }

    QStringList Statements;
};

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
    EXPECT_EQ(generator, query->Generator());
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
    for (auto driver : {TOPXDriverConn::opxFirebird, TOPXDriverConn::opxPostgres, TOPXDriverConn::opxMySql}) {
        auto connection = ConnectionFor(driver);
        auto query = std::make_shared<TRecordingQuery>(connection);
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
    auto connection = ConnectTo(TTestEngine::SQLite);
    auto query = NewQuery(connection);
    query->SQL(QStringLiteral("SELECT 1"));
    EXPECT_EQ(MessageOf([&] { query->Generator()->GetCurrentSequence(QStringLiteral("s")); }), QStringLiteral("Not implemented yet."));
    EXPECT_EQ(MessageOf([&] { query->Generator()->GetNextSequence(QStringLiteral("s")); }), QStringLiteral("Not implemented yet."));
    EXPECT_EQ(static_cast<TOPXConnModelFiredacQuery &>(*query).StatementText(), QStringLiteral("SELECT 1\r\n"));
}

TEST(GeneratorTest, EnginesWithoutGeneratorsGiveNone)
{
    for (auto driver : {TOPXDriverConn::opxMSSQL, TOPXDriverConn::opxOracle, TOPXDriverConn::opxMongoDB}) {
        auto connection = ConnectionFor(driver);
        auto query = NewQuery(connection);
        EXPECT_EQ(query->Generator(), nullptr);
        EXPECT_EQ(query->Generator(), nullptr);
    }
}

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
    EXPECT_EQ(generator->GetNextSequence(sequence), 41.0);
    EXPECT_EQ(generator->GetNextSequence(sequence), 42.0);
    EXPECT_EQ(generator->GetCurrentSequence(sequence), 42.0);
    EXPECT_EQ(generator->GetCurrentSequence(QStringLiteral("public.") + sequence), 42.0);
    Exec(connection, QStringLiteral("DROP SEQUENCE %1").arg(sequence));
}

TEST(GeneratorTest, MySqlNextValueIsThatOfTheTableTheServerWouldNameAndNeverZero)
{
    auto connection = ConnectTo(TTestEngine::MariaDB);
    // MySQL keeps 64 characters of a name.
    const QString table = QStringLiteral("t") + UniqueName(QStringLiteral("ai")).right(40);
    Exec(connection, QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    Exec(connection, QStringLiteral("CREATE TABLE %1 (id INTEGER AUTO_INCREMENT PRIMARY KEY, x INTEGER) AUTO_INCREMENT = 41").arg(table));
    Exec(connection, QStringLiteral("DROP TABLE IF EXISTS %1_plain").arg(table));
    Exec(connection, QStringLiteral("CREATE TABLE %1_plain (x INTEGER)").arg(table));
    ASSERT_EQ(Scalar(connection, QStringLiteral("SELECT @@lower_case_table_names")).toInt(), 0);
    auto query = NewQuery(connection);
    auto generator = query->Generator();

    EXPECT_EQ(generator->GetNextSequence(table), 41.0);
    // Table names are case-sensitive on this server, as in its own statements.
    EXPECT_EQ(MessageOf([&] { generator->GetNextSequence(table.toUpper()); }),
              QStringLiteral("Table %1 not found in the current database").arg(table.toUpper()));
    EXPECT_EQ(MessageOf([&] { generator->GetNextSequence(QStringLiteral("no_such_table")); }),
              QStringLiteral("Table no_such_table not found in the current database"));
    EXPECT_EQ(MessageOf([&] { generator->GetNextSequence(table + QStringLiteral("_plain")); }),
              QStringLiteral("Table %1_plain has no AUTO_INCREMENT column").arg(table));
    Exec(connection, QStringLiteral("DROP TABLE %1").arg(table));
    Exec(connection, QStringLiteral("DROP TABLE %1_plain").arg(table));
}
