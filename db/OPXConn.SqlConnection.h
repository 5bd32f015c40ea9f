#pragma once

// The physical connection under the layer: one Qt SQL connection configured from a driver id
// ("FB", "PG", "MySQL", "SQLite", "MSSQL", "Ora", "Mongo") and a list of named text parameters
// ("Database", "User_Name", "Password", "Server", "ApplicationName", "Port" and any driver-specific
// extra), with transactions (nested ones as savepoints) and the auto-commit switch.
//
// SQL Server goes through ODBC: the connection string is built here, every value brace-quoted,
// so a password holding ";" or "}" reaches the server intact. Oracle and MongoDB have no driver
// on this platform and refuse to connect with a message that says so.
//
// A link that the server or the network dropped is noticed by the failure it causes (a statement,
// a transaction operation): the connection then closes itself, so Connected() answers false and the
// next Open makes a fresh link. The failing operation still fails with the engine's own text;
// nothing is repeated behind the caller's back. Some drivers (QODBC) keep reporting themselves open
// after the server went away, so only the failure can tell.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <utility>

#include "db/OPXConn.Model.Interfaces.h"

class QSqlError;
class QSqlResult;

// Binds an engine's physical driver: the Qt SQL driver that serves the driver id and the client
// library to use. For SQL Server the vendor library is the ODBC driver (a name registered with the
// ODBC driver manager, or the path of the driver's library); empty means FreeTDS.
class TOPXDriverLink
{
public:
    // The vendor library starts as the platform's default: FreeTDS for ODBC, none for the rest.
    TOPXDriverLink(const QString &ADriverID, const QString &AQtDriver);

    const QString &DriverID() const { return FDriverID; }
    const QString &QtDriver() const { return FQtDriver; }
    const QString &VendorLib() const { return FVendorLib; }
    void SetVendorLib(const QString &AValue) { FVendorLib = AValue; }

private:
    QString FDriverID;
    QString FQtDriver;
    QString FVendorLib;
};

// The Qt SQL driver that serves an engine; empty for an engine without one on this platform.
QString OPXQtDriverOf(TOPXDriverConn AEngine);
// Whether a Qt SQL driver reaches its server through ODBC: ours (SQL Server's), or Qt's own on a
// connection made by somebody else.
bool OPXIsOdbcQtDriver(const QString &AQtDriver);

using TOPXNameValueList = QList<std::pair<QString, QString>>;

class TOPXSqlConnection
{
public:
    TOPXSqlConnection();
    // Runs on a Qt SQL connection that somebody else created and configured: Open and Close only
    // switch it (open() reuses its own settings, so a dropped link is reopened as it was first
    // made), the driver name follows its Qt driver, and it stays registered after this object dies.
    explicit TOPXSqlConnection(const QSqlDatabase &ADatabase);
    ~TOPXSqlConnection();
    TOPXSqlConnection(const TOPXSqlConnection &) = delete;
    TOPXSqlConnection &operator=(const TOPXSqlConnection &) = delete;

    const QString &DriverName() const { return FDriverName; }
    void SetDriverName(const QString &AValue) { FDriverName = AValue; }
    // The engine of the driver name; raises EDatabaseError for an unknown one.
    TOPXDriverConn Engine() const;

    // Name/value entries in the order first set; a name already present (in any letter case)
    // keeps its place and takes the new value.
    void SetParam(const QString &AName, const QString &AValue);
    QString Param(const QString &AName) const;
    const TOPXNameValueList &Params() const { return FParams; }
    void ClearParams() { FParams.clear(); }

    bool AutoCommit() const { return FAutoCommit; }
    void SetAutoCommit(bool AValue) { FAutoCommit = AValue; }

    // Not owned; read at each connect.
    void SetDriverLink(const TOPXDriverLink *ALink) { FDriverLink = ALink; }
    const TOPXDriverLink *DriverLink() const { return FDriverLink; }

    bool Connected() const;
    void SetConnected(bool AValue);
    void Open();
    void Close();

    // Who ends a transaction: the caller (StartTransaction of the layer's connection, or the one a
    // statement opens with auto-commit off), or the layer itself around one statement or one array
    // execution, which it commits or rolls back before the statement returns.
    enum class TTransactionOwner
    {
        Caller,
        Layer
    };

