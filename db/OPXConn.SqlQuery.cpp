#include "db/OPXConn.SqlQuery.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <cmath>

#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>

#include "db/OPXConn.Postgres.h"
#include "db/OPXConn.SqlConnection.h"
#include "platform/DateTime.h"
#include "platform/Format.h"

namespace
{
// PostgreSQL statements go out as text with the values written in by the driver's own quoting
// (which knows the server's string settings): one round trip per statement, no PREPARE/DEALLOCATE,
// and many rows of an array execution in one message.
// MySQL statements that return rows go out as text too: Qt's MySQL driver sizes the buffers of a
// prepared statement's columns when it prepares it, before any value is bound, so a column that
// shows a text parameter ("SELECT :x AS y") is described without a length and every value of it
// fails to fetch ("Unable to fetch data"). The text protocol has no such buffers.
// Every other statement binds "?" values to a prepared statement.
bool UsesLiterals(TOPXDriverConn engine, bool returnsRows)
{
    return engine == TOPXDriverConn::opxPostgres || (engine == TOPXDriverConn::opxMySql && returnsRows);
}

// Money and decimal values never travel as doubles, which keep about 15 significant digits: they
// are written into the statement as exact decimal literals, on every engine (digits, a point and
// a sign: nothing that needs quoting).
bool IsDecimalType(TFieldType type)
{
    return type == TFieldType::ftCurrency || type == TFieldType::ftBCD || type == TFieldType::ftFMTBcd;
}

// ftCurrency values keep Currency's range; BCD and FMTBcd hold whatever the column holds, so an
// integer goes as its digits, however many.
QString DecimalLiteral(TFieldType type, const QVariant &value)
{
    QString text;
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        text = value.value<Currency>().ToText();
    } else if (value.metaType().id() == QMetaType::QString && OPXIsDecimalText(value.toString())) {
        text = OPXNormalizedDecimal(value.toString());
    } else if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            throw EDatabaseError(Format("%s is not a number a database can store", FloatToStr(d, QLocale::c())));
        text = QString::number(d, 'g', QLocale::FloatingPointShortest);
    } else if (OPXIntegerDigits(value, text)) {
        if (type == TFieldType::ftCurrency)
            text = OPXVarToCurrency(value).ToText();
    } else {
        text = OPXVarToCurrency(value).ToText();
    }
    // A negative number spliced after a minus would start a "--" comment.
    return text.startsWith(QLatin1Char('-')) ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

// Rows of an array execution sent to PostgreSQL in one message.
constexpr int LiteralRowsPerMessage = 500;

QMetaType MetaTypeOf(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
    case TFieldType::ftAutoInc:
        return QMetaType::fromType<int>();
    case TFieldType::ftLargeint:
    case TFieldType::ftLongWord:
        return QMetaType::fromType<qlonglong>();
    case TFieldType::ftBoolean:
        return QMetaType::fromType<bool>();
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftExtended:
    case TFieldType::ftSingle:
        return QMetaType::fromType<double>();
    case TFieldType::ftDate:
        return QMetaType::fromType<QDate>();
    case TFieldType::ftTime:
        return QMetaType::fromType<QTime>();
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
    case TFieldType::ftOraTimeStamp:
    case TFieldType::ftTimeStampOffset:
        return QMetaType::fromType<QDateTime>();
    case TFieldType::ftBlob:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftGraphic:
    case TFieldType::ftTypedBinary:
    case TFieldType::ftOraBlob:
    case TFieldType::ftStream:
        return QMetaType::fromType<QByteArray>();
    default:
        return QMetaType::fromType<QString>();
    }
}

QTime TimeOfDay(TDateTime value)
{
    double frac = std::fabs(value.Value - std::trunc(value.Value));
    const qint64 ms = qint64(std::llround(frac * double(DateTimeConst::MSecsPerDay)));
    return QTime::fromMSecsSinceStartOfDay(int(qMin<qint64>(ms, DateTimeConst::MSecsPerDay - 1)));
}

