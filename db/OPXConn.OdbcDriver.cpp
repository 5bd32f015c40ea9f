#include "db/OPXConn.OdbcDriver.h"

#include "db/OPXConn.Postgres.h"
#include "platform/DateTime.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriverCreator>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QTime>
#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <type_traits>
#include <vector>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

// The driver manager's wide API speaks UTF-16 in 2-byte units, as QString holds it.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "SQLWCHAR must be a UTF-16 unit");

namespace
{
// SQL Server's own types, as its drivers (FreeTDS among them) describe columns of them.
constexpr SQLSMALLINT SqlSsTime2 = -154;           // time(n)
constexpr SQLSMALLINT SqlSsTimestampOffset = -155; // datetimeoffset(n)
// A QDateTime that names an instant by its offset (or zone), rather than a zone-less reading.
bool CarriesOffset(const QDateTime &AValue)
{
    return AValue.timeSpec() == Qt::OffsetFromUTC || AValue.timeSpec() == Qt::TimeZone;
}

// "+hh:mm" of a QDateTime that carries an offset.
QString OffsetText(const QDateTime &AValue)
{
    const int offset = AValue.offsetFromUtc() / 60;
    const int magnitude = offset < 0 ? -offset : offset;
    return QString(offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) + QString::number(magnitude / 60).rightJustified(2, QLatin1Char('0'))
           + QLatin1Char(':') + QString::number(magnitude % 60).rightJustified(2, QLatin1Char('0'));
}

// SQL Server's limits of the non-max types: longer values go as (n)varchar(max) and varbinary(max).
constexpr qsizetype MaxVarChar = 8000;
constexpr qsizetype MaxWVarChar = 4000;
constexpr qsizetype MaxVarBinary = 8000;

// The size a text or binary parameter is declared with. Every value up to a type's limit is
// declared at that limit (varchar(8000), nvarchar(4000), varbinary(8000)): SQL Server caches a plan
// per declaration, so declaring each value's own length would make one plan per length of the same
// statement. Beyond the limit the long types are declared (max) whatever the size.
SQLULEN DeclaredSize(SQLSMALLINT sqlType, qsizetype length)
{
    switch (sqlType) {
    case SQL_VARCHAR:
        return SQLULEN(MaxVarChar);
    case SQL_WVARCHAR:
        return SQLULEN(MaxWVarChar);
    case SQL_VARBINARY:
        return SQLULEN(MaxVarBinary);
    default:
        return SQLULEN(qMax<qsizetype>(length, 1));
    }
}

// The first piece of every long value is read into a buffer of the result's, so that a short
// value costs one allocation (its own) and a long one grows from there.
constexpr qsizetype FirstPieceBytes = 64 * 1024;

constexpr int DefaultLoginTimeout = 15;

const QString LoginTimeoutOption = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT");
const QString ConnectionTimeoutOption = QStringLiteral("SQL_ATTR_CONNECTION_TIMEOUT");

SQLWCHAR *Wide(const QString &text)
{
    return reinterpret_cast<SQLWCHAR *>(const_cast<char16_t *>(reinterpret_cast<const char16_t *>(text.utf16())));
}

QString FromWide(const SQLWCHAR *text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

bool Succeeded(SQLRETURN r)
{
    return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
}

// The diagnostic records that a failed call left on its handle.
struct TDiagnostics
{
    QStringList States;
    QStringList Messages;
    QString Native;
};

TDiagnostics ReadDiagnostics(SQLSMALLINT AType, SQLHANDLE AHandle)
{
    TDiagnostics result;
    if (!AHandle)
        return result;
    std::vector<SQLWCHAR> message(1024);
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLRETURN r = SQLGetDiagRecW(AType, AHandle, record, state, &native, message.data(), SQLSMALLINT(message.size()),
                                     &length);
        if (r == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(message.size())) {
            message.resize(size_t(length) + 1);
            r = SQLGetDiagRecW(AType, AHandle, record, state, &native, message.data(), SQLSMALLINT(message.size()),
                               &length);
        }
        if (!Succeeded(r))
            break;
        const QString text = FromWide(message.data(), qMin<qsizetype>(length, qsizetype(message.size()) - 1)).trimmed();
        if (record == 1)
            result.Native = QString::number(native);
        result.States << FromWide(state, SQL_SQLSTATE_SIZE);
        // Some drivers repeat a record word for word (once per layer that saw it).
        if (!text.isEmpty() && !result.Messages.contains(text))
            result.Messages << text;
    }
    return result;
}


// A failure as a QSqlError. The link counts as gone on an SQLSTATE of class 08 (connection
// exception) or on the driver's word: FreeTDS, on a server that died, first reports a general
// error (S1000, "Unknown error") and marks the connection dead.
QSqlError ErrorOf(const QString &AWhat, const TDiagnostics &ADiagnostics, SQLHDBC AConnection,
                  QSqlError::ErrorType AType)
{
    bool lost = false;
    for (const QString &state : ADiagnostics.States)
        lost = lost || state.startsWith(QLatin1String("08"));
    if (!lost && AType != QSqlError::ConnectionError)
        lost = OPXOdbcConnectionDead(AConnection);
    return QSqlError(AWhat, ADiagnostics.Messages.join(QLatin1Char(' ')), lost ? QSqlError::ConnectionError : AType,
                     ADiagnostics.Native);
}

// A value for an ODBC connection string: as it is when it reads back the same, braced (closing
// braces doubled) otherwise. Not every driver takes braces off (psqlODBC keeps them).
QString ConnectionValue(const QString &AValue)
{
    const bool plain = !AValue.contains(QLatin1Char(';')) && !AValue.contains(QLatin1Char('{'))
                       && !AValue.contains(QLatin1Char('}')) && AValue.trimmed() == AValue;
    if (plain)
        return AValue;
    QString value = AValue;
    return QLatin1Char('{') + value.replace(QLatin1Char('}'), QLatin1String("}}")) + QLatin1Char('}');
}

bool IsAscii(const QString &AText)
{
    for (const QChar c : AText) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Qt's drivers take a null QString, QByteArray, date or time as NULL, whatever the QVariant says.
bool IsNullValue(const QVariant &AValue)
{
    if (!AValue.isValid() || AValue.isNull())
        return true;
    switch (AValue.metaType().id()) {
    case QMetaType::QString:
        return AValue.toString().isNull();
    case QMetaType::QByteArray:
        return AValue.toByteArray().isNull();
    case QMetaType::QDate:
        return !AValue.toDate().isValid();
    case QMetaType::QTime:
        return !AValue.toTime().isValid();
    case QMetaType::QDateTime:
        // A zone-less date-time that the local zone skips is an invalid local QDateTime, and no NULL.
        return !AValue.toDateTime().date().isValid();
    default:
        return false;
    }
}

// A fraction of a second of `digits` decimal digits in milliseconds, rounded to the nearest one but
// never up into the next second: SQL Server's datetime keeps three-hundredths of a second, which
// FreeTDS hands over as 0.9966666 s for what SQL Server shows as .997, while 23:59:59.9999999 (the
// end of a day in a datetime2) must stay on its day.
// A date of the calendar that date-times here are kept in: years 1 to 9999. ODBC drivers hand over
// what is no such date (a zero date, PostgreSQL's -infinity) as fields out of range.
bool IsCalendarDate(const QDate &ADate)
{
    return ADate.isValid() && ADate.year() >= 1 && ADate.year() <= 9999;
}

int Milliseconds(quint32 AFraction, int ADigits)
{
    quint64 scaled = AFraction;
    for (int d = ADigits; d < 9; ++d)
        scaled *= 10; // nanoseconds
    return int(qMin<quint64>((scaled + 500000) / 1000000, 999));
}

// "hh:mm:ss[.fffffff]" (time, SQL Server's time(n)) to a QTime, to the millisecond.
bool ParseTime(QStringView AText, QTime &ATime)
{
    const QStringView text = AText.trimmed();
    if (text.size() < 8 || text[2] != QLatin1Char(':') || text[5] != QLatin1Char(':'))
        return false;
    bool okH = false, okM = false, okS = false;
    const int h = text.mid(0, 2).toInt(&okH);
    const int m = text.mid(3, 2).toInt(&okM);
    const int s = text.mid(6, 2).toInt(&okS);
    quint32 fraction = 0;
    int digits = 0;
    if (text.size() > 8) {
        if (text[8] != QLatin1Char('.'))
            return false;
        for (qsizetype i = 9; i < text.size(); ++i) {
            if (!text[i].isDigit())
                return false;
            if (digits < 9) {
                fraction = fraction * 10 + quint32(text[i].digitValue());
                ++digits;
            }
        }
    }
    if (!okH || !okM || !okS)
        return false;
    ATime = QTime(h, m, s, Milliseconds(fraction, digits));
    return ATime.isValid();
}

// SQL Server's datetimeoffset as text, "yyyy-MM-dd hh:mm:ss[.fffffff] [+-]hh:mm".
QVariant ParseDateTimeOffset(const QString &AText)
{
    const QString text = AText.trimmed();
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const qsizetype zone = text.lastIndexOf(QLatin1Char(' '));
    QTime time;
    if (!date.isValid() || zone <= 11 || !ParseTime(QStringView(text).mid(11, zone - 11), time))
        return text;
    const QStringView offset = QStringView(text).mid(zone + 1);
    if (offset.size() != 6 || (offset[0] != QLatin1Char('+') && offset[0] != QLatin1Char('-')))
        return text;
    const int seconds = (offset.mid(1, 2).toInt() * 60 + offset.mid(4, 2).toInt()) * 60;
    return QDateTime(date, time, QTimeZone(offset[0] == QLatin1Char('-') ? -seconds : seconds));
}

struct TConnectOptions
{
    int LoginTimeout = DefaultLoginTimeout;
    int ConnectionTimeout = -1; // -1: as the login timeout
    QString Error;
};

TConnectOptions ParseConnectOptions(const QString &AText)
{
    TConnectOptions options;
    for (const QString &entry : AText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString item = entry.trimmed();
        if (item.isEmpty())
            continue;
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        const QString name = item.left(eq).trimmed();
        bool ok = false;
        const int value = eq < 0 ? -1 : item.mid(eq + 1).trimmed().toInt(&ok);
        if (!ok || value < 0) {
            options.Error = QStringLiteral("Invalid connect option \"%1\": expected %2=<seconds>").arg(item, name);
            return options;
        }
        if (name.compare(LoginTimeoutOption, Qt::CaseInsensitive) == 0) {
            options.LoginTimeout = value;
        } else if (name.compare(ConnectionTimeoutOption, Qt::CaseInsensitive) == 0) {
            options.ConnectionTimeout = value;
        } else {
            options.Error = QStringLiteral("Unknown connect option \"%1\"").arg(name);
            return options;
        }
    }
    if (options.ConnectionTimeout < 0)
        options.ConnectionTimeout = options.LoginTimeout;
    return options;
}

// How a column's values are read, by its ODBC type and the numerical precision policy.
enum class TRead
{
    Text,
    Binary,
    Int,
    BigInt,
    Bool,
    Double,
    DecimalText,
    Date,
    Time,
    TimeStamp,
    TimeStampOffset
};

struct TColumn
{
    TRead Read = TRead::Text;
    QMetaType Meta;
};

TColumn ColumnOf(SQLSMALLINT AType, QSql::NumericalPrecisionPolicy APolicy)
{
    switch (AType) {
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return {TRead::Binary, QMetaType::fromType<QByteArray>()};
    case SQL_BIT:
        return {TRead::Bool, QMetaType::fromType<bool>()};
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
        return {TRead::Int, QMetaType::fromType<int>()};
    case SQL_BIGINT:
        return {TRead::BigInt, QMetaType::fromType<qlonglong>()};
    // A binary floating-point value is exact as a double, whatever the policy.
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return {TRead::Double, QMetaType::fromType<double>()};
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        switch (APolicy) {
        case QSql::LowPrecisionInt32:
            return {TRead::Int, QMetaType::fromType<int>()};
        case QSql::LowPrecisionInt64:
            return {TRead::BigInt, QMetaType::fromType<qlonglong>()};
        case QSql::LowPrecisionDouble:
            return {TRead::Double, QMetaType::fromType<double>()};
        case QSql::HighPrecision:
            break;
        }
        return {TRead::DecimalText, QMetaType::fromType<QString>()};
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return {TRead::Date, QMetaType::fromType<QDate>()};
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case SqlSsTime2:
        return {TRead::Time, QMetaType::fromType<QTime>()};
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return {TRead::TimeStamp, QMetaType::fromType<QDateTime>()};
    case SqlSsTimestampOffset:
        return {TRead::TimeStampOffset, QMetaType::fromType<QDateTime>()};
    default:
        // Text of every kind, GUIDs, XML, intervals and whatever else the driver can give as text.
        return {TRead::Text, QMetaType::fromType<QString>()};
    }
}

// An empty value that is not a null one: empty text is not NULL.
template <typename TContainer>
TContainer EmptyOf()
{
    if constexpr (std::is_same_v<TContainer, QString>)
        return QString(QLatin1String(""));
    else
        return QByteArray("");
}

// A bound parameter's value, kept until the statement is done with it.
struct TParam
{
    QByteArray Bytes;
    QString Text;
    union {
        SQLINTEGER Int;
        SQLBIGINT BigInt;
        SQLDOUBLE Double;
        SQLCHAR Bit;
        SQL_DATE_STRUCT Date;
        SQL_TIMESTAMP_STRUCT TimeStamp;
    } Fixed = {};
    SQLLEN Indicator = 0;
};
} // namespace

class TOPXOdbcResult final : public QSqlResult
{
public:
    explicit TOPXOdbcResult(const TOPXOdbcDriver *ADriver)
        : QSqlResult(ADriver)
    {
    }

