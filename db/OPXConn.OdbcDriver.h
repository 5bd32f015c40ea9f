#pragma once

// A Qt SQL driver of our own over the ODBC driver manager (unixODBC), registered as "OPXODBC".
//
// Qt's QODBC cannot serve SQL Server through FreeTDS: it turns its Unicode mode off for that
// driver and binds text as 8-bit (characters outside the server's code page fail), reads long text
// into fixed buffers (and nvarchar(max) into 256 bytes), drops the milliseconds of date-times it
// binds, and reads float columns as NULL under HighPrecision. This one talks to the driver in
// UTF-16 throughout, reads every value in chunks of any length, binds each value with its real
// type and keeps milliseconds both ways.
//
// QSqlDatabase::databaseName() is the whole ODBC connection string; a user name and password set
// on the QSqlDatabase are appended to it as UID and PWD (braced where the value needs it). Connect
// options ("name=value;..."), in seconds:
//   SQL_ATTR_LOGIN_TIMEOUT        how long the login may take (default 15)
//   SQL_ATTR_CONNECTION_TIMEOUT   how long other requests may wait for the server, where the ODBC
//                                 driver applies it (default: the login timeout; FreeTDS 1.3 does not
//                                 apply it to statements, so long statements are not cut)
// An unknown option fails the open rather than being ignored.
//
// A stored date or date-time that is no calendar date (a zero date, PostgreSQL's infinity, which
// psqlODBC hands over as 9999-12-31 23:59:59, -9999-01-01 or, for a date, today's date) reads as
// NULL. A session on PostgreSQL gets the machine's time zone at every connect, so that a timestamp
// with time zone reads as the wall clock that was written.
//
// A result is forward only when the QSqlQuery asks for it (setForwardOnly(true), as the layer's own
// reads do): each row is read once, column by column, as the ODBC driver hands it over. Left
// scrollable (QSqlQuery's default, which QSqlQueryModel reads by seeking), a result keeps every row
// it has fetched, whole, in memory, and previous(), seek(), first() and last() land on the row they
// name; rows are fetched as far as a move needs them. FreeTDS serves one pending result per
// connection, scrollable or not: a result not read to its end holds the connection until the
// query is finished.
//
// A failure's QSqlError carries the diagnostic records' messages (databaseText), the first record's
// native code (nativeErrorCode) and the kind: ConnectionError exactly when the link is gone (an
// SQLSTATE of class 08 among the records, or the driver marking its connection dead), otherwise
// StatementError or TransactionError. The SQLSTATEs themselves stay reachable through
// OPXOdbcLastStates.

#include <QLatin1String>
#include <QList>
#include <QSqlDriver>
#include <QSqlResult>
#include <QStringList>
#include <QVariant>

// The name the driver is registered under.
inline constexpr QLatin1String OPXOdbcDriverName("OPXODBC");

// Registers the driver with QSqlDatabase under OPXOdbcDriverName. Safe to call from any thread and
// any number of times.
void OPXRegisterOdbcDriver();

// Whether the ODBC driver has marked the connection (an SQLHDBC) dead. It asks the driver's own
// state and sends nothing to the server; the call clears the connection's diagnostic records, so
// whoever wants them reads them first.
bool OPXOdbcConnectionDead(void *AConnection);

// The SQLSTATEs of the diagnostic records of the last failure of a result or of a driver's own
// operation (open, transaction), in record order; empty after a success. Empty for anything that
// is not ours.
QStringList OPXOdbcLastStates(const QSqlResult *AResult);
QStringList OPXOdbcLastStates(const QSqlDriver *ADriver);

class TOPXOdbcResult;

class TOPXOdbcDriver : public QSqlDriver
{
    Q_OBJECT

public:
    explicit TOPXOdbcDriver(QObject *AParent = nullptr);
    ~TOPXOdbcDriver() override;

    bool hasFeature(DriverFeature AFeature) const override;
    bool open(const QString &ADatabase, const QString &AUser, const QString &APassword, const QString &AHost,
              int APort, const QString &AConnectOptions) override;
    void close() override;
    QSqlResult *createResult() const override;

    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;

    // The connection handle (SQLHDBC) as a QVariant of the metatype "SQLHANDLE".
    QVariant handle() const override;
    QString escapeIdentifier(const QString &AIdentifier, IdentifierType AType) const override;
    bool isIdentifierEscaped(const QString &AIdentifier, IdentifierType AType) const override;
    QString formatValue(const QSqlField &AField, bool ATrimStrings = false) const override;

    // The engine behind the ODBC driver, by its SQL_DBMS_NAME. QSqlDriver::dbmsType() cannot be
    // set through Qt's public API, so it stays UnknownDbms: ask this instead.
    DbmsType Dbms() const
    {
        return FDbms;
    }
    // SQL_DBMS_NAME as the driver reports it ("Microsoft SQL Server", "PostgreSQL").
    QString DbmsName() const
    {
        return FDbmsName;
    }
    // The SQLSTATEs of the last failure of open or of a transaction call.
    QStringList LastStates() const
    {
        return FLastStates;
    }

private:
    friend class TOPXOdbcResult;

    bool SetAutoCommit(bool AOn, const QString &AWhat);
    bool EndTransaction(bool ACommit);
    void Forget(TOPXOdbcResult *AResult) const;

    void *FEnv = nullptr; // SQLHENV
    void *FDbc = nullptr; // SQLHDBC
    bool FConnected = false;
    DbmsType FDbms = UnknownDbms;
    QString FDbmsName;
    QStringList FLastStates;
    // The results made on this connection: their statement handles die with it.
    mutable QList<TOPXOdbcResult *> FResults;
};