// The value as the Qt driver takes it, by the parameter's data type. Date-times are zone-less
// and travel as written (platform/DateTime.h): text where the driver would do something else
// with a QDateTime (QPSQL converts it to UTC, QSQLITE writes a UTC one with a "Z"), elsewhere a
// QDateTime whose date() and time() are the value.
// SQLite keeps date-times as text and compares them as text, so they go in its own form, the one
// CURRENT_TIMESTAMP and its date functions write: "YYYY-MM-DD HH:MM:SS", with ".SSS" only when
// there are milliseconds. A period's limits then select rows of that form with or without a
// fraction: midnight without one sorts before every time of its day, and a text with a fraction
// sorts after the same text without one.
QVariant BindValue(TFieldType type, const QVariant &value, TOPXDriverConn engine)
{
    const QMetaType meta = MetaTypeOf(type);
    if (!value.isValid())
        return QVariant(meta);
    if (IsDecimalType(type))
        return value;
    switch (meta.id()) {
    case QMetaType::Int:
        return OPXVarToInteger(value);
    case QMetaType::LongLong:
        return OPXVarToInt64(value);
    case QMetaType::Bool:
        return OPXVarToBoolean(value);
    case QMetaType::Double:
        return OPXVarToFloat(value);
    case QMetaType::QDate:
        return value.metaType().id() == QMetaType::QDate ? value.toDate() : ToQDate(OPXVarToDateTime(value));
    case QMetaType::QTime:
        return value.metaType().id() == QMetaType::QTime ? value.toTime() : TimeOfDay(OPXVarToDateTime(value));
    case QMetaType::QDateTime: {
        const TDateTime dt = OPXVarToDateTime(value);
        const QDateTime wallClock = WallClockToQDateTime(ToQDate(dt), TimeOfDay(dt));
        if (engine == TOPXDriverConn::opxPostgres)
            return WallClockText(wallClock);
        if (engine == TOPXDriverConn::opxSQLite)
            return WallClockText(wallClock, QLatin1Char(' '), wallClock.time().msec() != 0);
        return wallClock;
    }
    case QMetaType::QByteArray: {
        // Qt binds a null QByteArray or QString as NULL: empty values are made non-null.
        QByteArray bytes = value.metaType().id() == QMetaType::QByteArray ? value.toByteArray() : OPXVarToString(value).toUtf8();
        return bytes.isNull() ? QByteArray("") : bytes;
    }
    default: {
        const QString text = OPXVarToString(value);
        return text.isNull() ? QString(QLatin1String("")) : text;
    }
    }
}

QString Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// A value written into a MySQL statement. Text goes as hexadecimal digits introduced by its
// character set, which needs no escaping and reads the same whatever the server's SQL mode says
// of backslashes; bytes as a hexadecimal literal.
QString MySqlLiteral(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const QString text = value.toString();
        return text.startsWith(QLatin1Char('-')) ? QLatin1Char('(') + text + QLatin1Char(')') : text;
    }
    case QMetaType::Double:
        return DecimalLiteral(TFieldType::ftFloat, value);
    case QMetaType::QDate:
        return QLatin1Char('\'') + value.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    case QMetaType::QTime:
        return QLatin1Char('\'') + value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char('\'');
    case QMetaType::QDateTime:
        return QLatin1Char('\'') + WallClockText(value.toDateTime()) + QLatin1Char('\'');
    case QMetaType::QByteArray:
        return QStringLiteral("X'") + Hex(value.toByteArray()) + QLatin1Char('\'');
    default:
        return QStringLiteral("_utf8mb4 X'") + Hex(value.toString().toUtf8()) + QLatin1Char('\'');
    }
}

