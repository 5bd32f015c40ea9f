// A SELECT of 10 000 rows of four columns (int, varchar(44), decimal(12,2), nvarchar(60)) over the
// layer's ODBC driver (OPXODBC): FreeTDS from the SQL Server stand-in (scripts/mssql-test-server
// start) and psqlODBC from the PostgreSQL test server. Three ways of reading them:
//
//   layer      the layer's own read: a query's OpenDataSet, every field of every row. Forward only:
//              each row is read once, as the driver hands it over.
//   model      as a Qt user scrolls: a QSqlQueryModel on a scrollable QSqlQuery over OPXODBC, every
//              row fetched and every cell read, then every cell again from the last row to the
//              first. The driver keeps the rows it has fetched and goes back to them in memory.
//   cursor     the same scrolling through the ODBC driver's own scrollable cursor instead
//              (SQL_CURSOR_STATIC, SQLFetchScroll to each row, its columns by SQLGetData): on FreeTDS
//              a server cursor (sp_cursoropen, then one sp_cursorfetch round trip per move), on
//              psqlODBC the rows psqlODBC keeps in its own memory. What "model" would cost had the
//              driver scrolled with the ODBC driver's cursor rather than with rows of its own.
//
// Prints the best and the median of a few runs of each, in milliseconds. A target whose server does
// not answer is left out with the reason.
//
//   bench_odbc_rows [runs, default 5]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/OdbcBenchSupport.h"
#include "db/OPXConn.DataSet.h"

namespace
{
constexpr int Rows = 10000;
constexpr int Columns = 4;
const char *const Table = "bench_odbc_rows";
const QString Select = QStringLiteral("SELECT id, chave, valor, nome FROM bench_odbc_rows ORDER BY id");

void Fill(const std::shared_ptr<IOPXConnection> &connection, bool sqlServer)
{
    NewQuery(connection)->SQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(Table)))->ExecSQL();
    NewQuery(connection)
        ->SQL(QStringLiteral("CREATE TABLE %1 (id int PRIMARY KEY, chave varchar(44), valor decimal(12,2), nome %2)")
                  .arg(QLatin1String(Table), sqlServer ? QStringLiteral("nvarchar(60)") : QStringLiteral("varchar(60)")))
        ->ExecSQL();
    // SQL Server takes at most 1 000 rows in one VALUES list.
    for (int first = 0; first < Rows; first += 1000) {
        QStringList values;
        for (int id = first; id < first + 1000; ++id)
            values << QStringLiteral("(%1, '3524011234567800019065001%2', %3.%4, 'Consumidor final da nota %1')")
                          .arg(id)
                          .arg(id, 19, 10, QLatin1Char('0'))
                          .arg(id)
                          .arg(id % 100, 2, 10, QLatin1Char('0'));
        NewQuery(connection)
            ->SQL(QStringLiteral("INSERT INTO %1 (id, chave, valor, nome) VALUES %2").arg(QLatin1String(Table), values.join(QLatin1Char(','))))
            ->ExecSQL();
    }
}

// A sum over what was read, so that a way that reads less than the others shows.
qint64 ReadThroughLayer(const std::shared_ptr<IOPXConnection> &connection)
{
    qint64 sum = 0;
    auto data = NewQuery(connection)->SQL(Select)->OpenDataSet();
    for (data->First(); !data->Eof(); data->Next()) {
        sum += data->Fields(0).AsInteger();
        sum += data->Fields(1).AsString().size() + data->Fields(3).AsString().size();
        sum += qint64(data->Fields(2).AsFloat());
    }
    return sum;
}

qint64 CellsOf(const QVariant &id, const QVariant &chave, const QVariant &valor, const QVariant &nome)
{
    return id.toInt() + chave.toString().size() + nome.toString().size() + qint64(valor.toDouble());
}

qint64 ScrollModel(const std::shared_ptr<IOPXConnection> &connection)
{
    QSqlQuery query(connection->Connection()->Database());
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    query.exec(Select);
    QSqlQueryModel model;
    model.setQuery(std::move(query));
    while (model.canFetchMore())
        model.fetchMore();
    auto row = [&model](int r) {
        return CellsOf(model.data(model.index(r, 0)), model.data(model.index(r, 1)), model.data(model.index(r, 2)),
                       model.data(model.index(r, 3)));
    };
    qint64 sum = 0;
    for (int r = 0; r < model.rowCount(); ++r)
        sum += row(r);
    for (int r = model.rowCount() - 1; r >= 0; --r)
        sum += row(r);
    return sum;
}

