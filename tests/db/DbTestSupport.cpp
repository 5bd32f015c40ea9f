#include "tests/db/DbTestSupport.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "db/OPXConn.SqlConnection.h"
#include "tests/support/PgTestServer.h"

namespace
{
// Qt keeps a registry of named connections; one still registered when the binary exits can crash
// it after the last test. Whatever a test left behind goes here.
class TDbTestEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        for (const QString &name : QSqlDatabase::connectionNames())
            QSqlDatabase::removeDatabase(name);
    }
};

[[maybe_unused]] ::testing::Environment *const DbEnvironment = ::testing::AddGlobalTestEnvironment(new TDbTestEnvironment);
} // namespace

std::string EngineName(const testing::TestParamInfo<TTestEngine> &info)
{
    return info.param == TTestEngine::SQLite ? "SQLite" : "Postgres";
}

std::shared_ptr<IOPXConnection> NewPostgresConnection()
{
    auto connection = NewConnection();
    connection->Params()
        ->Driver(TOPXDriverConn::opxPostgres)
        ->Server(PgTestServer::Host())
        ->Port(PgTestServer::Port())
        ->Database(PgTestServer::Database())
        ->UserName(PgTestServer::User())
        ->Password(QStringLiteral("any"));
    return connection;
}

std::shared_ptr<IOPXConnection> ConnectTo(TTestEngine engine)
{
    if (engine == TTestEngine::Postgres) {
        auto connection = NewPostgresConnection();
        try {
            connection->Connect();
        } catch (const Exception &e) {
            ADD_FAILURE() << "The PostgreSQL test server is not reachable (ctest starts it; by hand: "
                             "scripts/pg-test-server start): "
                          << e.Message().toStdString();
            throw;
        }
        return connection;
    }
    auto connection = NewConnection();
    connection->Params()->Driver(TOPXDriverConn::opxSQLite)->Database(QStringLiteral(":memory:"));
    connection->Connect();
    return connection;
}

QString UniqueName(const QString &prefix)
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString test = info ? QString::fromStdString(std::string(info->test_suite_name()) + "_" + info->name()) : QString();
    QString name = prefix + QLatin1Char('_') + test + QLatin1Char('_') + QString::number(QCoreApplication::applicationPid());
    for (QChar &c : name) {
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    }
    // PostgreSQL keeps 63 characters of a name.
    return name.toLower().right(60).prepend(QLatin1Char('t'));
}

void Exec(const std::shared_ptr<IOPXConnection> &connection, const QString &sql)
{
    QSqlQuery query(connection->Connection()->Database());
    if (!query.exec(sql))
        throw EDatabaseError(query.lastError().text());
}

QVariant Scalar(const std::shared_ptr<IOPXConnection> &connection, const QString &sql)
{
    QSqlQuery query(connection->Connection()->Database());
    if (!query.exec(sql))
        throw EDatabaseError(query.lastError().text());
    if (!query.next() || query.isNull(0))
        return {};
    return query.value(0);
}