    ~TOPXOdbcResult() override
    {
        if (const TOPXOdbcDriver *driver = Driver())
            driver->Forget(this);
        Release();
    }

    QVariant handle() const override
    {
        return QVariant::fromValue<SQLHANDLE>(FStmt);
    }

    QStringList LastStates() const
    {
        return FLastStates;
    }

    // The connection goes away, and its statements with it.
    void Release()
    {
        if (FStmt) {
            SQLFreeHandle(SQL_HANDLE_STMT, FStmt);
            FStmt = nullptr;
        }
        FPrepared = false;
        FParams.clear();
        ClearColumns();
        setActive(false);
    }

protected:
    bool reset(const QString &AQuery) override;
    bool prepare(const QString &AQuery) override;
    bool exec() override;
    QVariant data(int AIndex) override;
    bool isNull(int AIndex) override;
    bool fetch(int AIndex) override;
    bool fetchNext() override;
    bool fetchPrevious() override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override
    {
        return -1;
    }
    int numRowsAffected() override
    {
        return FRowsAffected > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(FRowsAffected);
    }
    QSqlRecord record() const override
    {
        return isActive() && isSelect() ? FRecord : QSqlRecord();
    }
    void detachFromResultSet() override;
    bool nextResult() override;

private:
    const TOPXOdbcDriver *Driver() const
    {
        return static_cast<const TOPXOdbcDriver *>(driver());
    }
    SQLHDBC Connection() const
    {
        const TOPXOdbcDriver *driver = Driver();
        return driver ? driver->FDbc : nullptr;
    }
    bool PostgresDbms() const
    {
        const TOPXOdbcDriver *driver = Driver();
        return driver && driver->Dbms() == QSqlDriver::PostgreSQL;
    }

