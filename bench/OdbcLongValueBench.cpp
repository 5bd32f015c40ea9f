// Reading one long text value through the layer (a query's OpenDataSet and the field's AsString)
// over the layer's ODBC driver: with FreeTDS from the SQL Server stand-in (scripts/mssql-test-server
// start) and, for comparison, with psqlODBC from the PostgreSQL test server (scripts/pg-test-server
// start). Prints the time per megabyte of a 1 MB and of a 16 MB value side by side: about the same
// figure for both means the cost grows linearly with the value's length, a 16 MB figure many times
// the 1 MB one means it grows faster. The best of a few reads of each value; a target whose server
// does not answer is left out with the reason.
//
//   bench_odbc_long_value [reads of each value, default 3]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>
#include <cstdio>

#include "bench/OdbcBenchSupport.h"
#include "db/OPXConn.DataSet.h"

namespace
{
constexpr qsizetype MiB = 1024 * 1024;
const char *const Table = "bench_odbc_long_value";

// Text of `length` characters, not all of them ASCII, so that it travels as wide text.
QString LongText(qsizetype length)
{
    const QString piece = QStringLiteral("Nota fiscal eletr\u00f4nica n\u00ba 0001 \u2014 pre\u00e7o \u20ac 10,00; ");
    QString text;
    text.reserve(length + piece.size());
    while (text.size() < length)
        text += piece;
    text.truncate(length);
    return text;
}

// The best time of `reads` reads of row `id`'s value, in milliseconds; negative when it did not
// come back whole.
double BestRead(const std::shared_ptr<IOPXConnection> &connection, int id, const QString &expected, int reads)
{
    double best = -1;
    for (int i = 0; i < reads; ++i) {
        QElapsedTimer timer;
        timer.start();
        auto query = NewQuery(connection);
        query->SQL(QStringLiteral("SELECT v FROM %1 WHERE id = :id").arg(QLatin1String(Table)))->AddParam(QStringLiteral("id"), id);
        const QString value = query->OpenDataSet()->Fields(0).AsString();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (value != expected)
            return -1;
        if (best < 0 || ms < best)
            best = ms;
    }
    return best;
}

void Measure(const OdbcBench::TTarget &target, const char *columnType, int reads)
{
    std::shared_ptr<IOPXConnection> connection;
    try {
        connection = target.Connect();
    } catch (const Exception &e) {
        std::printf("%-9s %s left out: %s\n", target.Name, qPrintable(target.Server()), qPrintable(e.Message()));
        return;
    }
    std::printf("%-9s %s\n%-9s %s\n", target.Name, qPrintable(target.Server()), "", qPrintable(OdbcBench::Describe(connection)));
    NewQuery(connection)->SQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(Table)))->ExecSQL();
    NewQuery(connection)
        ->SQL(QStringLiteral("CREATE TABLE %1 (id int, v %2)").arg(QLatin1String(Table), QLatin1String(columnType)))
        ->ExecSQL();
    const qsizetype sizes[] = {MiB, 16 * MiB};
    double perMiB[2] = {};
    for (int i = 0; i < 2; ++i) {
        const QString text = LongText(sizes[i]);
        NewQuery(connection)
            ->SQL(QStringLiteral("INSERT INTO %1 (id, v) VALUES (:id, :v)").arg(QLatin1String(Table)))
            ->AddParam(QStringLiteral("id"), i)
            ->AddParam(QStringLiteral("v"), text)
            ->ExecSQL();
        const double ms = BestRead(connection, i, text, reads);
        perMiB[i] = ms < 0 ? -1 : ms / double(sizes[i] / MiB);
    }
    NewQuery(connection)->SQL(QStringLiteral("DROP TABLE %1").arg(QLatin1String(Table)))->ExecSQL();
    if (perMiB[0] < 0 || perMiB[1] < 0) {
        std::printf("%-9s a value did not come back whole\n", target.Name);
        return;
    }
    std::printf("%-9s %s, one value of 1 MB: %8.1f ms/MB   of 16 MB: %8.1f ms/MB   (16 MB / 1 MB per MB: %.2f)\n",
                target.Name, columnType, perMiB[0], perMiB[1], perMiB[1] / perMiB[0]);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int reads = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    std::printf("One text value read through the layer (OpenDataSet, AsString) over the layer's ODBC driver "
                "(OPXODBC, unixODBC); best of %d reads; 1 MB = 1 048 576 characters\n",
                reads);
    for (const OdbcBench::TTarget &target : OdbcBench::Targets(QStringLiteral("bench_odbc_long_value")))
        Measure(target, target.SqlServer ? "nvarchar(max)" : "text", reads);
    QSqlDatabase::removeDatabase(OdbcBench::PsqlOdbcConnectionName);
    return 0;
}
