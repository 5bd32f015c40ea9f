#pragma once

// The database layer's public face: its enumerations and the interfaces that the application
// holds (connection, parameters, events, query, query parameters, generators, validators).
// Objects are handed out as std::shared_ptr by the classes' static New; setters return the
// interface itself so that calls chain.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/DateTypes.h"
#include "platform/Exceptions.h"

class QIODevice;
class TOPXSqlConnection;
class TOPXSqlQuery;
class TOPXDataSet;
class TOPXDataSource;
class TParam;
class TParams;
struct TFormatSettings;

// Failures reported by a database engine or by the layer's own statement handling (a parameter
// that the statement lacks, a field that a dataset lacks, a driver that cannot be loaded).
PLATFORM_DECLARE_EXCEPTION(EDatabaseError, Exception)

namespace OPXConn
{
Q_NAMESPACE

// The database engines, in the order their ordinal values are stored.
enum class TOPXDriverConn
{
    opxFirebird,
    opxPostgres,
    opxMySql,
    opxSQLite,
    opxMSSQL,
    opxOracle,
    opxMongoDB
};
Q_ENUM_NS(TOPXDriverConn)

// Data type of a parameter or a field.
enum class TFieldType
{
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle
};
Q_ENUM_NS(TFieldType)

// Direction of a statement parameter; this layer only sends input values.
enum class TParamType
{
    ptUnknown,
    ptInput,
    ptOutput,
    ptInputOutput,
    ptResult
};
Q_ENUM_NS(TParamType)
} // namespace OPXConn

using OPXConn::TFieldType;
using OPXConn::TOPXDriverConn;
using OPXConn::TParamType;

// The engine's name as messages show it ("Firebird", "Postgres", "MySQL", "SQLite", "MSSQL",
// "Oracle", "MongoDB"); empty text for a value outside the enumeration.
QString OPXDriverConnToString(TOPXDriverConn value);
// The engine's driver id ("FB", "PG", "MySQL", "SQLite", "MSSQL", "Ora", "Mongo"); empty text for a
// value outside the enumeration.
QString OPXDriverConnDriverId(TOPXDriverConn value);
// The engine of a driver id (compared without regard to letter case); false when none has it.
bool OPXDriverConnFromDriverId(const QString &driverId, TOPXDriverConn &value);

class IOPXConnection;
class IOPXQuery;
class IOPXQueryParams;

using TOPXOnHandleException = std::function<bool(const Exception &E)>;
using TOPXOnLog = std::function<void(const QString &AMessage)>;

class IOPXConnectionEvents
{
public:
    virtual ~IOPXConnectionEvents() = default;

    virtual std::shared_ptr<IOPXConnectionEvents> OnHandleException(TOPXOnHandleException AValue) = 0;
    virtual TOPXOnHandleException OnHandleException() const = 0;
    virtual std::shared_ptr<IOPXConnectionEvents> OnLog(TOPXOnLog AValue) = 0;
    virtual TOPXOnLog OnLog() const = 0;
    // True: the caller treats the failure as handled (Connect swallows it, a query run repeats).
    virtual bool HandleException(const Exception &E) = 0;
    virtual std::shared_ptr<IOPXConnectionEvents> Log(const QString &AMessage) = 0;
    virtual std::shared_ptr<IOPXConnectionEvents> Log(const QString &AFormat, const QVariantList &AArgs) = 0;
};

class IOPXConnectionParams
{
public:
    virtual ~IOPXConnectionParams() = default;