    bool EnsureStatement();
    void Restart();
    void CloseCursor();
    void ClearColumns();
    bool Fail(const QString &AWhat, QSqlError::ErrorType AType);
    void FailWithoutRecords(const QString &AWhat, const QString &AText);
    bool BindParameters();
    bool AfterExecute(SQLRETURN AReturn);
    bool SettleResult();
    bool DescribeColumns(SQLSMALLINT ACount);
    bool ReadUpTo(int AIndex);
    bool ReadColumn(int AIndex);
    // Moves the ODBC driver's cursor to its next row; false at the end (FNoMoreRows) or on a
    // failure (then with the error, and the result closed).
    bool FetchFromDriver();
    // A scrollable result: fetches one more row from the ODBC driver and keeps it whole; false at
    // the end or on a failure (then with the error, and the result closed).
    bool KeepNextRow();
    // A scrollable result: lands on row ARow, fetching and keeping rows up to it; false, without
    // moving, when the result has no such row.
    bool MoveTo(int ARow);
    template <typename TContainer, int AUnit, int ATerminator>
    bool ReadLong(SQLUSMALLINT AColumn, SQLSMALLINT ACType, TContainer &AValue, bool &ANull);

    SQLHSTMT FStmt = nullptr;
    bool FPrepared = false;
    SQLLEN FRowsAffected = -1;
    QStringList FLastStates;
    std::vector<TParam> FParams;

    std::vector<TColumn> FColumns;
    QSqlRecord FRecord;
    // The current row's values read so far (columns 0 .. FRead-1), in the driver's order.
    std::vector<QVariant> FValues;
    std::vector<char> FNulls;
    int FRead = 0;
    QByteArray FFirstPiece;
    // psqlODBC hands PostgreSQL's infinity over as 9999-12-31 23:59:59, which is also a value that
    // many programs store for "no end", in every form that reads a date-time. Read as a double, it
    // hands over what C's strtod makes of the server's own text: infinite for infinity and
    // -infinity, the year for any real value. So on PostgreSQL each timestamp column is bound as a
    // double too, which every fetch fills, and is then read as a date-time with SQLGetData.
    std::vector<double> FInfinityProbes;
    std::vector<SQLLEN> FInfinityProbeLengths;
    std::vector<char> FProbed;

    // A result left scrollable (QSqlQuery's default, and what QSqlQueryModel reads by seeking) keeps
    // every row it has fetched, read whole, and moves back to any of them in memory: the ODBC
    // drivers' own scrollable cursors cost FreeTDS a server cursor and a round trip to the server
    // for every move. A forward-only result (the layer's own reads) keeps nothing but the current
    // row, read column by column as asked for.
    bool FScrollable = false;
    // The rows kept (FKeptRows of them, FColumns.size() values each, one row after another) and
    // their NULL flags.
    std::vector<QVariant> FKeptValues;
    std::vector<char> FKeptNulls;
    int FKeptRows = 0;
    // The ODBC driver has no row after the last one it gave.
    bool FNoMoreRows = false;
};

namespace
{
std::once_flag MetaTypeOnce;
} // namespace

// ---- TOPXOdbcDriver -----------------------------------------------------------------------------

TOPXOdbcDriver::TOPXOdbcDriver(QObject *AParent)
    : QSqlDriver(AParent)
{
    // The name the layer (and anybody used to Qt's ODBC driver) knows the handles by.
    std::call_once(MetaTypeOnce, [] { qRegisterMetaType<SQLHANDLE>("SQLHANDLE"); });
}

TOPXOdbcDriver::~TOPXOdbcDriver()
{
    close();
}

bool TOPXOdbcDriver::hasFeature(DriverFeature AFeature) const
{
    switch (AFeature) {
    case Transactions:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LowPrecisionNumbers:
    case FinishQuery:
    case MultipleResultSets:
        return true;
    case QuerySize:
    case NamedPlaceholders:
    case LastInsertId:
    case BatchOperations:
    case SimpleLocking:
    case EventNotifications:
    case CancelQuery:
        return false;
    }
    return false;
}

bool TOPXOdbcDriver::open(const QString &ADatabase, const QString &AUser, const QString &APassword, const QString &,
                          int, const QString &AConnectOptions)
{
    if (isOpen())
        close();
    FLastStates.clear();
    auto fail = [this](const QString &what, const TDiagnostics &diagnostics) {
        FLastStates = diagnostics.States;
        setLastError(ErrorOf(what, diagnostics, nullptr, QSqlError::ConnectionError));
        close();
        setOpenError(true);
        return false;
    };

    const TConnectOptions options = ParseConnectOptions(AConnectOptions);
    if (!options.Error.isEmpty()) {
        TDiagnostics diagnostics;
        diagnostics.Messages << options.Error;
        return fail(QStringLiteral("Unable to connect"), diagnostics);
    }

    SQLHENV env = nullptr;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        TDiagnostics diagnostics;
        diagnostics.Messages << QStringLiteral("The ODBC driver manager could not allocate an environment");
        return fail(QStringLiteral("Unable to connect"), diagnostics);
    }
    FEnv = env;
    if (!Succeeded(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
        return fail(QStringLiteral("Unable to connect"), ReadDiagnostics(SQL_HANDLE_ENV, env));
    SQLHDBC dbc = nullptr;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)))
        return fail(QStringLiteral("Unable to connect"), ReadDiagnostics(SQL_HANDLE_ENV, env));
    FDbc = dbc;

    // A server that accepts the connection and never answers would otherwise hold the caller for
    // as long as the system's TCP timeouts last. Drivers that do not know an attribute say so and
    // go on without it.
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(options.LoginTimeout)), 0);
    SQLSetConnectAttr(dbc, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(options.ConnectionTimeout)), 0);

    QString text = ADatabase;
    if (!AUser.isEmpty() || !APassword.isEmpty()) {
        if (!text.isEmpty() && !text.endsWith(QLatin1Char(';')))
            text += QLatin1Char(';');
        if (!AUser.isEmpty())
            text += QStringLiteral("UID=") + ConnectionValue(AUser) + QLatin1Char(';');
        if (!APassword.isEmpty())
            text += QStringLiteral("PWD=") + ConnectionValue(APassword) + QLatin1Char(';');
    }
    SQLWCHAR completed[1024];
    SQLSMALLINT completedLength = 0;
    const SQLRETURN r = SQLDriverConnectW(dbc, nullptr, Wide(text), SQLSMALLINT(text.size()), completed,
                                          SQLSMALLINT(std::size(completed)), &completedLength, SQL_DRIVER_NOPROMPT);
    if (!Succeeded(r))
        return fail(QStringLiteral("Unable to connect"), ReadDiagnostics(SQL_HANDLE_DBC, dbc));
    FConnected = true;

    SQLWCHAR name[256] = {};
    SQLSMALLINT nameBytes = 0;
    if (Succeeded(SQLGetInfoW(dbc, SQL_DBMS_NAME, name, SQLSMALLINT(sizeof(name)), &nameBytes)))
        FDbmsName = FromWide(name, qMin<qsizetype>(nameBytes / qsizetype(sizeof(SQLWCHAR)), qsizetype(std::size(name)) - 1));
    FDbms = FDbmsName.contains(QLatin1String("Microsoft SQL Server"), Qt::CaseInsensitive) ? MSSqlServer
            : FDbmsName.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0     ? PostgreSQL
                                                                                           : UnknownDbms;

    // A PostgreSQL session shows a timestamp with time zone in its own zone, which is the server's
    // unless told: it is told the machine's, at every connect, so that such a value reads as the
    // wall clock that was written.
    if (FDbms == PostgreSQL) {
        QString problem;
        const QString sql = OPXPostgresSessionZoneSql(problem);
        if (sql.isEmpty()) {
            TDiagnostics diagnostics;
            diagnostics.Messages << problem;
            return fail(QStringLiteral("Unable to connect"), diagnostics);
        }
        SQLHSTMT stmt = nullptr;
        if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)))
            return fail(QStringLiteral("Unable to connect"), ReadDiagnostics(SQL_HANDLE_DBC, dbc));
        const SQLRETURN set = SQLExecDirectW(stmt, Wide(sql), SQLINTEGER(sql.size()));
        const TDiagnostics diagnostics = Succeeded(set) ? TDiagnostics() : ReadDiagnostics(SQL_HANDLE_STMT, stmt);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        if (!Succeeded(set))
            return fail(QStringLiteral("Unable to give the session the machine's time zone (%1)").arg(sql), diagnostics);
    }

    setOpen(true);
    setOpenError(false);
    return true;
}