QString Literal(const QSqlDriver *driver, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    if (driver->dbmsType() == QSqlDriver::MySqlServer)
        return MySqlLiteral(value);
    QSqlField field(QString(), value.metaType());
    field.setValue(value);
    const QString text = driver->formatValue(field);
    // A negative number spliced after a minus would start a "--" comment.
    if (text.startsWith(QLatin1Char('-')))
        return QLatin1Char('(') + text + QLatin1Char(')');
    return text;
}

[[noreturn]] void RaiseNoValue(const QString &name)
{
    throw EDatabaseError(Format("No value given for parameter '%s'", name));
}

// How a column's values are read, by the driver's own type of it.
enum class TColumnKind
{
    Plain,
    // Fixed-width text: the engine (or Qt's driver, which sizes Firebird's in bytes) pads it with
    // blanks that are no part of the value.
    FixedText,
    // An exact decimal: read as text at full precision (HighPrecision), kept as exact text.
    Decimal,
    // A Firebird scaled integer (NUMERIC/DECIMAL), which Qt's driver hands over only as a double.
    ScaledInteger,
    // A binary floating-point column that HighPrecision hands over as text: read as a double.
    Float,
    // A PostgreSQL date, timestamp or timestamp with time zone through QPSQL: read from the server's
    // own text (PostgresDateTimeValue), which Qt's driver misreads in places.
    PostgresDate,
    PostgresDateTime
};

struct TColumn
{
    TColumnKind Kind = TColumnKind::Plain;
    QString Name;
    int Scale = 0;
};

TColumn ColumnOf(const QString &qtDriver, const QSqlField &field)
{
    TColumn column;
    column.Name = field.name();
    const int type = field.typeID();
    if (qtDriver == QLatin1String("QPSQL")) {
        if (type == 1042) // bpchar, char(n)
            column.Kind = TColumnKind::FixedText;
        else if (type == 1700) // numeric
            column.Kind = TColumnKind::Decimal;
        else if (type == 1082) // date
            column.Kind = TColumnKind::PostgresDate;
        else if (type == 1114 || type == 1184) // timestamp, timestamptz
            column.Kind = TColumnKind::PostgresDateTime;
    } else if (qtDriver == QLatin1String("QMYSQL") || qtDriver == QLatin1String("QMARIADB")) {
        if (type == 254) // MYSQL_TYPE_STRING, char(n)
            column.Kind = TColumnKind::FixedText;
        else if (type == 0 || type == 246) // MYSQL_TYPE_DECIMAL, MYSQL_TYPE_NEWDECIMAL
            column.Kind = TColumnKind::Decimal;
        else if (type == 4 || type == 5) // MYSQL_TYPE_FLOAT, MYSQL_TYPE_DOUBLE
            column.Kind = TColumnKind::Float;
    } else if (qtDriver == QLatin1String("QIBASE")) {
        const int base = type & ~1; // the low bit only says whether NULL is allowed
        if (base == 452) // SQL_TEXT, char(n)
            column.Kind = TColumnKind::FixedText;
        else if ((base == 500 || base == 496 || base == 580) && field.precision() > 0) { // SHORT, LONG, INT64
            column.Kind = TColumnKind::ScaledInteger;
            column.Scale = field.precision();
        }
    } else if (OPXIsOdbcQtDriver(qtDriver)) {
        if (type == SQL_CHAR || type == SQL_WCHAR)
            column.Kind = TColumnKind::FixedText;
        else if (type == SQL_NUMERIC || type == SQL_DECIMAL)
            column.Kind = TColumnKind::Decimal;
        else if (type == SQL_FLOAT || type == SQL_REAL || type == SQL_DOUBLE)
            column.Kind = TColumnKind::Float;
    }
    return column;
}

