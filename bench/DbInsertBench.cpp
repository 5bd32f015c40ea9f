// Inserting 10 000 rows of four columns: one array execution against 10 000 single ExecSQL calls,
// on SQLite (a database file under /tmp) and on the PostgreSQL test server
// (scripts/pg-test-server start; the PostgreSQL cases are skipped when it is not reachable).
#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <benchmark/benchmark.h>

#include "db/OPXConn.Model.Factory.h"
#include "db/OPXConn.SqlConnection.h"
#include "tests/support/PgTestServer.h"

namespace
{
// Rows inserted by one call of either insert function, and the unit of the items-per-second
// figure.
constexpr int Rows = 10000;

// Opens a connection to the PostgreSQL test server or to a SQLite file in the temporary folder; a
// failure to connect escapes as an exception, which BM_Insert turns into a skipped case.
std::shared_ptr<IOPXConnection> Connect(bool postgres)
{
    auto connection = NewConnection();
    if (postgres) {
        connection->Params()
            ->Driver(TOPXDriverConn::opxPostgres)
            ->Server(PgTestServer::Host())
            ->Port(PgTestServer::Port())
            ->Database(PgTestServer::Database())
            ->UserName(PgTestServer::User());
    } else {
        // The same file is reused by every SQLite case and deleted by main after all benchmarks
        // have run.
        connection->Params()->Driver(TOPXDriverConn::opxSQLite)->Database(QDir::temp().filePath(QStringLiteral("carvontel-bench.db")));
    }
    connection->Connect();
    return connection;
}

void Reset(const std::shared_ptr<IOPXConnection> &connection)
{
    // Drops and recreates the table, so every timed iteration inserts into an empty table with the
    // same four columns.
    NewQuery(connection)->SQL(QStringLiteral("DROP TABLE IF EXISTS bench_nota"))->ExecSQL();
    NewQuery(connection)
        ->SQL(QStringLiteral("CREATE TABLE bench_nota (id INTEGER, chave VARCHAR(44), valor NUMERIC(12,4), emissao TIMESTAMP)"))
        ->ExecSQL();
}

// One fixed timestamp for every row, so the row values differ only in id, key and amount.
const TDateTime Emissao = EncodeDateTime(2024, 1, 31, 13, 5, 9, 0);
QString Chave(int i)
{
    // A 25-digit prefix plus i zero-padded to 19 digits gives 44 characters, the width of the
    // chave column; i = 7 gives the prefix followed by 18 zeros and a 7.
    return QStringLiteral("3524011234567800019065001%1").arg(i, 19, 10, QLatin1Char('0'));
}

void InsertArray(const std::shared_ptr<IOPXConnection> &connection)
{
    auto query = NewQuery(connection);
    // Parameters are added per row index i, and the single ExecSQL at the end sends all 10 000
    // rows as one array execution.
    query->SQL(QStringLiteral("INSERT INTO bench_nota (id, chave, valor, emissao) VALUES (:id, :chave, :valor, :emissao)"));
    for (int i = 0; i < Rows; ++i) {
        query->AddBatchParam(i, QStringLiteral("id"), i)
            ->AddBatchParam(i, QStringLiteral("chave"), Chave(i))
            ->AddBatchParam(i, QStringLiteral("valor"), Currency::FromScaled(i * 125))
            ->AddBatchParam(i, QStringLiteral("emissao"), Emissao);
    }
    query->ExecSQL();
}

void InsertSingle(const std::shared_ptr<IOPXConnection> &connection)
{
    auto query = NewQuery(connection);
    for (int i = 0; i < Rows; ++i) {
        // The statement and its four parameters are set again for each row, so each row costs one
        // execution.
        query->SQL(QStringLiteral("INSERT INTO bench_nota (id, chave, valor, emissao) VALUES (:id, :chave, :valor, :emissao)"))
            ->AddParam(QStringLiteral("id"), i)
            ->AddParam(QStringLiteral("chave"), Chave(i))
            ->AddParam(QStringLiteral("valor"), Currency::FromScaled(i * 125))
            ->AddParam(QStringLiteral("emissao"), Emissao)
            ->ExecSQL();
    }
}

// The insert function is a template argument, so one body times both strategies against both
// databases.
template <void (*Insert)(const std::shared_ptr<IOPXConnection> &)>
void BM_Insert(benchmark::State &state)
{
    // Arg(0) is the SQLite file and Arg(1) is PostgreSQL, as registered at the bottom.
    const bool postgres = state.range(0) == 1;
    std::shared_ptr<IOPXConnection> connection;
    try {
        // When the server cannot be reached, the case is reported as skipped with the exception's
        // text while the remaining cases still run.
        connection = Connect(postgres);
    } catch (const Exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state) {
        // Recreating the table is kept out of the measured time, so only the inserts are timed.
        state.PauseTiming();
        Reset(connection);
        state.ResumeTiming();
        Insert(connection);
    }
    // Reports items as rows, so the output shows rows per second.
    state.SetItemsProcessed(state.iterations() * Rows);
    state.SetLabel(postgres ? "PostgreSQL" : "SQLite file");
    NewQuery(connection)->SQL(QStringLiteral("DROP TABLE IF EXISTS bench_nota"))->ExecSQL();
}
} // namespace

// Fixed iteration counts replace the library's automatic choice, so each case runs exactly 3 or 2
// times.
BENCHMARK(BM_Insert<InsertArray>)->Name("InsertArrayExecution")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Insert<InsertSingle>)->Name("InsertSingleExecSQL")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes every Qt connection name left by the cases once the benchmarks have finished.
    for (const QString &name : QSqlDatabase::connectionNames())
        QSqlDatabase::removeDatabase(name);
    QFile::remove(QDir::temp().filePath(QStringLiteral("carvontel-bench.db")));
    return 0;
}