void TOPXOdbcDriver::close()
{
    for (TOPXOdbcResult *result : std::as_const(FResults))
        result->Release();
    if (FDbc) {
        if (FConnected) {
            // Some drivers refuse to disconnect inside a transaction; whatever it held is not kept.
            SQLUINTEGER autoCommit = SQL_AUTOCOMMIT_ON;
            if (Succeeded(SQLGetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT, &autoCommit, 0, nullptr))
                && autoCommit == SQL_AUTOCOMMIT_OFF)
                SQLEndTran(SQL_HANDLE_DBC, FDbc, SQL_ROLLBACK);
            SQLDisconnect(FDbc);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
        FDbc = nullptr;
    }
    if (FEnv) {
        SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
        FEnv = nullptr;
    }
    FConnected = false;
    FDbms = UnknownDbms;
    FDbmsName.clear();
    setOpen(false);
    setOpenError(false);
}

QSqlResult *TOPXOdbcDriver::createResult() const
{
    auto *result = new TOPXOdbcResult(this);
    FResults.append(result);
    return result;
}

void TOPXOdbcDriver::Forget(TOPXOdbcResult *AResult) const
{
    FResults.removeOne(AResult);
}

bool TOPXOdbcDriver::SetAutoCommit(bool AOn, const QString &AWhat)
{
    const SQLRETURN r = SQLSetConnectAttr(
        FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(AOn ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), 0);
    if (Succeeded(r))
        return true;
    const TDiagnostics diagnostics = ReadDiagnostics(SQL_HANDLE_DBC, FDbc);
    FLastStates = diagnostics.States;
    setLastError(ErrorOf(AWhat, diagnostics, FDbc, QSqlError::TransactionError));
    return false;
}

bool TOPXOdbcDriver::beginTransaction()
{
    FLastStates.clear();
    if (!isOpen() || !FDbc) {
        setLastError(QSqlError(QStringLiteral("Unable to begin transaction"), QStringLiteral("The connection is not open"),
                               QSqlError::ConnectionError));
        return false;
    }
    return SetAutoCommit(false, QStringLiteral("Unable to begin transaction"));
}

bool TOPXOdbcDriver::EndTransaction(bool ACommit)
{
    const QString what = ACommit ? QStringLiteral("Unable to commit transaction")
                                 : QStringLiteral("Unable to roll back transaction");
    FLastStates.clear();
    if (!isOpen() || !FDbc) {
        setLastError(QSqlError(what, QStringLiteral("The connection is not open"), QSqlError::ConnectionError));
        return false;
    }
    const SQLRETURN r = SQLEndTran(SQL_HANDLE_DBC, FDbc, ACommit ? SQL_COMMIT : SQL_ROLLBACK);
    if (!Succeeded(r)) {
        // Auto-commit stays off: switching it on would commit whatever the failed call left open.
        const TDiagnostics diagnostics = ReadDiagnostics(SQL_HANDLE_DBC, FDbc);
        FLastStates = diagnostics.States;
        setLastError(ErrorOf(what, diagnostics, FDbc, QSqlError::TransactionError));
        return false;
    }
    return SetAutoCommit(true, what);
}

bool TOPXOdbcDriver::commitTransaction()
{
    return EndTransaction(true);
}

bool TOPXOdbcDriver::rollbackTransaction()
{
    return EndTransaction(false);
}

QVariant TOPXOdbcDriver::handle() const
{
    return QVariant::fromValue<SQLHANDLE>(FDbc);
}

QString TOPXOdbcDriver::escapeIdentifier(const QString &AIdentifier, IdentifierType AType) const
{
    if (AIdentifier.isEmpty() || isIdentifierEscaped(AIdentifier, AType))
        return AIdentifier;
    QString name = AIdentifier;
    if (FDbms == MSSqlServer)
        return QLatin1Char('[') + name.replace(QLatin1Char(']'), QLatin1String("]]")) + QLatin1Char(']');
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

bool TOPXOdbcDriver::isIdentifierEscaped(const QString &AIdentifier, IdentifierType AType) const
{
    if (FDbms == MSSqlServer && AIdentifier.size() > 2 && AIdentifier.startsWith(QLatin1Char('['))
        && AIdentifier.endsWith(QLatin1Char(']')))
        return true;
    return QSqlDriver::isIdentifierEscaped(AIdentifier, AType);
}

QString TOPXOdbcDriver::formatValue(const QSqlField &AField, bool ATrimStrings) const
{
    const QVariant value = AField.value();
    if (AField.isNull() || IsNullValue(value))
        return QStringLiteral("NULL");
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    // SQL Server's drivers (FreeTDS) turn the ODBC escapes into plain strings, which a select list
    // keeps as text: the value is cast there, from the forms that no DATEFORMAT or language
    // setting reads otherwise. Elsewhere the escapes, which each driver makes its engine's literal.
    case QMetaType::QDate: {
        const QString date = value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return FDbms == MSSqlServer ? QStringLiteral("CAST('%1' AS date)").arg(date) : QStringLiteral("{d '%1'}").arg(date);
    }
    case QMetaType::QTime:
        return QLatin1Char('\'') + value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char('\'');
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (FDbms == MSSqlServer && CarriesOffset(dt))
            return QStringLiteral("CAST('%1%2' AS datetimeoffset)").arg(WallClockText(dt, QLatin1Char('T')), OffsetText(dt));
        return FDbms == MSSqlServer ? QStringLiteral("CAST('%1' AS datetime2)").arg(WallClockText(dt, QLatin1Char('T')))
                                    : QStringLiteral("{ts '%1'}").arg(WallClockText(dt));
    }
    case QMetaType::QByteArray:
        if (FDbms == MSSqlServer)
            return QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex());
        return QSqlDriver::formatValue(AField, ATrimStrings);
    case QMetaType::QString: {
        QString text = value.toString();
        if (ATrimStrings) {
            qsizetype end = text.size();
            while (end > 0 && text[end - 1] == QLatin1Char(' '))
                --end;
            text.truncate(end);
        }
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        // SQL Server turns a literal without N into the database's code page.
        const bool national = FDbms == MSSqlServer && !IsAscii(text);
        return (national ? QStringLiteral("N'") : QStringLiteral("'")) + text + QLatin1Char('\'');
    }
    default:
        return QSqlDriver::formatValue(AField, ATrimStrings);
    }
}

// ---- TOPXOdbcResult -----------------------------------------------------------------------------