    virtual std::shared_ptr<IOPXConnectionParams> Database(const QString &AValue) = 0;
    virtual QString Database() const = 0;
    virtual std::shared_ptr<IOPXConnectionParams> UserName(const QString &AValue) = 0;
    virtual QString UserName() const = 0;
    virtual std::shared_ptr<IOPXConnectionParams> Password(const QString &AValue) = 0;
    virtual QString Password() const = 0;
    virtual std::shared_ptr<IOPXConnectionParams> Server(const QString &AValue) = 0;
    virtual QString Server() const = 0;
    virtual std::shared_ptr<IOPXConnectionParams> Schema(const QString &AValue) = 0;
    virtual QString Schema() const = 0;
    virtual std::shared_ptr<IOPXConnectionParams> Lib(const QString &AValue) = 0;
    virtual QString Lib() const = 0;
    virtual std::shared_ptr<IOPXConnectionParams> Port(int AValue) = 0;
    virtual int Port() const = 0;
    virtual std::shared_ptr<IOPXConnectionParams> AutoCommit(bool AValue) = 0;
    virtual bool AutoCommit() const = 0;
    virtual std::shared_ptr<IOPXConnectionParams> Driver(TOPXDriverConn AValue) = 0;
    virtual TOPXDriverConn Driver() const = 0;
    virtual std::shared_ptr<IOPXConnectionParams> AppName(const QString &AValue) = 0;
    virtual QString AppName() const = 0;
    virtual TFormatSettings FormatSettings() const = 0;
    virtual std::shared_ptr<IOPXConnectionParams> AddParam(const QString &AName, const QString &AValue) = 0;
    virtual QStringList ParamNames() const = 0;
    virtual QString ParamValue(const QString &AName) const = 0;
    // The owning connection; empty once it has died.
    virtual std::shared_ptr<IOPXConnection> End() = 0;
};

class IOPXConnection
{
public:
    virtual ~IOPXConnection() = default;

    virtual std::shared_ptr<IOPXConnectionEvents> Events() = 0;
    virtual TOPXSqlConnection *Component() = 0;
    virtual TOPXSqlConnection *Connection() = 0;
    // Empty for a connection that wraps a component configured by somebody else.
    virtual std::shared_ptr<IOPXConnectionParams> Params() = 0;
    virtual bool Connected() = 0;
    virtual std::shared_ptr<IOPXConnection> Connect() = 0;
    virtual std::shared_ptr<IOPXConnection> Disconnect() = 0;
    virtual std::shared_ptr<IOPXConnection> StartTransaction() = 0;
    virtual std::shared_ptr<IOPXConnection> Commit() = 0;
    virtual std::shared_ptr<IOPXConnection> Rollback() = 0;
    virtual bool InTransaction() = 0;
};

class IOPXQueryParam
{
public:
    virtual ~IOPXQueryParam() = default;

    virtual std::shared_ptr<IOPXQueryParam> Name(const QString &AValue) = 0;
    virtual QString Name() const = 0;
    virtual std::shared_ptr<IOPXQueryParam> DataType(TFieldType AValue) = 0;
    virtual TFieldType DataType() const = 0;
    virtual std::shared_ptr<IOPXQueryParam> NullIfEmpty(bool AValue) = 0;
    virtual bool NullIfEmpty() const = 0;
    virtual std::shared_ptr<IOPXQueryParam> NotEmpty(bool AValue) = 0;
    virtual bool NotEmpty() const = 0;
    virtual std::shared_ptr<IOPXQueryParam> MinLength(int AValue) = 0;
    virtual int MinLength() const = 0;
    virtual std::shared_ptr<IOPXQueryParam> MaxLength(int AValue) = 0;
    virtual int MaxLength() const = 0;
    virtual std::shared_ptr<IOPXQueryParam> MinValue(double AValue) = 0;
    virtual double MinValue() const = 0;
    virtual std::shared_ptr<IOPXQueryParam> MaxValue(double AValue) = 0;
    virtual double MaxValue() const = 0;
    virtual void Validate() = 0;