TFieldType FieldTypeOf(const TColumn &column, const QSqlField &field)
{
    switch (column.Kind) {
    case TColumnKind::FixedText:
        return field.metaType().id() == QMetaType::QString ? TFieldType::ftFixedWideChar : OPXFieldTypeOf(field.metaType());
    case TColumnKind::Decimal:
    case TColumnKind::ScaledInteger:
        return TFieldType::ftFMTBcd;
    case TColumnKind::Float:
        return TFieldType::ftFloat;
    case TColumnKind::PostgresDate:
    case TColumnKind::PostgresDateTime:
    case TColumnKind::Plain:
        break;
    }
    return OPXFieldTypeOf(field.metaType());
}

// Scaled integers up to 2^50 come through Qt's double with an error far below half a unit of
// their last digit, so rounding gives back the stored integer; beyond, digits may be lost.
constexpr double ExactScaledLimit = 1125899906842624.0; // 2^50

QVariant ReadValue(const TColumn &column, const QVariant &value)
{
    // A stored value that is no calendar date (MySQL's zero dates such as '0000-00-00' or
    // '2024-02-00', PostgreSQL's infinity) comes from Qt's drivers as an invalid QDate or
    // QDateTime that is not null: it reads as NULL, never as another date. (A QDateTime whose
    // time the local zone skips is invalid too, but keeps its date: see below.)
    if ((value.metaType().id() == QMetaType::QDateTime && !value.toDateTime().date().isValid())
        || (value.metaType().id() == QMetaType::QDate && !value.toDate().isValid()))
        return QVariant();
    // Qt's drivers hand zone-less date-times over as local QDateTimes, which Qt makes invalid where
    // the local zone skips the time: kept as the reading they show.
    if (value.metaType().id() == QMetaType::QDateTime && value.toDateTime().timeSpec() == Qt::LocalTime)
        return WallClockOf(value.toDateTime());
    switch (column.Kind) {
    case TColumnKind::FixedText:
        if (value.metaType().id() == QMetaType::QString) {
            QString text = value.toString();
            qsizetype end = text.size();
            while (end > 0 && text[end - 1] == QLatin1Char(' '))
                --end;
            text.truncate(end);
            return text;
        }
        return value;
    case TColumnKind::Decimal:
        if (value.metaType().id() == QMetaType::QString && OPXIsDecimalText(value.toString()))
            return OPXNormalizedDecimal(value.toString());
        return value;
    case TColumnKind::Float:
        if (value.metaType().id() == QMetaType::QString) {
            bool ok = false;
            const double d = value.toString().toDouble(&ok);
            return ok ? QVariant(d) : value;
        }
        return value;
    case TColumnKind::ScaledInteger: {
        bool ok = false;
        const double d = value.metaType().id() == QMetaType::QString ? value.toString().toDouble(&ok) : value.toDouble(&ok);
        if (!ok)
            return value;
        const double scaled = std::round(d * std::pow(10.0, column.Scale));
        if (!(std::fabs(scaled) < ExactScaledLimit))
            throw EDatabaseError(Format(
                "Column %s holds %s, which has more digits than the Firebird driver reads exactly (it hands "
                "NUMERIC and DECIMAL values over as doubles): read the column as text, with CAST(... AS VARCHAR(40))",
                column.Name, value.toString()));
        // The stored integer, and the point put back in its place.
        const qint64 integer = qint64(scaled);
        QString digits = QString::number(integer < 0 ? -integer : integer).rightJustified(column.Scale + 1, QLatin1Char('0'));
        digits.insert(digits.size() - column.Scale, QLatin1Char('.'));
        return OPXNormalizedDecimal((integer < 0 ? QStringLiteral("-") : QString()) + digits);
    }
    case TColumnKind::PostgresDate:
    case TColumnKind::PostgresDateTime:
    case TColumnKind::Plain:
        break;
    }
    return value;
}