bool TOPXOdbcResult::EnsureStatement()
{
    if (FStmt)
        return true;
    const TOPXOdbcDriver *driver = Driver();
    if (!driver || !driver->isOpen() || !driver->FDbc) {
        FLastStates.clear();
        setLastError(QSqlError(QStringLiteral("Unable to allocate statement"), QStringLiteral("The connection is not open"),
                               QSqlError::ConnectionError));
        return false;
    }
    SQLHSTMT stmt = nullptr;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, driver->FDbc, &stmt))) {
        const TDiagnostics diagnostics = ReadDiagnostics(SQL_HANDLE_DBC, driver->FDbc);
        FLastStates = diagnostics.States;
        setLastError(ErrorOf(QStringLiteral("Unable to allocate statement"), diagnostics, driver->FDbc,
                             QSqlError::StatementError));
        return false;
    }
    FStmt = stmt;
    // A forward-only, read-only cursor: FreeTDS then reads results as the server sends them and
    // opens no server cursor. Both are the ODBC defaults; a driver that knows no better ignores them.
    SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_CURSOR_FORWARD_ONLY)), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_CONCUR_READ_ONLY)), 0);
    return true;
}

void TOPXOdbcResult::ClearColumns()
{
    // The bound probes go before their buffers do.
    if (FStmt && !FProbed.empty())
        SQLFreeStmt(FStmt, SQL_UNBIND);
    FInfinityProbes.clear();
    FInfinityProbeLengths.clear();
    FProbed.clear();
    FColumns.clear();
    FRecord.clear();
    FValues.clear();
    FNulls.clear();
    FRead = 0;
    FKeptValues.clear();
    FKeptNulls.clear();
    FKeptRows = 0;
    FNoMoreRows = false;
}

void TOPXOdbcResult::CloseCursor()
{
    // SQL_CLOSE closes the cursor and throws away every result still pending, without the error
    // that SQLCloseCursor gives when there is none: the connection is free for the next statement
    // (FreeTDS serves one pending result per connection).
    if (FStmt)
        SQLFreeStmt(FStmt, SQL_CLOSE);
    ClearColumns();
}

bool TOPXOdbcResult::Fail(const QString &AWhat, QSqlError::ErrorType AType)
{
    TDiagnostics diagnostics = ReadDiagnostics(SQL_HANDLE_STMT, FStmt);
    if (diagnostics.States.isEmpty())
        diagnostics = ReadDiagnostics(SQL_HANDLE_DBC, Connection());
    FLastStates = diagnostics.States;
    setLastError(ErrorOf(AWhat, diagnostics, Connection(), AType));
    return false;
}

void TOPXOdbcResult::FailWithoutRecords(const QString &AWhat, const QString &AText)
{
    FLastStates.clear();
    setLastError(QSqlError(AWhat, AText, QSqlError::StatementError));
}

void TOPXOdbcResult::Restart()
{
    // Qt's prepared exec() leaves the position where the last result left it (past its end, say).
    FLastStates.clear();
    FRowsAffected = -1;
    CloseCursor();
    setAt(QSql::BeforeFirstRow);
    setSelect(false);
    setActive(false);
    // Asked for before each execution (QSqlQuery::setForwardOnly), so read here.
    FScrollable = !isForwardOnly();
}

bool TOPXOdbcResult::reset(const QString &AQuery)
{
    Restart();
    FPrepared = false;
    FParams.clear();
    if (!EnsureStatement())
        return false;
    // Values bound for an earlier prepared statement would go with this one.
    SQLFreeStmt(FStmt, SQL_RESET_PARAMS);
    const SQLRETURN r = SQLExecDirectW(FStmt, Wide(AQuery), SQLINTEGER(AQuery.size()));
    return AfterExecute(r);
}

bool TOPXOdbcResult::prepare(const QString &AQuery)
{
    Restart();
    FPrepared = false;
    FParams.clear();
    if (!EnsureStatement())
        return false;
    SQLFreeStmt(FStmt, SQL_RESET_PARAMS);
    const SQLRETURN r = SQLPrepareW(FStmt, Wide(AQuery), SQLINTEGER(AQuery.size()));
    if (!Succeeded(r)) {
        Fail(QStringLiteral("Unable to prepare statement"), QSqlError::StatementError);
        CloseCursor();
        return false;
    }
    FPrepared = true;
    return true;
}

bool TOPXOdbcResult::exec()
{
    Restart();
    if (!FStmt || !FPrepared) {
        FailWithoutRecords(QStringLiteral("Unable to execute statement"), QStringLiteral("The statement is not prepared"));
        return false;
    }
    SQLFreeStmt(FStmt, SQL_RESET_PARAMS);
    if (!BindParameters()) {
        SQLFreeStmt(FStmt, SQL_RESET_PARAMS);
        FParams.clear();
        return false;
    }
    const SQLRETURN r = SQLExecute(FStmt);
    return AfterExecute(r);
}