    virtual std::shared_ptr<IOPXQueryParam> AsInteger(int AValue) = 0;
    virtual int AsInteger() const = 0;
    virtual std::shared_ptr<IOPXQueryParam> AsCurrency(Currency AValue) = 0;
    virtual Currency AsCurrency() const = 0;
    virtual std::shared_ptr<IOPXQueryParam> AsFloat(double AValue) = 0;
    virtual double AsFloat() const = 0;
    virtual std::shared_ptr<IOPXQueryParam> AsString(const QString &AValue) = 0;
    virtual QString AsString() const = 0;
    virtual std::shared_ptr<IOPXQueryParam> AsGuid(const QString &AValue) = 0;
    virtual std::shared_ptr<IOPXQueryParam> AsDateTime(TDateTime AValue) = 0;
    virtual TDateTime AsDateTime() const = 0;
    virtual std::shared_ptr<IOPXQueryParam> AsDate(TDate AValue) = 0;
    virtual TDate AsDate() const = 0;
    virtual std::shared_ptr<IOPXQueryParam> AsTime(TTime AValue) = 0;
    virtual TTime AsTime() const = 0;
    virtual std::shared_ptr<IOPXQueryParam> AsBoolean(bool AValue) = 0;
    virtual bool AsBoolean() const = 0;
    // The stream is kept by reference: it must live until the statement has run.
    virtual std::shared_ptr<IOPXQueryParam> AsStream(QIODevice *AValue) = 0;
    virtual QIODevice *AsStream() const = 0;

    virtual TParam *Apply() = 0;
    virtual TParam *Param() const = 0;
    virtual std::shared_ptr<IOPXQueryParams> End() = 0;
};

class IOPXQueryParams
{
public:
    virtual ~IOPXQueryParams() = default;

    virtual TParams *Params() = 0;
    virtual TParams *Apply() = 0;
    virtual std::shared_ptr<IOPXQueryParams> Clear() = 0;
    virtual void Validate() = 0;
    virtual std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, int AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, Currency AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, double AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQueryParam> AddGuidParam(const QString &AName, const QString &AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, const QString &AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, TDateTime AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, TDate AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, TTime AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, bool AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, QIODevice *AValue, bool ANullIfEmpty = false) = 0;
    // A string literal would otherwise pick the Boolean overload.
    std::shared_ptr<IOPXQueryParam> AddParam(const QString &AName, const char *AValue, bool ANullIfEmpty = false)
    {
        return AddParam(AName, QString::fromUtf8(AValue), ANullIfEmpty);
    }
    virtual std::shared_ptr<IOPXQuery> End() = 0;
};

class IOPXQueryBatchParams
{
public:
    virtual ~IOPXQueryBatchParams() = default;