// A PostgreSQL date or date-time column of the current row, from the server's own text. Qt's
// driver parses that text itself and gets it wrong in places: an offset with seconds (the local
// mean time that every zone kept before its standard time: "1913-12-31 23:00:00-03:06:28" in São
// Paulo) and years below 1000 become no value, and a year before Christ becomes the same year after
// Christ. Such a year, and infinity, are no date of the layer's calendar: NULL, as elsewhere.
QVariant PostgresDateTimeValue(const TColumn &column, const QSqlQuery &query, int index)
{
    const QVariant handle = query.result()->handle();
    // Registered as "PGresult*" or, by the name of the struct behind that typedef, "pg_result*".
    if (qstrcmp(handle.typeName(), "PGresult*") != 0 && qstrcmp(handle.typeName(), "pg_result*") != 0)
        throw EDatabaseError(Format("Cannot read column %s: Qt's PostgreSQL driver handed over no result (%s)", column.Name,
                                    QString::fromLatin1(handle.typeName())));
    const PGresult *result = *static_cast<PGresult *const *>(handle.constData());
    // A forward-only result (single-row mode) holds the current row alone.
    const int row = query.isForwardOnly() ? 0 : query.at();
    if (!result || row < 0 || row >= PQntuples(result))
        throw EDatabaseError(Format("Cannot read column %s: Qt's PostgreSQL driver holds no current row", column.Name));
    const QByteArrayView text(PQgetvalue(result, row, index), PQgetlength(result, row, index));
    QDate date;
    QTime time;
    switch (OPXPostgresDateTime(text, date, time)) {
    case TOPXPostgresDateText::Value:
        break;
    case TOPXPostgresDateText::NoCalendarDate:
        return QVariant();
    case TOPXPostgresDateText::Malformed:
        throw EDatabaseError(Format("Cannot read column %s: \"%s\" is no PostgreSQL date or date-time in ISO form",
                                    column.Name, QString::fromLatin1(text)));
    }
    if (column.Kind == TColumnKind::PostgresDate)
        return date;
    return WallClockToQDateTime(date, time);
}

// Runs one statement with bound values already in place, or as plain text when `prepared` is false.
void Run(TOPXSqlConnection &conn, QSqlQuery &query, bool prepared, const QString &text)
{
    const bool ok = prepared ? query.exec() : query.exec(text);
    if (!ok)
        conn.RaiseError(query.lastError(), query.result());
}

// The results a batch gives after the one read (or, for a statement run without reading rows,
// after its first): the statements behind them have run, and one may have failed (a duplicate key,
// say), which makes the whole run a failure. They are read to their end rather than thrown away
// with the statement, which would drop their errors without a word (FreeTDS, Qt's PostgreSQL and
// MySQL drivers do); a failure met on the way goes through the connection's rules as any other, a
// lost link included. A statement of one result costs one more call, which finds nothing.
void ReadRemainingResults(TOPXSqlConnection &conn, QSqlQuery &query)
{
    if (!query.driver()->hasFeature(QSqlDriver::MultipleResultSets))
        return;
    while (query.nextResult()) {
    }
    if (query.lastError().isValid())
        conn.RaiseError(query.lastError(), query.result());
}

// A statement's value written into its text: decimals exactly, the rest by the engine's quoting.
QString ValueText(const QSqlDriver *driver, TFieldType type, const QVariant &value, TOPXDriverConn engine)
{
    if (IsDecimalType(type) && value.isValid())
        return DecimalLiteral(type, value);
    return Literal(driver, BindValue(type, value, engine));
}