bool TOPXOdbcResult::BindParameters()
{
    const QList<QVariant> &values = boundValues();
    // Sized once: ODBC keeps pointers into these until the statement is done with them.
    FParams.clear();
    FParams.resize(size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &value = values[i];
        TParam &p = FParams[size_t(i)];
        const bool null = IsNullValue(value);
        p.Indicator = null ? SQL_NULL_DATA : 0;
        SQLSMALLINT cType = SQL_C_CHAR;
        SQLSMALLINT sqlType = SQL_VARCHAR;
        SQLULEN columnSize = 1;
        SQLSMALLINT digits = 0;
        SQLPOINTER buffer = nullptr;
        SQLLEN bufferLength = 0;

        const int type = value.metaType().id();
        switch (type) {
        case QMetaType::Bool:
            cType = SQL_C_BIT;
            sqlType = SQL_BIT;
            p.Fixed.Bit = value.toBool() ? 1 : 0;
            buffer = &p.Fixed.Bit;
            break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            cType = SQL_C_SLONG;
            sqlType = SQL_INTEGER;
            columnSize = 10;
            p.Fixed.Int = value.toInt();
            buffer = &p.Fixed.Int;
            break;
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            columnSize = 19;
            p.Fixed.BigInt = value.toLongLong();
            buffer = &p.Fixed.BigInt;
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max())) {
                cType = SQL_C_SBIGINT;
                sqlType = SQL_BIGINT;
                columnSize = 19;
                p.Fixed.BigInt = value.toLongLong();
                buffer = &p.Fixed.BigInt;
            } else {
                // Beyond every signed integer type the engines have: an exact decimal.
                p.Bytes = QByteArray::number(value.toULongLong());
                cType = SQL_C_CHAR;
                sqlType = SQL_DECIMAL;
                columnSize = 20;
                buffer = p.Bytes.data();
                bufferLength = p.Bytes.size();
                if (!null)
                    p.Indicator = p.Bytes.size();
            }
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            columnSize = 15;
            p.Fixed.Double = value.toDouble();
            buffer = &p.Fixed.Double;
            break;
        case QMetaType::QDate: {
            const QDate date = value.toDate();
            cType = SQL_C_TYPE_DATE;
            sqlType = SQL_TYPE_DATE;
            columnSize = 10;
            p.Fixed.Date = {SQLSMALLINT(date.year()), SQLUSMALLINT(date.month()), SQLUSMALLINT(date.day())};
            buffer = &p.Fixed.Date;
            break;
        }
        case QMetaType::QTime: {
            // ODBC's time structure has no fraction: the time goes as a timestamp of the day 0 that
            // keeps it, into a time with milliseconds.
            const QTime time = value.toTime();
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIME;
            columnSize = 12;
            digits = 3;
            p.Fixed.TimeStamp = {1900,
                                 1,
                                 1,
                                 SQLUSMALLINT(time.hour()),
                                 SQLUSMALLINT(time.minute()),
                                 SQLUSMALLINT(time.second()),
                                 SQLUINTEGER(time.msec()) * 1000000u};
            buffer = &p.Fixed.TimeStamp;
            break;
        }
        case QMetaType::QDateTime: {
            // Zone-less, as written: the date and time the QDateTime shows, also where the local
            // zone skips them. One that carries an offset goes to SQL Server with its offset, so
            // that a datetimeoffset column keeps its instant.
            const QDateTime dt = value.toDateTime();
            const QDate date = dt.date();
            const QTime time = dt.time().isValid() ? dt.time() : QTime(0, 0);
            if (Driver()->Dbms() == QSqlDriver::MSSqlServer && CarriesOffset(dt)) {
                // FreeTDS binds no datetimeoffset of its own: the value goes as text in the form
                // SQL Server reads one from, "yyyy-mm-dd hh:mm:ss.fff +hh:mm", and the server
                // converts it where it is stored or compared.
                p.Bytes = (WallClockText(dt) + QLatin1Char(' ') + OffsetText(dt)).toLatin1();
                cType = SQL_C_CHAR;
                sqlType = SQL_VARCHAR;
                columnSize = DeclaredSize(sqlType, p.Bytes.size());
                buffer = p.Bytes.data();
                bufferLength = p.Bytes.size();
                if (!null)
                    p.Indicator = bufferLength;
                break;
            }
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            // "yyyy-mm-dd hh:mm:ss.fffffff": 7 digits of fraction, so that no driver rounds the
            // milliseconds away (FreeTDS sends datetime2(7)).
            columnSize = 27;
            digits = 7;
            p.Fixed.TimeStamp = {SQLSMALLINT(date.year()),
                                 SQLUSMALLINT(date.month()),
                                 SQLUSMALLINT(date.day()),
                                 SQLUSMALLINT(time.hour()),
                                 SQLUSMALLINT(time.minute()),
                                 SQLUSMALLINT(time.second()),
                                 SQLUINTEGER(time.msec()) * 1000000u};
            buffer = &p.Fixed.TimeStamp;
            break;
        }
        case QMetaType::QByteArray:
            p.Bytes = value.toByteArray();
            cType = SQL_C_BINARY;
            sqlType = p.Bytes.size() > MaxVarBinary ? SQL_LONGVARBINARY : SQL_VARBINARY;
            columnSize = DeclaredSize(sqlType, p.Bytes.size());
            buffer = const_cast<char *>(p.Bytes.constData());
            bufferLength = p.Bytes.size();
            if (!null)
                p.Indicator = p.Bytes.size();
            break;
        default: {
            // Text, and whatever else has a text form (a decimal held as text is just text).
            if (!value.isValid()) {
                // A NULL of no known type.
                break;
            }
            if (type != QMetaType::QString && !value.canConvert<QString>()) {
                FailWithoutRecords(QStringLiteral("Unable to bind value"),
                                   QStringLiteral("Parameter %1: a value of type %2 cannot be sent")
                                       .arg(i + 1)
                                       .arg(QString::fromLatin1(value.metaType().name())));
                return false;
            }
            p.Text = value.toString();
            const qsizetype length = p.Text.size();
            if (IsAscii(p.Text)) {
                // Plain ASCII reads the same in every code page, and an 8-bit parameter lets SQL
                // Server seek an index of a varchar column (an nvarchar one would make it convert
                // every row of the column instead).
                p.Bytes = p.Text.toLatin1();
                p.Text.clear();
                cType = SQL_C_CHAR;
                sqlType = length > MaxVarChar ? SQL_LONGVARCHAR : SQL_VARCHAR;
                buffer = const_cast<char *>(p.Bytes.constData());
                bufferLength = p.Bytes.size();
            } else {
                cType = SQL_C_WCHAR;
                sqlType = length > MaxWVarChar ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
                buffer = Wide(p.Text);
                bufferLength = length * SQLLEN(sizeof(SQLWCHAR));
            }
            columnSize = DeclaredSize(sqlType, length);
            if (!null)
                p.Indicator = bufferLength;
            break;
        }
        }
        const SQLRETURN r = SQLBindParameter(FStmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType, columnSize, digits,
                                             null ? nullptr : buffer, bufferLength, &p.Indicator);
        if (!Succeeded(r)) {
            Fail(QStringLiteral("Unable to bind value"), QSqlError::StatementError);
            return false;
        }
    }
    return true;
}

bool TOPXOdbcResult::AfterExecute(SQLRETURN AReturn)
{
    // SQL_NO_DATA: a searched UPDATE or DELETE that met no row.
    if (!Succeeded(AReturn) && AReturn != SQL_NO_DATA) {
        Fail(QStringLiteral("Unable to execute statement"), QSqlError::StatementError);
        // Whatever the failed execution left pending goes, so that the next statement on the
        // connection does not meet it ("Invalid cursor state", "Connection is busy").
        CloseCursor();
        return false;
    }
    return SettleResult();
}

bool TOPXOdbcResult::SettleResult()
{
    // A batch may hold statements without rows (counts) before the one with rows: the first result
    // with columns is the one to read, and a batch without any is drained (its errors come from
    // SQLMoreResults). The count reported is the last one: that of the statement itself after
    // those of any triggers it fired.
    for (;;) {
        SQLSMALLINT columns = 0;
        if (!Succeeded(SQLNumResultCols(FStmt, &columns))) {
            Fail(QStringLiteral("Unable to describe result"), QSqlError::StatementError);
            CloseCursor();
            return false;
        }
        SQLLEN count = -1;
        if (Succeeded(SQLRowCount(FStmt, &count)) && count >= 0)
            FRowsAffected = count;
        if (columns > 0) {
            if (!DescribeColumns(columns)) {
                CloseCursor();
                return false;
            }
            setSelect(true);
            setActive(true);
            return true;
        }
        const SQLRETURN r = SQLMoreResults(FStmt);
        if (r == SQL_NO_DATA)
            break;
        if (!Succeeded(r)) {
            Fail(QStringLiteral("Unable to execute statement"), QSqlError::StatementError);
            CloseCursor();
            return false;
        }
    }
    CloseCursor();
    setSelect(false);
    setActive(true);
    return true;
}

bool TOPXOdbcResult::DescribeColumns(SQLSMALLINT ACount)
{
    ClearColumns();
    FColumns.reserve(size_t(ACount));
    std::vector<SQLWCHAR> name(256);
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(ACount); ++c) {
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
        SQLRETURN r = SQLDescribeColW(FStmt, c, name.data(), SQLSMALLINT(name.size()), &nameLength, &type, &size, &digits,
                                      &nullable);
        if (r == SQL_SUCCESS_WITH_INFO && nameLength >= SQLSMALLINT(name.size())) {
            name.resize(size_t(nameLength) + 1);
            r = SQLDescribeColW(FStmt, c, name.data(), SQLSMALLINT(name.size()), &nameLength, &type, &size, &digits,
                                &nullable);
        }
        if (!Succeeded(r))
            return Fail(QStringLiteral("Unable to describe result"), QSqlError::StatementError);
        const TColumn column = ColumnOf(type, numericalPrecisionPolicy());
        QSqlField field(FromWide(name.data(), qMin<qsizetype>(nameLength, qsizetype(name.size()) - 1)), column.Meta);
        field.setSqlType(type);
        field.setLength(size > SQLULEN(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(size));
        field.setPrecision(digits);
        field.setRequiredStatus(nullable == SQL_NO_NULLS ? QSqlField::Required
                                : nullable == SQL_NULLABLE ? QSqlField::Optional
                                                           : QSqlField::Unknown);
        FRecord.append(field);
        FColumns.push_back(column);
    }
    if (PostgresDbms()) {
        // Sized once: the driver writes into these buffers at every fetch.
        FInfinityProbes.assign(FColumns.size(), 0.0);
        FInfinityProbeLengths.assign(FColumns.size(), 0);
        FProbed.assign(FColumns.size(), 0);
        for (size_t c = 0; c < FColumns.size(); ++c) {
            if (FColumns[c].Read != TRead::TimeStamp)
                continue;
            FProbed[c] = Succeeded(SQLBindCol(FStmt, SQLUSMALLINT(c + 1), SQL_C_DOUBLE, &FInfinityProbes[c],
                                              sizeof(double), &FInfinityProbeLengths[c]));
        }
    }
    FValues.resize(FColumns.size());
    FNulls.resize(FColumns.size());
    return true;
}