    // A transaction that the loss of the link cut is the caller's until the caller ends it: while
    // it lasts, InTransaction answers true, every statement and every new transaction is refused
    // (the server rolled the work back, and what ran after the loss would otherwise commit on its
    // own while the caller still believes in its transaction), Commit raises and Rollback succeeds.
    // Each Commit or Rollback ends one level of it, as each ends one StartTransaction.
    // A Commit that itself meets the loss ends its level all the same (the caller asked for its
    // end); its message says that whether the transaction was committed is unknown.
    void StartTransaction(TTransactionOwner AOwner = TTransactionOwner::Caller);
    void Commit();
    void Rollback();
    bool InTransaction() const { return FTxDepth > 0 || FLostDepth > 0; }
    bool TransactionLost() const { return FLostDepth > 0; }
    // Raises EDatabaseError when a transaction that the loss of the link cut waits for the caller's
    // Rollback; called before every statement.
    void CheckTransactionNotLost() const;
    // Called before every statement: with auto-commit off, the statement opens the transaction
    // that a later Commit or Rollback ends.
    void BeforeStatement();

    QSqlDatabase &Database() { return FDatabase; }
    // Which link to the server the connection is on: a number that changes whenever a link is made,
    // so that a statement prepared on one link is never run on the next; no two links of the process,
    // of any connection, share one.
    quint64 LinkSerial() const { return FLinkSerial; }
    const QString &ConnectionName() const { return FConnectionName; }

    // Raises EDatabaseError with the engine's own text for a failure on this connection (of the
    // statement AResult ran, when given). A failure that shows the link to the server is gone
    // closes the connection first.
    [[noreturn]] void RaiseError(const QSqlError &AError, const QSqlResult *AResult = nullptr);
    // Whether the failure shows that the link to the server is gone: a driver that closed itself,
    // a driver's own lost-link text, for ODBC an SQLSTATE of class 08 or a driver that marks its
    // connection dead, for PostgreSQL an SQLSTATE of class 08 or of a server shutdown, for MySQL
    // and MariaDB the client's and the server's codes of a lost, killed or timed-out connection,
    // for Firebird the network, shutdown and lost-connection reports (SQLCODE and message), for
    // the other server engines Qt's connection-error kind. Never for SQLite.
    bool LinkLost(const QSqlError &AError, const QSqlResult *AResult = nullptr) const;

private:
    void Configure(TOPXDriverConn AEngine, const QString &AQtDriver);
    // Where a Qt connection made by somebody else goes: server, database and user, as it holds them.
    QString AdoptedDestination() const;
    // Settings that every new link needs before its first statement (a PostgreSQL session's zone);
    // a failure closes the link and raises.
    void PrepareLink();
    void ExecDirect(const QString &ASql);
    // A commit that failed because the link is gone: ends the transaction and raises (see the definition).
    [[noreturn]] void RaiseCommitLinkLost(const QSqlError &AError);
    // After a failed commit on Firebird: see the definition.
    void EndForgottenFirebirdTransaction();
    // Closes a link that is gone; an open transaction went with it.
    void DropLink();
    // The caller's open transaction ends without a commit (the link dropped, or the connection is
    // closed under it): it is kept as cut until the caller ends it.
    void MarkTransactionLost();

    QString FDriverName;
    TOPXNameValueList FParams;
    bool FAutoCommit = true;
    const TOPXDriverLink *FDriverLink = nullptr;
    QString FConnectionName;
    QSqlDatabase FDatabase;
    // The Qt connection was given, not made here (see the second constructor).
    bool FAdopted = false;
    int FTxDepth = 0;
    quint64 FLinkSerial = 0;
    // The open transaction (its outermost level) is the layer's own, not the caller's.
    bool FLayerTransaction = false;
    // Levels of a caller's transaction that the loss of the link cut and the caller has not ended
    // yet with Commit or Rollback (see StartTransaction).
    int FLostDepth = 0;
};

// The ODBC connection string for SQL Server: the driver and then "Server", "Port", "Database",
// "User_Name", "Password", "ApplicationName" as SERVER, PORT, DATABASE, UID, PWD, APP, each
// brace-quoted, then a TDS version of 7.4 and every other parameter under its own name (one named
// like an entry above replaces it). Entries with empty values are left out. FreeTDS reads braces
// only around the six values above: its other settings are written bare (and may not hold ";").
QString OPXOdbcConnectionString(const TOPXNameValueList &AParams, const QString &AOdbcDriver);
// One value in braces. FreeTDS ends a braced value at the first "}" that a ";" or the end follows
// and takes every other "}" literally, so its values are written as they are (a value holding "};"
// cannot be written and raises EDatabaseError); other drivers read the standard form, "}" doubled.
QString OPXOdbcQuote(const QString &AValue, bool AFreeTDS);