// Prepared text reaches the engine only after Qt has scanned it for ":name" once more (see
// TOPXParsedSql::DriverPieces). The text is checked against that scan before it goes: Qt must find
// exactly our "?" and no name, or it would send another statement than the one written. An
// optimizer hint goes as written, so one that Qt would misread refuses the statement.
void CheckQtReadsAsWritten(const QSqlDriver *driver, const QString &text, int placeholders, const QStringList &misreadComments)
{
    if (!misreadComments.isEmpty())
        throw EDatabaseError(Format("The statement cannot be sent as written: the driver would misread the comment "
                                    "\"%s\", which must reach the server unchanged. Leave colons, \"?\" and unpaired "
                                    "quotes out of it",
                                    misreadComments.first()));
    const TOPXQtPlaceholderScan scan = OPXScanAsQt(text, driver->dbmsType() != QSqlDriver::PostgreSQL);
    if (!scan.Named.isEmpty())
        throw EDatabaseError(Format("The statement cannot be sent as written: the driver would take \"%s\" for a "
                                    "parameter. Put a blank after the colon, or write it inside quotes",
                                    scan.Named.first()));
    if (scan.Positional != placeholders)
        throw EDatabaseError(Format("The statement cannot be sent as written: it holds a \"?\" outside quotes and "
                                    "comments, which the driver would take for a parameter. Write parameters as :name"));
}
// Qt's Firebird driver commits a statement run outside a transaction by itself, and drops a
// commit that fails without a word (a CREATE TABLE meeting another one's "update conflicts with
// concurrent update", say): the statement would count as done while nothing of it was kept. So on
// Firebird such a statement runs in a transaction of its own, whose commit is checked; it is
// rolled back when anything fails, the commit included.
class TStatementTransaction
{
public:
    explicit TStatementTransaction(TOPXSqlConnection &AConnection)
        : FConnection(AConnection)
        , FActive(AConnection.Engine() == TOPXDriverConn::opxFirebird && !AConnection.InTransaction())
    {
        if (FActive)
            FConnection.StartTransaction(TOPXSqlConnection::TTransactionOwner::Layer);
    }
    ~TStatementTransaction()
    {
        if (!FActive)
            return;
        try {
            FConnection.Rollback();
        } catch (const Exception &) {
            // The failure that got us here is the one to report.
        }
    }
    TStatementTransaction(const TStatementTransaction &) = delete;
    TStatementTransaction &operator=(const TStatementTransaction &) = delete;

    void Commit()
    {
        if (!FActive)
            return;
        FConnection.Commit();
        FActive = false;
    }

private:
    TOPXSqlConnection &FConnection;
    bool FActive;
};
} // namespace

TOPXSqlQuery::TOPXSqlQuery(TOPXSqlConnection *AConnection)
    : FConnection(AConnection)
{
}

void TOPXSqlQuery::SetSQL(const QString &AValue)
{
    FSQL = AValue;
    TOPXDriverConn engine = TOPXDriverConn::opxFirebird;
    if (FConnection)
        OPXDriverConnFromDriverId(FConnection->DriverName(), engine);
    FParsed = OPXParseSql(AValue, engine);
    FParams.Clear();
    for (const QString &name : FParsed.Names)
        FParams.Add(name, TFieldType::ftUnknown);
}

TOPXSqlConnection &TOPXSqlQuery::ActiveConnection()
{
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("The query has no connection"));
    FConnection->CheckTransactionNotLost();
    if (!FConnection->Connected())
        throw EDatabaseError(QStringLiteral("Connection is not active"));
    if (FSQL.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Command text must not be empty"));
    return *FConnection;
}

QString TOPXSqlQuery::PreparedText(const QSqlDriver *ADriver, int ARow, QVariantList &ABinds) const
{
    const TOPXDriverConn engine = FConnection->Engine();
    ABinds.clear();
    QString text = FParsed.DriverPieces.value(0);
    for (int k = 0; k < FParsed.Occurrences.size(); ++k) {
        const TParam &p = *FParams.FindParam(FParsed.Occurrences[k]);
        const QVariant &value = ARow < 0 ? p.Value() : p.Values(ARow);
        if (IsDecimalType(p.DataType()) && value.isValid()) {
            text += DecimalLiteral(p.DataType(), value);
        } else {
            text += QLatin1Char('?');
            ABinds << BindValue(p.DataType(), value, engine);
        }
        text += FParsed.DriverPieces[k + 1];
    }
    CheckQtReadsAsWritten(ADriver, text, int(ABinds.size()), FParsed.MisreadComments);
    return text;
}