bool TOPXOdbcResult::fetchNext()
{
    if (FScrollable)
        return at() != QSql::AfterLastRow && MoveTo(at() + 1);
    if (!FStmt || !isSelect() || FColumns.empty() || !FetchFromDriver())
        return false;
    setAt(at() + 1);
    return true;
}

bool TOPXOdbcResult::FetchFromDriver()
{
    const SQLRETURN r = SQLFetch(FStmt);
    if (r == SQL_NO_DATA) {
        FNoMoreRows = true;
        return false;
    }
    if (!Succeeded(r)) {
        Fail(QStringLiteral("Unable to fetch row"), QSqlError::StatementError);
        CloseCursor();
        return false;
    }
    FRead = 0;
    return true;
}

bool TOPXOdbcResult::fetchPrevious()
{
    if (!FScrollable || at() <= 0)
        return false;
    setAt(at() - 1);
    return true;
}

bool TOPXOdbcResult::fetchFirst()
{
    if (FScrollable)
        return MoveTo(0);
    if (at() == QSql::BeforeFirstRow)
        return fetchNext();
    // Forward only: the first row is reachable while the cursor still stands on it.
    return at() == 0;
}

bool TOPXOdbcResult::fetch(int AIndex)
{
    if (FScrollable)
        return MoveTo(AIndex);
    if (AIndex < 0 || AIndex < at())
        return false;
    while (at() < AIndex) {
        if (!fetchNext())
            return false;
    }
    return true;
}

bool TOPXOdbcResult::fetchLast()
{
    if (!isSelect() || FColumns.empty())
        return false;
    if (FScrollable) {
        while (KeepNextRow()) {
        }
        // A failure closed the result and dropped its rows.
        if (!FNoMoreRows || FKeptRows == 0)
            return false;
        setAt(FKeptRows - 1);
        return true;
    }
    // Each row is read whole before the next fetch, which, past the end, leaves nothing to read.
    for (;;) {
        if (at() >= 0 && !ReadUpTo(int(FColumns.size()) - 1))
            return false;
        if (!FStmt)
            return false;
        // A failure closed the result.
        if (!FetchFromDriver())
            return FNoMoreRows && at() >= 0;
        setAt(at() + 1);
    }
}

bool TOPXOdbcResult::KeepNextRow()
{
    if (FNoMoreRows || !FStmt || FColumns.empty() || !FetchFromDriver())
        return false;
    if (!ReadUpTo(int(FColumns.size()) - 1)) {
        // A row kept in part would show values it does not have.
        CloseCursor();
        return false;
    }
    FKeptValues.insert(FKeptValues.end(), std::make_move_iterator(FValues.begin()), std::make_move_iterator(FValues.end()));
    FKeptNulls.insert(FKeptNulls.end(), FNulls.begin(), FNulls.end());
    ++FKeptRows;
    return true;
}

bool TOPXOdbcResult::MoveTo(int ARow)
{
    if (ARow < 0 || !isSelect())
        return false;
    while (FKeptRows <= ARow) {
        if (!KeepNextRow())
            return false;
    }
    setAt(ARow);
    return true;
}

void TOPXOdbcResult::detachFromResultSet()
{
    CloseCursor();
    if (FStmt)
        SQLFreeStmt(FStmt, SQL_RESET_PARAMS);
    FParams.clear();
}

bool TOPXOdbcResult::nextResult()
{
    if (!FStmt)
        return false;
    FLastStates.clear();
    setAt(QSql::BeforeFirstRow);
    ClearColumns();
    const SQLRETURN r = SQLMoreResults(FStmt);
    if (r == SQL_NO_DATA) {
        CloseCursor();
        setSelect(false);
        return false;
    }
    if (!Succeeded(r)) {
        Fail(QStringLiteral("Unable to read the next result"), QSqlError::StatementError);
        CloseCursor();
        setSelect(false);
        return false;
    }
    FRowsAffected = -1;
    if (!SettleResult())
        return false;
    return isSelect();
}

QVariant TOPXOdbcResult::data(int AIndex)
{
    if (AIndex < 0 || size_t(AIndex) >= FColumns.size() || at() < 0)
        return {};
    if (FScrollable)
        return at() < FKeptRows ? FKeptValues[size_t(at()) * FColumns.size() + size_t(AIndex)] : QVariant();
    if (!ReadUpTo(AIndex))
        return QVariant(FColumns[size_t(AIndex)].Meta);
    return FValues[size_t(AIndex)];
}

bool TOPXOdbcResult::isNull(int AIndex)
{
    if (AIndex < 0 || size_t(AIndex) >= FColumns.size() || at() < 0)
        return true;
    if (FScrollable)
        return at() >= FKeptRows || FKeptNulls[size_t(at()) * FColumns.size() + size_t(AIndex)] != 0;
    if (!ReadUpTo(AIndex))
        return true;
    return FNulls[size_t(AIndex)] != 0;
}

bool TOPXOdbcResult::ReadUpTo(int AIndex)
{
    // SQLGetData reads the columns of a row in ascending order, each once: every column up to the
    // one asked for is read and kept.
    while (FRead <= AIndex) {
        if (!FStmt || !ReadColumn(FRead))
            return false;
        ++FRead;
    }
    return true;
}

template <typename TContainer, int AUnit, int ATerminator>
bool TOPXOdbcResult::ReadLong(SQLUSMALLINT AColumn, SQLSMALLINT ACType, TContainer &AValue, bool &ANull)
{
    // The first piece goes into the result's own buffer; a value that fits costs one allocation.
    if (FFirstPiece.size() != FirstPieceBytes)
        FFirstPiece.resize(FirstPieceBytes);
    const qsizetype firstRoom = FirstPieceBytes / AUnit - ATerminator; // units of data the piece holds
    SQLLEN indicator = 0;
    SQLRETURN r = SQLGetData(FStmt, AColumn, ACType, FFirstPiece.data(), FirstPieceBytes, &indicator);
    if (r == SQL_NO_DATA) {
        AValue = EmptyOf<TContainer>();
        return true;
    }
    if (!Succeeded(r))
        return Fail(QStringLiteral("Unable to read column %1").arg(AColumn), QSqlError::StatementError);
    if (indicator == SQL_NULL_DATA) {
        ANull = true;
        return true;
    }
    const bool complete = r == SQL_SUCCESS || (indicator != SQL_NO_TOTAL && indicator / AUnit <= firstRoom);
    if (complete) {
        if (indicator == 0) {
            AValue = EmptyOf<TContainer>();
            return true;
        }
        AValue.resize(indicator / AUnit);
        std::memcpy(static_cast<void *>(AValue.data()), FFirstPiece.constData(), size_t(indicator / AUnit) * AUnit);
        return true;
    }
    // Longer than the piece: grow to the length the driver announces, or geometrically when it
    // cannot tell (SQL_NO_TOTAL), reading each further piece straight into the value.
    qsizetype have = firstRoom;
    qsizetype want = indicator == SQL_NO_TOTAL ? 4 * firstRoom : indicator / AUnit;
    AValue.resize(want + ATerminator);
    std::memcpy(static_cast<void *>(AValue.data()), FFirstPiece.constData(), size_t(have) * AUnit);
    for (;;) {
        qsizetype room = AValue.size() - have - ATerminator;
        if (room <= 0) {
            AValue.resize(2 * AValue.size());
            room = AValue.size() - have - ATerminator;
        }
        char *at = reinterpret_cast<char *>(AValue.data()) + have * AUnit;
        r = SQLGetData(FStmt, AColumn, ACType, at, SQLLEN((room + ATerminator) * AUnit), &indicator);
        if (r == SQL_NO_DATA)
            break;
        if (!Succeeded(r))
            return Fail(QStringLiteral("Unable to read column %1").arg(AColumn), QSqlError::StatementError);
        if (indicator != SQL_NO_TOTAL && indicator / AUnit <= room) {
            have += indicator / AUnit;
            break;
        }
        have += room;
        if (indicator != SQL_NO_TOTAL) {
            // What is left after this piece, and the room for it.
            const qsizetype left = indicator / AUnit - room;
            if (AValue.size() < have + left + ATerminator)
                AValue.resize(have + left + ATerminator);
        } else {
            AValue.resize(2 * AValue.size());
        }
    }
    AValue.resize(have);
    // Geometric growth may have left much more room than the value needs.
    if (AValue.capacity() > have + have / 4 + 64)
        AValue.squeeze();
    return true;
}