    // Row AIndex: an existing row or the next new one; anything else is out of range.
    virtual TParams *Params(int AIndex) = 0;
    virtual void Clear() = 0;
    virtual int Count() const = 0;
    virtual std::shared_ptr<IOPXQueryBatchParams> AddParam(int AIndex, const QString &AName, int AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQueryBatchParams> AddParam(int AIndex, const QString &AName, Currency AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQueryBatchParams> AddParam(int AIndex, const QString &AName, double AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQueryBatchParams> AddParam(int AIndex, const QString &AName, const QString &AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQueryBatchParams> AddParam(int AIndex, const QString &AName, TDateTime AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQueryBatchParams> AddParam(int AIndex, const QString &AName, TDate AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQueryBatchParams> AddParam(int AIndex, const QString &AName, TTime AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQueryBatchParams> AddParam(int AIndex, const QString &AName, bool AValue, bool ANullIfEmpty = false) = 0;
    std::shared_ptr<IOPXQueryBatchParams> AddParam(int AIndex, const QString &AName, const char *AValue, bool ANullIfEmpty = false)
    {
        return AddParam(AIndex, AName, QString::fromUtf8(AValue), ANullIfEmpty);
    }
    virtual std::shared_ptr<IOPXQuery> End() = 0;
};

class IOPXGenerator
{
public:
    virtual ~IOPXGenerator() = default;

    virtual double GetCurrentSequence(const QString &ASequenceName) = 0;
    virtual double GetNextSequence(const QString &ASequenceName) = 0;
};

class IOPXQueryParamValidator
{
public:
    virtual ~IOPXQueryParamValidator() = default;

    virtual void Validate() = 0;
};

class IOPXQuery
{
public:
    virtual ~IOPXQuery() = default;

    virtual std::shared_ptr<IOPXQuery> SQL(const QString &AValue) = 0;
    virtual std::shared_ptr<IOPXQuery> SQL(const QString &AValue, const QVariantList &AArgs) = 0;
    virtual std::shared_ptr<IOPXQuery> Clear() = 0;
    virtual TOPXSqlQuery *Component() = 0;
    virtual TOPXDataSet *DataSet() = 0;
    virtual std::shared_ptr<IOPXQuery> DataSource(TOPXDataSource *AValue) = 0;
    virtual std::shared_ptr<IOPXQueryParams> Params() = 0;
    virtual std::shared_ptr<IOPXQueryBatchParams> BatchParams() = 0;

    virtual std::shared_ptr<IOPXQuery> AddParam(const QString &AName, int AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQuery> AddParam(const QString &AName, Currency AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQuery> AddParam(const QString &AName, double AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQuery> AddParam(const QString &AName, const QString &AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQuery> AddParam(const QString &AName, TDateTime AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQuery> AddParam(const QString &AName, TDate AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQuery> AddParam(const QString &AName, TTime AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQuery> AddParam(const QString &AName, bool AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQuery> AddParam(const QString &AName, QIODevice *AValue, bool ANullIfEmpty = false) = 0;
    std::shared_ptr<IOPXQuery> AddParam(const QString &AName, const char *AValue, bool ANullIfEmpty = false)
    {
        return AddParam(AName, QString::fromUtf8(AValue), ANullIfEmpty);
    }

    virtual std::shared_ptr<IOPXQuery> AddBatchParam(int AIndex, const QString &AName, int AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQuery> AddBatchParam(int AIndex, const QString &AName, Currency AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQuery> AddBatchParam(int AIndex, const QString &AName, double AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQuery> AddBatchParam(int AIndex, const QString &AName, const QString &AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQuery> AddBatchParam(int AIndex, const QString &AName, TDateTime AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQuery> AddBatchParam(int AIndex, const QString &AName, TDate AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQuery> AddBatchParam(int AIndex, const QString &AName, TTime AValue, bool ANullIfEmpty = false) = 0;
    virtual std::shared_ptr<IOPXQuery> AddBatchParam(int AIndex, const QString &AName, bool AValue, bool ANullIfEmpty = false) = 0;
    std::shared_ptr<IOPXQuery> AddBatchParam(int AIndex, const QString &AName, const char *AValue, bool ANullIfEmpty = false)
    {
        return AddBatchParam(AIndex, AName, QString::fromUtf8(AValue), ANullIfEmpty);
    }

    // The rows, read whole into memory; the caller owns them, and they stay readable whatever
    // the query or the connection does next.
    virtual std::unique_ptr<TOPXDataSet> OpenDataSet() = 0;
    virtual std::shared_ptr<IOPXQuery> Open() = 0;
    virtual std::shared_ptr<IOPXQuery> ExecSQL() = 0;
    virtual std::shared_ptr<IOPXQuery> ExecSQLAndCommit() = 0;
    // Empty for an engine without sequence generators.
    virtual std::shared_ptr<IOPXGenerator> Generator() = 0;
    // For a statement run many times in a row with other values (OpenDataSet): where the engine's
    // statements are prepared, the preparation is kept and run again while the statement's text and
    // the link to the server stay the same, instead of being made and dropped at every run.
    virtual std::shared_ptr<IOPXQuery> KeepPrepared(bool AValue) = 0;
    // How many times this query's statements were prepared on the server.
    virtual int Preparations() const = 0;
};
