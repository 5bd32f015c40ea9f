// The comments MySQL and MariaDB read themselves: the text of an executable comment ("/*! ... */")
// runs as part of the statement, and an optimizer hint ("/*+ ... */") steers it. Both reach the
// server exactly as written, on the MariaDB test server, through prepared commands, array
// executions and statements that return rows.
#include <gtest/gtest.h>

#include "db/OPXConn.Model.Factory.h"
#include "tests/db/DbTestSupport.h"

namespace
{
class MySqlCommentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FConnection = ConnectTo(TTestEngine::MariaDB);
        FTable = UniqueName(QStringLiteral("cm"), TTestEngine::MariaDB);
        DropTableIfExists(FConnection, TTestEngine::MariaDB, FTable);
        Exec(FConnection, QStringLiteral("CREATE TABLE %1 (id INTEGER, v INTEGER, nome VARCHAR(20), s TEXT)").arg(FTable));
        Exec(FConnection, QStringLiteral("INSERT INTO %1 (id, v, nome) VALUES (1, 0, 'a')").arg(FTable));
    }
    void TearDown() override
    {
        if (FConnection && FConnection->Connected())
            DropTableIfExists(FConnection, TTestEngine::MariaDB, FTable);
    }

    QVariant Column(const QString &column, int id)
    {
        return Scalar(FConnection, QStringLiteral("SELECT %1 FROM %2 WHERE id = %3").arg(column, FTable).arg(id));
    }

    std::shared_ptr<IOPXConnection> FConnection;
    QString FTable;
};
} // namespace

TEST_F(MySqlCommentsTest, AnExecutableCommentRunsAsWritten)
{
    // Its quotes, colon and question mark are SQL the server runs.
    NewQuery(FConnection)
        ->SQL(QStringLiteral("update %1 set v = :v /*!, nome = 'x:y?' */ where id = :id").arg(FTable))
        ->AddParam(QStringLiteral("v"), 7)
        ->AddParam(QStringLiteral("id"), 1)
        ->ExecSQL();
    EXPECT_EQ(Column(QStringLiteral("v"), 1).toInt(), 7);
    EXPECT_EQ(Column(QStringLiteral("nome"), 1).toString(), QStringLiteral("x:y?"));

    // A placeholder inside one, in the versioned forms of MySQL and MariaDB.
    NewQuery(FConnection)
        ->SQL(QStringLiteral("update %1 set v = :v /*!50100 , nome = :nome */ /*M!100100 , s = :s */ where id = :id").arg(FTable))
        ->AddParam(QStringLiteral("v"), 8)
        ->AddParam(QStringLiteral("nome"), QStringLiteral("it's :b"))
        ->AddParam(QStringLiteral("s"), QStringLiteral("c?"))
        ->AddParam(QStringLiteral("id"), 1)
        ->ExecSQL();
    EXPECT_EQ(Column(QStringLiteral("v"), 1).toInt(), 8);
    EXPECT_EQ(Column(QStringLiteral("nome"), 1).toString(), QStringLiteral("it's :b"));
    EXPECT_EQ(Column(QStringLiteral("s"), 1).toString(), QStringLiteral("c?"));

    // An array execution.
    auto batch = NewQuery(FConnection);
    batch->SQL(QStringLiteral("insert into %1 (id /*!, nome */) values (:id /*!, concat('n:', :n) */)").arg(FTable));
    batch->AddBatchParam(0, QStringLiteral("id"), 2)->AddBatchParam(0, QStringLiteral("n"), QStringLiteral("b"));
    batch->AddBatchParam(1, QStringLiteral("id"), 3)->AddBatchParam(1, QStringLiteral("n"), QStringLiteral("c"));
    batch->ExecSQL();
    EXPECT_EQ(Column(QStringLiteral("nome"), 2).toString(), QStringLiteral("n:b"));
    EXPECT_EQ(Column(QStringLiteral("nome"), 3).toString(), QStringLiteral("n:c"));

    // A statement that returns rows.
    auto q = NewQuery(FConnection);
    q->SQL(QStringLiteral("select :a as a /*!50100 , :b as b, '?:x' as c */"))->AddParam(QStringLiteral("a"), 1)->AddParam(QStringLiteral("b"), 2);
    auto ds = q->OpenDataSet();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("b")).AsInteger(), 2);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("c")).AsString(), QStringLiteral("?:x"));
}

TEST_F(MySqlCommentsTest, AnOptimizerHintReachesTheServerUnchanged)
{
    // The server's own copy of the statement it runs shows the hint.
    const QString hint = QStringLiteral("/*+ SET_VAR(optimizer_switch = 'mrr=on') NO_ICP(p) */");
    const QString ownText = QStringLiteral("info from information_schema.processlist p where p.id = connection_id()");
    NewQuery(FConnection)
        ->SQL(QStringLiteral("insert into %1 (id, s) select %2 :id, %3").arg(FTable, hint, ownText))
        ->AddParam(QStringLiteral("id"), 2)
        ->ExecSQL();
    EXPECT_TRUE(Column(QStringLiteral("s"), 2).toString().contains(hint)) << Column(QStringLiteral("s"), 2).toString().toStdString();

    auto ds = NewQuery(FConnection)->SQL(QStringLiteral("select %1 %2").arg(hint, ownText))->OpenDataSet();
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("info")).AsString().contains(hint));
}

TEST_F(MySqlCommentsTest, AHintQtWouldMisreadIsRefusedAndNothingIsSent)
{
    // Qt's scan would take ":b" for a parameter of its own.
    auto q = NewQuery(FConnection);
    q->SQL(QStringLiteral("update %1 /*+ QB_NAME(a:b) */ set v = :v where id = 1").arg(FTable))->AddParam(QStringLiteral("v"), 9);
    EXPECT_EQ(MessageOf([&] { q->ExecSQL(); }),
              QStringLiteral("The statement cannot be sent as written: the driver would misread the comment \"/*+ QB_NAME(a:b) */\", "
                             "which must reach the server unchanged. Leave colons, \"?\" and unpaired quotes out of it"));
    EXPECT_EQ(Column(QStringLiteral("v"), 1).toInt(), 0);

    // A question mark outside quotes inside an executable comment is a parameter we know nothing of.
    q->SQL(QStringLiteral("update %1 set v = :v /*!, nome = ? */ where id = 1").arg(FTable))->AddParam(QStringLiteral("v"), 9);
    EXPECT_TRUE(MessageOf([&] { q->ExecSQL(); }).startsWith(QStringLiteral("The statement cannot be sent as written")));
    EXPECT_EQ(Column(QStringLiteral("v"), 1).toInt(), 0);
}

TEST_F(MySqlCommentsTest, TwoDashesWithoutABlankAreTwoMinuses)
{
    // MySQL reads "5--1" as 5 - (-1); the quotes after it are a string, not comment text.
    NewQuery(FConnection)
        ->SQL(QStringLiteral("update %1 set v = 5--1 where nome = 'a' and id = :id").arg(FTable))
        ->AddParam(QStringLiteral("id"), 1)
        ->ExecSQL();
    EXPECT_EQ(Column(QStringLiteral("v"), 1).toInt(), 6);
}