bool TOPXOdbcResult::ReadColumn(int AIndex)
{
    const TColumn &column = FColumns[size_t(AIndex)];
    const SQLUSMALLINT c = SQLUSMALLINT(AIndex + 1);
    QVariant &value = FValues[size_t(AIndex)];
    bool null = false;
    SQLLEN indicator = 0;
    auto failed = [&](SQLRETURN r) {
        if (Succeeded(r))
            return false;
        Fail(QStringLiteral("Unable to read column %1").arg(AIndex + 1), QSqlError::StatementError);
        return true;
    };

    switch (column.Read) {
    case TRead::Text:
    case TRead::Time:
    case TRead::TimeStampOffset: {
        // Text always comes as UTF-16, whatever the column's own encoding; times as text too,
        // since ODBC's time structure has no fraction.
        QString text;
        if (!ReadLong<QString, 2, 1>(c, SQL_C_WCHAR, text, null))
            return false;
        if (null)
            break;
        if (column.Read == TRead::Text) {
            value = std::move(text);
        } else if (column.Read == TRead::Time) {
            QTime time;
            if (!ParseTime(text, time)) {
                FailWithoutRecords(QStringLiteral("Unable to read column %1").arg(AIndex + 1),
                                   QStringLiteral("\"%1\" is not a time").arg(text));
                return false;
            }
            value = time;
        } else {
            value = ParseDateTimeOffset(text);
        }
        break;
    }
    case TRead::Binary: {
        QByteArray bytes;
        if (!ReadLong<QByteArray, 1, 0>(c, SQL_C_BINARY, bytes, null))
            return false;
        if (!null)
            value = std::move(bytes);
        break;
    }
    case TRead::DecimalText: {
        QByteArray digits;
        if (!ReadLong<QByteArray, 1, 1>(c, SQL_C_CHAR, digits, null))
            return false;
        if (!null)
            value = QString::fromLatin1(digits);
        break;
    }
    case TRead::Int:
    case TRead::BigInt: {
        SQLBIGINT n = 0;
        if (failed(SQLGetData(FStmt, c, SQL_C_SBIGINT, &n, sizeof n, &indicator)))
            return false;
        null = indicator == SQL_NULL_DATA;
        if (null)
            break;
        if (column.Read == TRead::BigInt || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            value = qlonglong(n);
        else
            value = int(n);
        break;
    }
    case TRead::Bool: {
        SQLCHAR bit = 0;
        if (failed(SQLGetData(FStmt, c, SQL_C_BIT, &bit, sizeof bit, &indicator)))
            return false;
        null = indicator == SQL_NULL_DATA;
        if (!null)
            value = bit != 0;
        break;
    }
    case TRead::Double: {
        SQLDOUBLE d = 0;
        if (failed(SQLGetData(FStmt, c, SQL_C_DOUBLE, &d, sizeof d, &indicator)))
            return false;
        null = indicator == SQL_NULL_DATA;
        if (!null)
            value = double(d);
        break;
    }
    case TRead::Date: {
        // A stored value that is no calendar date (PostgreSQL's infinity, a zero date) reads as
        // NULL, never as another date. psqlODBC hands a date's infinity over as today's date in a
        // date structure, and as "0000-00-00" only in text: from PostgreSQL, dates are read as text.
        if (PostgresDbms()) {
            QString text;
            if (!ReadLong<QString, 2, 1>(c, SQL_C_WCHAR, text, null))
                return false;
            if (null)
                break;
            const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
            null = !IsCalendarDate(date);
            if (!null)
                value = date;
            break;
        }
        SQL_DATE_STRUCT d = {};
        if (failed(SQLGetData(FStmt, c, SQL_C_TYPE_DATE, &d, sizeof d, &indicator)))
            return false;
        null = indicator == SQL_NULL_DATA || !IsCalendarDate(QDate(d.year, d.month, d.day));
        if (!null)
            value = QDate(d.year, d.month, d.day);
        break;
    }
    case TRead::TimeStamp: {
        SQL_TIMESTAMP_STRUCT t = {};
        if (failed(SQLGetData(FStmt, c, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &indicator)))
            return false;
        const QDate date(t.year, t.month, t.day);
        // psqlODBC hands PostgreSQL's infinity over as 9999-12-31 23:59:59, told apart from a
        // stored value of that by the probe bound beside it (see FInfinityProbes), and -infinity
        // and the years before Christ as negative years, which are no calendar date.
        const bool infinity = PostgresDbms() && size_t(AIndex) < FProbed.size() && FProbed[size_t(AIndex)]
                              && FInfinityProbeLengths[size_t(AIndex)] != SQL_NULL_DATA
                              && std::isinf(FInfinityProbes[size_t(AIndex)]);
        null = indicator == SQL_NULL_DATA || !IsCalendarDate(date) || infinity;
        // Zone-less, as the rest of the layer reads date-times (platform/DateTime.h).
        if (!null)
            value = WallClockToQDateTime(date, QTime(t.hour, t.minute, t.second, Milliseconds(t.fraction, 9)));
        break;
    }
    }
    if (null)
        value = QVariant(column.Meta);
    FNulls[size_t(AIndex)] = null ? 1 : 0;
    return true;
}

// ---- registration -------------------------------------------------------------------------------

void OPXRegisterOdbcDriver()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QSqlDatabase::registerSqlDriver(QString(OPXOdbcDriverName), new QSqlDriverCreator<TOPXOdbcDriver>);
    });
}

bool OPXOdbcConnectionDead(void *AConnection)
{
    if (!AConnection)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN r = SQLGetConnectAttr(AConnection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return Succeeded(r) && dead == SQL_CD_TRUE;
}

QStringList OPXOdbcLastStates(const QSqlResult *AResult)
{
    const auto *result = dynamic_cast<const TOPXOdbcResult *>(AResult);
    return result ? result->LastStates() : QStringList();
}

QStringList OPXOdbcLastStates(const QSqlDriver *ADriver)
{
    const auto *driver = qobject_cast<const TOPXOdbcDriver *>(ADriver);
    return driver ? driver->LastStates() : QStringList();
}