QString TOPXSqlQuery::LiteralText(const QSqlDriver *ADriver, int ARow) const
{
    const TOPXDriverConn engine = FConnection->Engine();
    QString text = FParsed.Pieces.value(0);
    for (int k = 0; k < FParsed.Occurrences.size(); ++k) {
        const TParam &p = *FParams.FindParam(FParsed.Occurrences[k]);
        text += ValueText(ADriver, p.DataType(), ARow < 0 ? p.Value() : p.Values(ARow), engine) + FParsed.Pieces[k + 1];
    }
    return text;
}

void TOPXSqlQuery::CheckSingleValues() const
{
    for (int i = 0; i < FParams.Count(); ++i) {
        if (!FParams.Items(i).Assigned())
            RaiseNoValue(FParams.Items(i).Name());
    }
}

QSqlQuery &TOPXSqlQuery::RunSingle(TOPXSqlConnection &conn, bool AReturnsRows, QSqlQuery &AOwn)
{
    const TOPXDriverConn engine = conn.Engine();
    // Forward only, and decimals as exact text, not as doubles.
    auto fresh = [&conn] {
        QSqlQuery query(conn.Database());
        query.setForwardOnly(true);
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        return query;
    };
    if (UsesLiterals(engine, AReturnsRows)) {
        AOwn = fresh();
        Run(conn, AOwn, false, LiteralText(AOwn.driver(), -1));
        return AOwn;
    }
    QVariantList binds;
    const QString text = PreparedText(conn.Database().driver(), -1, binds);
    // Qt's Firebird driver ties a prepared statement to the transaction it was prepared in, and
    // there every statement runs in a transaction (its own, or the caller's): nothing is kept.
    const bool keep = FKeepPrepared && engine != TOPXDriverConn::opxFirebird;
    const bool kept = keep && FPreparedConnection == &conn && FPreparedLink == conn.LinkSerial() && FPreparedText == text;
    QSqlQuery &query = keep ? FPrepared : AOwn;
    if (!kept) {
        FPreparedConnection = nullptr;
        query = fresh();
        ++FPreparations;
        if (!query.prepare(text))
            conn.RaiseError(query.lastError(), query.result());
    }
    for (int k = 0; k < binds.size(); ++k)
        query.bindValue(k, binds[k]);
    try {
        Run(conn, query, true, QString());
    } catch (...) {
        // Whatever failed, the next run prepares afresh.
        FPreparedConnection = nullptr;
        throw;
    }
    if (keep && !kept) {
        FPreparedText = text;
        FPreparedConnection = &conn;
        FPreparedLink = conn.LinkSerial();
    }
    return query;
}

void TOPXSqlQuery::SetKeepPrepared(bool AValue)
{
    FKeepPrepared = AValue;
    if (!AValue) {
        FPrepared = QSqlQuery();
        FPreparedConnection = nullptr;
    }
}

void TOPXSqlQuery::Open()
{
    TOPXSqlConnection &conn = ActiveConnection();
    Close();
    CheckSingleValues();
    conn.BeforeStatement();
    TStatementTransaction transaction(conn);
    QSqlQuery own;
    QSqlQuery &query = RunSingle(conn, true, own);
    if (!query.isSelect())
        throw EDatabaseError(QStringLiteral("Cannot open a statement that returns no rows: use ExecSQL for it"));

    const QSqlRecord record = query.record();
    const QString qtDriver = conn.Database().driverName();
    QList<TOPXFieldDef> defs;
    std::vector<TColumn> columns;
    for (int c = 0; c < record.count(); ++c) {
        columns.push_back(ColumnOf(qtDriver, record.field(c)));
        defs << TOPXFieldDef{record.fieldName(c), FieldTypeOf(columns.back(), record.field(c))};
    }
    QList<QVariantList> rows;
    const int count = int(defs.size());
    while (query.next()) {
        QVariantList row;
        row.reserve(count);
        for (int c = 0; c < count; ++c) {
            const TColumn &column = columns[size_t(c)];
            if (query.isNull(c))
                row << QVariant();
            else if (column.Kind == TColumnKind::PostgresDate || column.Kind == TColumnKind::PostgresDateTime)
                row << PostgresDateTimeValue(column, query, c);
            else
                row << ReadValue(column, query.value(c));
        }
        rows << std::move(row);
    }
    if (query.lastError().isValid())
        conn.RaiseError(query.lastError(), query.result());
    ReadRemainingResults(conn, query);
    // One result set at a time on some engines (FreeTDS): done with this one.
    query.finish();
    transaction.Commit();
    SetData(defs, std::move(rows));
}