QVariant OdbcText(SQLHSTMT stmt, SQLUSMALLINT column)
{
    SQLWCHAR text[128];
    SQLLEN length = 0;
    if (!SQL_SUCCEEDED(SQLGetData(stmt, column, SQL_C_WCHAR, text, sizeof text, &length)) || length < 0)
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length / qsizetype(sizeof(SQLWCHAR)));
}

// -1 when the ODBC driver would not scroll.
qint64 ScrollOdbcCursor(const std::shared_ptr<IOPXConnection> &connection, QString &cursorType)
{
    SQLHSTMT stmt = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, OdbcBench::OdbcConnection(connection), &stmt)))
        return -1;
    SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_CURSOR_STATIC)), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_CONCUR_READ_ONLY)), 0);
    qint64 sum = -1;
    if (SQL_SUCCEEDED(SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR *>(const_cast<char16_t *>(reinterpret_cast<const char16_t *>(Select.utf16()))),
                                     SQLINTEGER(Select.size())))) {
        SQLULEN type = 0;
        SQLGetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, &type, 0, nullptr);
        cursorType = type == SQL_CURSOR_STATIC ? QStringLiteral("static") : QStringLiteral("type %1").arg(type);
        sum = 0;
        auto row = [&](SQLLEN r) {
            if (!SQL_SUCCEEDED(SQLFetchScroll(stmt, SQL_FETCH_ABSOLUTE, r)))
                return false;
            SQLINTEGER id = 0;
            SQLLEN indicator = 0;
            SQLGetData(stmt, 1, SQL_C_SLONG, &id, sizeof id, &indicator);
            sum += CellsOf(int(id), OdbcText(stmt, 2), OdbcText(stmt, 3).toString().toDouble(), OdbcText(stmt, 4));
            return true;
        };
        for (SQLLEN r = 1; r <= Rows && sum >= 0; ++r) {
            if (!row(r))
                sum = -1;
        }
        for (SQLLEN r = Rows; r >= 1 && sum >= 0; --r) {
            if (!row(r))
                sum = -1;
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return sum;
}

struct TTimes
{
    double Best = 0;
    double Median = 0;
    qint64 Sum = 0;
};

template <typename F>
TTimes Time(int runs, F read)
{
    std::vector<double> ms;
    TTimes times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        times.Sum = read();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    times.Best = ms.front();
    times.Median = ms[ms.size() / 2];
    return times;
}

void Print(const char *target, const char *way, const TTimes &times, const QString &note = {})
{
    std::printf("%-9s %-7s best %9.1f ms   median %9.1f ms   (check %lld)%s%s\n", target, way, times.Best, times.Median,
                static_cast<long long>(times.Sum), note.isEmpty() ? "" : "   ", qPrintable(note));
}

void Measure(const OdbcBench::TTarget &target, int runs)
{
    std::shared_ptr<IOPXConnection> connection;
    try {
        connection = target.Connect();
        std::printf("%-9s %s\n%-9s %s\n", target.Name, qPrintable(target.Server()), "",
                    qPrintable(OdbcBench::Describe(connection)));
        Fill(connection, target.SqlServer);
        Print(target.Name, "layer", Time(runs, [&] { return ReadThroughLayer(connection); }));
        Print(target.Name, "model", Time(runs, [&] { return ScrollModel(connection); }));
        QString cursorType;
        const TTimes cursor = Time(runs, [&] { return ScrollOdbcCursor(connection, cursorType); });
        if (cursor.Sum < 0)
            std::printf("%-9s cursor  the ODBC driver would not scroll\n", target.Name);
        else
            Print(target.Name, "cursor", cursor, QStringLiteral("cursor: ") + cursorType);
        NewQuery(connection)->SQL(QStringLiteral("DROP TABLE %1").arg(QLatin1String(Table)))->ExecSQL();
    } catch (const Exception &e) {
        std::printf("%-9s %s left out: %s\n", target.Name, qPrintable(target.Server()), qPrintable(e.Message()));
    }
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    std::printf("A SELECT of %d rows of %d columns over the layer's ODBC driver (OPXODBC, unixODBC); best and median "
                "of %d runs\n",
                Rows, Columns, runs);
    for (const OdbcBench::TTarget &target : OdbcBench::Targets(QStringLiteral("bench_odbc_rows")))
        Measure(target, runs);
    QSqlDatabase::removeDatabase(OdbcBench::PsqlOdbcConnectionName);
    return 0;
}