void TOPXSqlQuery::ExecSQL()
{
    TOPXSqlConnection &conn = ActiveConnection();
    CheckSingleValues();
    conn.BeforeStatement();
    TStatementTransaction transaction(conn);
    QSqlQuery own;
    QSqlQuery &query = RunSingle(conn, false, own);
    FRowsAffected = query.numRowsAffected();
    ReadRemainingResults(conn, query);
    query.finish();
    transaction.Commit();
}

void TOPXSqlQuery::Execute(int ATimes, int AOffset)
{
    FRowsAffected = 0;
    if (ATimes <= AOffset)
        return;
    TOPXSqlConnection &conn = ActiveConnection();
    const TOPXDriverConn engine = conn.Engine();
    for (int i = 0; i < FParams.Count(); ++i) {
        const TParam &p = FParams.Items(i);
        if (p.DataType() == TFieldType::ftUnknown || !p.Assigned() || p.ArraySize() < ATimes)
            RaiseNoValue(p.Name());
    }
    conn.BeforeStatement();

    // All rows or none: the rows run inside the caller's transaction, or inside one of their own.
    const bool ownTransaction = !conn.InTransaction();
    if (ownTransaction)
        conn.StartTransaction(TOPXSqlConnection::TTransactionOwner::Layer);
    try {
        QSqlQuery query(conn.Database());
        query.setForwardOnly(true);
        if (UsesLiterals(engine, false)) {
            QString batch;
            int inBatch = 0;
            for (int row = AOffset; row < ATimes; ++row) {
                batch += LiteralText(query.driver(), row);
                batch += QLatin1String(";\n");
                if (++inBatch == LiteralRowsPerMessage || row == ATimes - 1) {
                    Run(conn, query, false, batch);
                    batch.clear();
                    inBatch = 0;
                }
            }
        } else {
            // One preparation serves every row whose text is the same: rows differ in their text
            // only where decimals are written into it.
            bool decimals = false;
            for (const QString &name : FParsed.Occurrences)
                decimals = decimals || IsDecimalType(FParams.FindParam(name)->DataType());
            QString prepared;
            QVariantList binds;
            for (int row = AOffset; row < ATimes; ++row) {
                if (row == AOffset || decimals) {
                    const QString text = PreparedText(query.driver(), row, binds);
                    if (row == AOffset || text != prepared) {
                        if (!query.prepare(text))
                            conn.RaiseError(query.lastError(), query.result());
                        prepared = text;
                    }
                } else {
                    binds.clear();
                    for (const QString &name : FParsed.Occurrences) {
                        const TParam &p = *FParams.FindParam(name);
                        binds << BindValue(p.DataType(), p.Values(row), engine);
                    }
                }
                for (int k = 0; k < binds.size(); ++k)
                    query.bindValue(k, binds[k]);
                Run(conn, query, true, QString());
            }
        }
        query.finish();
        FRowsAffected = ATimes - AOffset;
        if (ownTransaction)
            conn.Commit();
    } catch (...) {
        if (ownTransaction) {
            try {
                conn.Rollback();
            } catch (const Exception &) {
                // The failure of the rows is the one to report.
            }
        }
        throw;
    }
}
