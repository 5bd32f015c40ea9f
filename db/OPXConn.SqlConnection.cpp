#include "db/OPXConn.SqlConnection.h"

#include <QAtomicInteger>
#include <QLibrary>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QTimeZone>

#include <sql.h>
#include <sqlext.h>

#include "db/OPXConn.OdbcDriver.h"
#include "db/OPXConn.Postgres.h"
#include "platform/DateTime.h"
#include "platform/Format.h"

namespace
{
const QString ParamDatabase = QStringLiteral("Database");
const QString ParamUserName = QStringLiteral("User_Name");
const QString ParamPassword = QStringLiteral("Password");
const QString ParamServer = QStringLiteral("Server");
const QString ParamAppName = QStringLiteral("ApplicationName");
const QString ParamPort = QStringLiteral("Port");
const QString DefaultOdbcDriver = QStringLiteral("FreeTDS");

bool IsStandardParam(const QString &name)
{
    for (const QString *known : {&ParamDatabase, &ParamUserName, &ParamPassword, &ParamServer, &ParamAppName, &ParamPort}) {
        if (name.compare(*known, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QString OPXQtDriverOf(TOPXDriverConn AEngine)
{
    switch (AEngine) {
    case TOPXDriverConn::opxFirebird:
        return QStringLiteral("QIBASE");
    case TOPXDriverConn::opxPostgres:
        return QStringLiteral("QPSQL");
    case TOPXDriverConn::opxMySql:
        return QStringLiteral("QMYSQL");
    case TOPXDriverConn::opxSQLite:
        return QStringLiteral("QSQLITE");
    case TOPXDriverConn::opxMSSQL:
        // Our own ODBC driver: Qt's cannot read long or wide text through FreeTDS.
        OPXRegisterOdbcDriver();
        return OPXOdbcDriverName;
    default:
        return {};
    }
}

namespace
{
QString ErrorText(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.driverText().trimmed() : text;
}

// What unixODBC says when the ODBC driver itself cannot be found or opened.
bool IsOdbcDriverLoadFailure(const QString &text)
{
    return text.contains(QLatin1String("Can't open lib"), Qt::CaseInsensitive)
           || text.contains(QLatin1String("Data source name not found"), Qt::CaseInsensitive)
           || text.contains(QLatin1String("Specified driver could not be loaded"), Qt::CaseInsensitive);
}

// Where a connection tried to go, for the message of a failed connect: the server as given (with
// the port when one was given apart), the database and the user; never the password. A part that
// was not given says so, since the driver then went to its default (a local server, say).
QString Destination(const QString &server, const QString &port, const QString &database, const QString &user,
                    bool fileOnly)
{
    auto quoted = [](const QString &value) {
        return value.isEmpty() ? QStringLiteral("(none given)") : QLatin1Char('"') + value + QLatin1Char('"');
    };
    if (fileOnly)
        return QStringLiteral("(database %1)").arg(quoted(database));
    QString where = quoted(server);
    int number = 0;
    if (TryStrToInt(port, number) && number > 0)
        where += QStringLiteral(", port %1").arg(number);
    return QStringLiteral("(server %1, database %2, user %3)").arg(where, quoted(database), quoted(user));
}

// The value of a key of an ODBC connection string ("KEY=value;KEY={va;lue}"), without its braces.
QString OdbcStringValue(const QString &connectionString, const QString &key)
{
    qsizetype i = 0;
    const qsizetype n = connectionString.size();
    while (i < n) {
        const qsizetype equals = connectionString.indexOf(QLatin1Char('='), i);
        if (equals < 0)
            break;
        const QString name = connectionString.mid(i, equals - i).trimmed();
        QString value;
        qsizetype j = equals + 1;
        if (j < n && connectionString[j] == QLatin1Char('{')) {
            // A braced value ends at the "}" that a ";" or the end follows; "}}" is one "}".
            ++j;
            while (j < n) {
                if (connectionString[j] == QLatin1Char('}')) {
                    if (j + 1 < n && connectionString[j + 1] == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        j += 2;
                        continue;
                    }
                    if (j + 1 == n || connectionString[j + 1] == QLatin1Char(';'))
                        break;
                }
                value += connectionString[j++];
            }
            j = qMin(n, j + 1);
        } else {
            const qsizetype end = connectionString.indexOf(QLatin1Char(';'), j);
            value = connectionString.mid(j, (end < 0 ? n : end) - j).trimmed();
            j = end < 0 ? n : end;
        }
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
        i = j + 1;
    }
    return {};
}

// libpq's connection-string quoting.
QString PgQuote(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QAtomicInteger<quint64> ConnectionCounter;
// Links are numbered across every connection of the process, so that a statement kept for one link
// is never taken for another connection's that happens to live at the same address later.
QAtomicInteger<quint64> LinkCounter;

// The driver id of a Qt SQL driver, for a connection made by somebody else.
QString DriverIdOfQtDriver(const QString &qtDriver)
{
    if (qtDriver == QLatin1String("QMARIADB"))
        return OPXDriverConnDriverId(TOPXDriverConn::opxMySql);
    if (qtDriver == QLatin1String("QODBC"))
        return OPXDriverConnDriverId(TOPXDriverConn::opxMSSQL);
    for (TOPXDriverConn engine : {TOPXDriverConn::opxFirebird, TOPXDriverConn::opxPostgres, TOPXDriverConn::opxMySql,
                                  TOPXDriverConn::opxSQLite, TOPXDriverConn::opxMSSQL}) {
        if (OPXQtDriverOf(engine) == qtDriver)
            return OPXDriverConnDriverId(engine);
    }
    return {};
}

// The ODBC handle (statement or connection) that QODBC hands out, or null.
SQLHANDLE OdbcHandle(const QVariant &handle)
{
    // Registered as "SQLHANDLE", an alias of void*.
    if (handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return nullptr;
    return *static_cast<const SQLHANDLE *>(handle.constData());
}

// Whether a diagnostic record of the handle carries an SQLSTATE of class 08 (connection
// exception: 08S01 communication link failure, 08003 connection not open, 08001 ...). Qt's ODBC
// driver keeps only the text and the native code of a failure; the records stay on the handle
// until its next call, so the SQLSTATE is read from there.
bool OdbcConnectionException(SQLSMALLINT handleType, SQLHANDLE handle)
{
    if (!handle)
        return false;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN r = SQLGetDiagRec(handleType, handle, record, state, &native, nullptr, 0, &length);
        if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
            return false;
        if (state[0] == '0' && state[1] == '8')
            return true;
    }
}

// What drivers say when the link is gone, where no code reaches us: libpq, psqlODBC, the ODBC
// standard text of 08S01 (FreeTDS among others), FreeTDS's own read/write failures, MySQL's and
// MariaDB's client libraries (MariaDB's says "server", MySQL's "MySQL server"), MariaDB's killed
// connection and MySQL 8's idle disconnect. Firebird's go by their codes (FirebirdLinkLost).
bool LostLinkText(const QString &text)
{
    static const char *const phrases[] = {
        "server closed the connection",       "no connection to the server",     "could not send data to server",
        "could not receive data from server", "connection has been lost",        "due to the connection lost",
        "communication link failure",         "unexpected eof from the server",  "read from the server failed",
        "write to the server failed",         "lost connection to mysql server", "mysql server has gone away",
        "lost connection to server",          "server has gone away",            "connection was killed",
        "disconnected by the server because of inactivity",
    };
    for (const char *phrase : phrases) {
        if (text.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Qt's Firebird driver hands over only the SQLCODE of a failure (as the native code) and the
// messages of its status vector, " - " between them; the ISC code itself stays inside the driver.
// So each lost-link code is told by its message (the client library's own, built into it, in
// English) together with the SQLCODE that the code maps to: a user's exception that happens to say
// "connection shutdown" carries another SQLCODE. Every one of them leaves the attachment dead:
// Qt's driver keeps reporting itself open, and every later statement fails the same way.
bool FirebirdLinkLost(const QSqlError &error)
{
    struct TLostCode
    {
        const char *SqlCode;
        const char *Message;
    };
    static const TLostCode codes[] = {
        // isc_net_read_err, isc_net_write_err: the server went away (stopped, killed, the network
        // dropped) under the attachment.
        {"-902", "Error reading data from the connection"},
        {"-902", "Error writing data to the connection"},
        // isc_network_error: the server cannot be reached at all.
        {"-902", "Unable to complete network request to host"},
        // isc_att_shutdown: the server ended the attachment (its own shutdown, or an administrator
        // deleting it from MON$ATTACHMENTS).
        {"-902", "connection shutdown"},
        // isc_conn_lost, isc_lost_db_connection.
        {"-901", "connection lost to database"},
        {"-924", "Connection lost to pipe server"},
    };
    const QString code = error.nativeErrorCode();
    const QString text = error.databaseText();
    // A failure with the SQLCODE of the fatal kind and no message at all: nothing else to go by.
    if (code == QLatin1String("-902") && text.trimmed().isEmpty())
        return true;
    for (const TLostCode &lost : codes) {
        if ((code.isEmpty() || code == QLatin1String(lost.SqlCode))
            && text.contains(QLatin1String(lost.Message), Qt::CaseInsensitive))
            return true;
    }
    // isc_shutdown, isc_shutinprog: "database <name> shutdown", "database <name> shutdown in
    // progress"; the database was shut down (gfix -shut) under the attachment.
    static const QRegularExpression databaseShutdown(QStringLiteral("\\bdatabase\\b.*\\bshutdown\\b"),
                                                     QRegularExpression::CaseInsensitiveOption);
    return (code.isEmpty() || code == QLatin1String("-902")) && databaseShutdown.match(text).hasMatch();
}

// The MySQL and MariaDB codes of a link gone. The client library's: CR_SERVER_GONE_ERROR 2006,
// CR_SERVER_LOST 2013, CR_SERVER_LOST_EXTENDED 2055. The server's, sent just before it closes the
// connection: ER_SERVER_SHUTDOWN 1053, MariaDB's ER_CONNECTION_KILLED 1927, MySQL 8's
// ER_CLIENT_INTERACTION_TIMEOUT 4031 (idle longer than wait_timeout). Not ER_QUERY_INTERRUPTED
// 1317: KILL QUERY ends the statement and leaves the connection as it was.
bool MySqlLinkLost(const QSqlError &error)
{
    static const char *const codes[] = {"2006", "2013", "2055", "1053", "1927", "4031"};
    const QString code = error.nativeErrorCode();
    for (const char *lost : codes) {
        if (code == QLatin1String(lost))
            return true;
    }
    return false;
}
} // namespace

bool OPXIsOdbcQtDriver(const QString &AQtDriver)
{
    return AQtDriver == OPXOdbcDriverName || AQtDriver == QLatin1String("QODBC");
}

TOPXDriverLink::TOPXDriverLink(const QString &ADriverID, const QString &AQtDriver)
    : FDriverID(ADriverID)
    , FQtDriver(AQtDriver)
    , FVendorLib(OPXIsOdbcQtDriver(AQtDriver) ? DefaultOdbcDriver : QString())
{
}

TOPXSqlConnection::TOPXSqlConnection()
    : FConnectionName(QStringLiteral("opxconn_%1").arg(ConnectionCounter.fetchAndAddRelaxed(1) + 1))
{
}

TOPXSqlConnection::TOPXSqlConnection(const QSqlDatabase &ADatabase)
    : FDriverName(DriverIdOfQtDriver(ADatabase.driverName()))
    , FConnectionName(ADatabase.connectionName())
    , FDatabase(ADatabase)
    , FAdopted(true)
{
    // A link made by somebody else gets the same settings as one made here.
    if (FDatabase.isValid() && FDatabase.isOpen())
        PrepareLink();
}

TOPXSqlConnection::~TOPXSqlConnection()
{
    // A given Qt connection is left as its creator will find it.
    if (!FAdopted)
        Close();
}

TOPXDriverConn TOPXSqlConnection::Engine() const
{
    TOPXDriverConn engine{};
    if (!OPXDriverConnFromDriverId(FDriverName, engine))
        throw EDatabaseError(Format("Unknown driver ID [%s]", FDriverName));
    return engine;
}

void TOPXSqlConnection::SetParam(const QString &AName, const QString &AValue)
{
    for (auto &entry : FParams) {
        if (entry.first.compare(AName, Qt::CaseInsensitive) == 0) {
            entry.second = AValue;
            return;
        }
    }
    FParams.append({AName, AValue});
}

QString TOPXSqlConnection::Param(const QString &AName) const
{
    for (const auto &entry : FParams) {
        if (entry.first.compare(AName, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return {};
}

bool TOPXSqlConnection::Connected() const
{
    return FDatabase.isValid() && FDatabase.isOpen();
}

void TOPXSqlConnection::SetConnected(bool AValue)
{
    if (AValue)
        Open();
    else
        Close();
}

void TOPXSqlConnection::Open()
{
    if (Connected())
        return;
    if (FAdopted) {
        if (!FDatabase.open()) {
            const QString text = ErrorText(FDatabase.lastError());
            FDatabase.close();
            throw EDatabaseError(Format("Cannot connect to the database %s: %s %s", FConnectionName, text, AdoptedDestination()));
        }
        FTxDepth = 0;
        FLinkSerial = LinkCounter.fetchAndAddRelaxed(1) + 1;
        PrepareLink();
        return;
    }
    const TOPXDriverConn engine = Engine();
    if (engine == TOPXDriverConn::opxOracle || engine == TOPXDriverConn::opxMongoDB)
        throw EDatabaseError(Format("There is no %s driver on this platform: %s databases cannot be reached.",
                                    OPXDriverConnToString(engine), OPXDriverConnToString(engine)));
    const QString qtDriver = OPXQtDriverOf(engine);
    if (!QSqlDatabase::isDriverAvailable(qtDriver))
        throw EDatabaseError(Format("Cannot load vendor library: the Qt SQL driver %s for %s is not installed.",
                                    qtDriver, OPXDriverConnToString(engine)));
    // Qt's drivers bring their client libraries with them; a library named for another engine is
    // still checked, so that a missing one is told apart from a refused connection.
    const QString vendorLib = FDriverLink ? FDriverLink->VendorLib() : QString();
    if (engine != TOPXDriverConn::opxMSSQL && !vendorLib.isEmpty()) {
        QLibrary library(vendorLib);
        if (!library.load())
            throw EDatabaseError(Format("Cannot load vendor library [%s]: %s", vendorLib, library.errorString()));
    }

    Configure(engine, qtDriver);
    if (!FDatabase.open()) {
        const QString text = ErrorText(FDatabase.lastError());
        FDatabase.close();
        if (engine == TOPXDriverConn::opxMSSQL && IsOdbcDriverLoadFailure(text))
            throw EDatabaseError(Format("Cannot load vendor library [%s]: %s",
                                        vendorLib.isEmpty() ? DefaultOdbcDriver : vendorLib, text));
        throw EDatabaseError(Format("Cannot connect to the %s database: %s %s", OPXDriverConnToString(engine), text,
                                    Destination(Param(ParamServer), Param(ParamPort), Param(ParamDatabase),
                                                Param(ParamUserName), engine == TOPXDriverConn::opxSQLite)));
    }
    FTxDepth = 0;
    FLinkSerial = LinkCounter.fetchAndAddRelaxed(1) + 1;
    PrepareLink();
}

void TOPXSqlConnection::PrepareLink()
{
    // Our ODBC driver gives a PostgreSQL session its zone itself, at every connect; a connection of
    // it that was handed over already open is given it again here, since its creator may have
    // changed it since.
    const auto *odbc = qobject_cast<const TOPXOdbcDriver *>(FDatabase.driver());
    const bool odbcPostgres = FAdopted && odbc && odbc->Dbms() == QSqlDriver::PostgreSQL;
    if (FDatabase.driverName() != QLatin1String("QPSQL") && !odbcPostgres)
        return;
    QString problem;
    const QString sql = OPXPostgresSessionZoneSql(problem);
    QString failure = problem;
    if (!sql.isEmpty()) {
        QSqlQuery query(FDatabase);
        if (!query.exec(sql))
            failure = Format("Cannot give the PostgreSQL session the machine's time zone (%s): %s", sql,
                             ErrorText(query.lastError()));
    }
    if (failure.isEmpty())
        return;
    FDatabase.close();
    throw EDatabaseError(failure);
}

QString TOPXSqlConnection::AdoptedDestination() const
{
    // An ODBC connection carries its settings in its connection string (or names a data source).
    if (OPXIsOdbcQtDriver(FDatabase.driverName()) && FDatabase.databaseName().contains(QLatin1Char('='))) {
        const QString odbc = FDatabase.databaseName();
        QString server = OdbcStringValue(odbc, QStringLiteral("SERVER"));
        if (server.isEmpty())
            server = OdbcStringValue(odbc, QStringLiteral("DSN"));
        QString user = OdbcStringValue(odbc, QStringLiteral("UID"));
        if (user.isEmpty())
            user = FDatabase.userName();
        return Destination(server, OdbcStringValue(odbc, QStringLiteral("PORT")),
                           OdbcStringValue(odbc, QStringLiteral("DATABASE")), user, false);
    }
    return Destination(FDatabase.hostName(), FDatabase.port() > 0 ? QString::number(FDatabase.port()) : QString(),
                       FDatabase.databaseName(), FDatabase.userName(),
                       FDatabase.driverName() == QLatin1String("QSQLITE"));
}

void TOPXSqlConnection::Configure(TOPXDriverConn AEngine, const QString &AQtDriver)
{
    if (FDatabase.isValid() && FDatabase.driverName() != AQtDriver) {
        FDatabase = QSqlDatabase();
        QSqlDatabase::removeDatabase(FConnectionName);
    }
    if (!FDatabase.isValid())
        FDatabase = QSqlDatabase::addDatabase(AQtDriver, FConnectionName);

    if (AEngine == TOPXDriverConn::opxMSSQL) {
        // QODBC would append user and password to the string unquoted: they go inside it.
        const QString vendorLib = FDriverLink ? FDriverLink->VendorLib() : QString();
        FDatabase.setDatabaseName(OPXOdbcConnectionString(FParams, vendorLib.isEmpty() ? DefaultOdbcDriver : vendorLib));
        FDatabase.setHostName({});
        FDatabase.setUserName({});
        FDatabase.setPassword({});
        FDatabase.setPort(-1);
        FDatabase.setConnectOptions({});
        return;
    }

    FDatabase.setDatabaseName(Param(ParamDatabase));
    FDatabase.setHostName(Param(ParamServer));
    FDatabase.setUserName(Param(ParamUserName));
    FDatabase.setPassword(Param(ParamPassword));
    int port = 0;
    FDatabase.setPort(TryStrToInt(Param(ParamPort), port) && port > 0 ? port : -1);

    QStringList options;
    if (AEngine == TOPXDriverConn::opxPostgres && !Param(ParamAppName).isEmpty())
        options << QStringLiteral("application_name=") + PgQuote(Param(ParamAppName));
    for (const auto &[name, value] : FParams) {
        if (IsStandardParam(name))
            continue;
        options << name + QLatin1Char('=') + (AEngine == TOPXDriverConn::opxPostgres ? PgQuote(value) : value);
    }
    FDatabase.setConnectOptions(options.join(QLatin1Char(';')));
}

void TOPXSqlConnection::Close()
{
    // Closing the link ends the transaction on the server without a commit: a Commit that came
    // after a reconnect must not report it as kept.
    // It is rolled back first: Firebird's server refuses to detach an attachment with an open
    // transaction, which would then keep its locks.
    if (FTxDepth > 0) {
        MarkTransactionLost();
        if (FDatabase.isValid() && FDatabase.isOpen())
            FDatabase.rollback();
    }
    if (FAdopted) {
        FDatabase.close();
    } else if (FDatabase.isValid()) {
        FDatabase.close();
        FDatabase = QSqlDatabase();
        QSqlDatabase::removeDatabase(FConnectionName);
    }
    FTxDepth = 0;
}

bool TOPXSqlConnection::LinkLost(const QSqlError &AError, const QSqlResult *AResult) const
{
    // SQLite runs in the process: there is no link to lose.
    if (!FDatabase.isValid() || FDatabase.driverName() == QLatin1String("QSQLITE"))
        return false;
    // The driver saw the link die and closed itself (QPSQL does).
    if (!FDatabase.isOpen())
        return true;
    if (LostLinkText(AError.databaseText()) || LostLinkText(AError.driverText()))
        return true;
    const QString driver = FDatabase.driverName();
    if (driver == OPXOdbcDriverName) {
        // Our driver files a failure as a connection error exactly when the link is gone (an
        // SQLSTATE of class 08, or the ODBC driver marking its connection dead). FreeTDS reports
        // the first statement after the server went away as a general error, with only the dead
        // flag to tell.
        return AError.type() == QSqlError::ConnectionError;
    }
    if (driver == QLatin1String("QODBC")) {
        // Not Qt's error kind: QODBC files any failed fetch (a conversion error, say) as a
        // connection error. The SQLSTATE and the driver's own state are exact.
        const SQLHANDLE connection = OdbcHandle(FDatabase.driver()->handle());
        // psqlODBC reports some failures on a dropped link with a general SQLSTATE (a failed
        // internal savepoint inside a transaction, S1000) and only its connection state tells.
        // The dead flag is read after the diagnostics, since asking for it clears them.
        return (AResult && OdbcConnectionException(SQL_HANDLE_STMT, OdbcHandle(AResult->handle())))
               || OdbcConnectionException(SQL_HANDLE_DBC, connection) || OPXOdbcConnectionDead(connection);
    }
    if (driver == QLatin1String("QPSQL")) {
        // QPSQL's native code is the SQLSTATE: class 08, or the server shutting the session down.
        const QString state = AError.nativeErrorCode();
        return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01")
               || state == QLatin1String("57P02") || state == QLatin1String("57P03");
    }
    // Qt files these as statement or transaction errors and stays open.
    if ((driver == QLatin1String("QMYSQL") || driver == QLatin1String("QMARIADB")) && MySqlLinkLost(AError))
        return true;
    if (driver == QLatin1String("QIBASE") && FirebirdLinkLost(AError))
        return true;
    return AError.type() == QSqlError::ConnectionError;
}

void TOPXSqlConnection::RaiseError(const QSqlError &AError, const QSqlResult *AResult)
{
    const QString text = ErrorText(AError);
    if (LinkLost(AError, AResult))
        DropLink();
    throw EDatabaseError(text);
}

void TOPXSqlConnection::EndForgottenFirebirdTransaction()
{
    // Qt's Firebird driver forgets a transaction whose commit failed, while the server keeps it
    // open with its locks (an index it could not build, say): nothing here could end it any more,
    // the server refuses to detach an attachment that has one, and later statements would wait on
    // its locks for ever. So the attachment is ended from a new one, which makes the server roll
    // the transaction back; the connection goes on over the new attachment.
    FTxDepth = 0;
    qint64 attachment = -1;
    {
        QSqlQuery query(FDatabase);
        if (query.exec(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")) && query.next())
            attachment = query.value(0).toLongLong();
    }
    FDatabase.close();
    FLinkSerial = LinkCounter.fetchAndAddRelaxed(1) + 1;
    if (!FDatabase.open() || attachment < 0)
        return;
    QSqlQuery query(FDatabase);
    query.exec(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(attachment));
}

void TOPXSqlConnection::DropLink()
{
    // The Qt connection stays registered (a query that saw the failure may still hold a result of
    // it); the next Open configures it again and reconnects.
    // A transaction the loss cut is rolled back first, which fails on the dead link but makes the
    // driver let go of its handle: Qt's Firebird driver would otherwise keep it through the close
    // and hand it to every statement after the reconnect ("invalid transaction handle").
    if (FTxDepth > 0 && FDatabase.isOpen())
        FDatabase.rollback();
    FDatabase.close();
    MarkTransactionLost();
    FTxDepth = 0;
}

void TOPXSqlConnection::MarkTransactionLost()
{
    // The layer's own transaction belongs to the statement that failed with the loss: that
    // failure already tells the caller that nothing of it was kept.
    if (FTxDepth > 0 && !FLayerTransaction)
        FLostDepth = FTxDepth;
    FLayerTransaction = false;
}

namespace
{
const QString LostTransactionStatement = QStringLiteral(
    "The connection to the database was lost during the transaction and the server rolled it back: end it with "
    "Rollback before running anything else on this connection");
const QString LostTransactionCommit =
    QStringLiteral("The connection to the database was lost during the transaction: nothing of it was committed");
} // namespace

void TOPXSqlConnection::CheckTransactionNotLost() const
{
    if (FLostDepth > 0)
        throw EDatabaseError(LostTransactionStatement);
}

void TOPXSqlConnection::ExecDirect(const QString &ASql)
{
    QSqlQuery query(FDatabase);
    if (!query.exec(ASql))
        RaiseError(query.lastError(), query.result());
}

void TOPXSqlConnection::StartTransaction(TTransactionOwner AOwner)
{
    CheckTransactionNotLost();
    if (!Connected())
        throw EDatabaseError(QStringLiteral("Connection is not active"));
    if (FTxDepth == 0) {
        if (!FDatabase.transaction())
            RaiseError(FDatabase.lastError());
        FLayerTransaction = AOwner == TTransactionOwner::Layer;
    } else {
        // A transaction inside a transaction is a savepoint of the outer one.
        const QString name = QStringLiteral("opx_sp_%1").arg(FTxDepth);
        ExecDirect(Engine() == TOPXDriverConn::opxMSSQL ? QStringLiteral("SAVE TRANSACTION ") + name
                                                        : QStringLiteral("SAVEPOINT ") + name);
    }
    ++FTxDepth;
}

void TOPXSqlConnection::Commit()
{
    if (FLostDepth > 0) {
        --FLostDepth;
        throw EDatabaseError(LostTransactionCommit);
    }
    if (FTxDepth == 0)
        return;
    if (FTxDepth == 1) {
        if (!FDatabase.commit()) {
            const QSqlError error = FDatabase.lastError();
            if (LinkLost(error))
                RaiseCommitLinkLost(error);
            if (FDatabase.driverName() == QLatin1String("QIBASE") && FDatabase.isOpen())
                EndForgottenFirebirdTransaction();
            RaiseError(error);
        }
    } else if (Engine() != TOPXDriverConn::opxMSSQL) {
        try {
            ExecDirect(QStringLiteral("RELEASE SAVEPOINT opx_sp_%1").arg(FTxDepth - 1));
        } catch (const EDatabaseError &) {
            // The loss of the link cut the outer levels, and this Commit ended its own one.
            if (FLostDepth > 0)
                --FLostDepth;
            throw;
        }
    }
    --FTxDepth;
}

void TOPXSqlConnection::RaiseCommitLinkLost(const QSqlError &AError)
{
    // The caller asked for the transaction's end, so it ends here, on every engine: the commit may
    // have reached the server and been kept before the link died, so the transaction is not left
    // open as cut (which would claim that the server rolled it back).
    const QString text = ErrorText(AError);
    // The rollback fails on the dead link but makes the driver let go of its transaction handle.
    if (FDatabase.isOpen())
        FDatabase.rollback();
    FTxDepth = 0;
    DropLink();
    throw EDatabaseError(text + QStringLiteral(" (the connection was lost during the commit: whether the transaction "
                                               "was committed is unknown)"));
}

void TOPXSqlConnection::Rollback()
{
    // A transaction whose link dropped was rolled back by the server already.
    if (FLostDepth > 0) {
        --FLostDepth;
        return;
    }
    if (FTxDepth == 0)
        return;
    // The transaction counts as ended even when the engine refuses: a rollback that fails has
    // lost the transaction (a dropped connection), and nothing could be committed after it.
    const int depth = FTxDepth--;
    if (depth == 1) {
        if (!FDatabase.rollback())
            RaiseError(FDatabase.lastError());
    } else {
        const QString name = QStringLiteral("opx_sp_%1").arg(depth - 1);
        ExecDirect(Engine() == TOPXDriverConn::opxMSSQL ? QStringLiteral("ROLLBACK TRANSACTION ") + name
                                                        : QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
    }
}

void TOPXSqlConnection::BeforeStatement()
{
    if (!FAutoCommit && FTxDepth == 0)
        StartTransaction();
}

QString OPXOdbcQuote(const QString &AValue, bool AFreeTDS)
{
    if (!AFreeTDS) {
        QString v = AValue;
        return QLatin1Char('{') + v.replace(QLatin1Char('}'), QLatin1String("}}")) + QLatin1Char('}');
    }
    if (AValue.contains(QLatin1String("};")))
        throw EDatabaseError(QStringLiteral("A connection value for the FreeTDS ODBC driver cannot hold \"};\""));
    return QLatin1Char('{') + AValue + QLatin1Char('}');
}

QString OPXOdbcConnectionString(const TOPXNameValueList &AParams, const QString &AOdbcDriver)
{
    auto value = [&](const QString &name) {
        for (const auto &entry : AParams) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
                return entry.second;
        }
        return QString();
    };
    // The values a user types (names, password) come first; FreeTDS reads these keys braced.
    TOPXNameValueList keys = {
        {QStringLiteral("SERVER"), value(ParamServer)},     {QStringLiteral("PORT"), value(ParamPort)},
        {QStringLiteral("DATABASE"), value(ParamDatabase)}, {QStringLiteral("UID"), value(ParamUserName)},
        {QStringLiteral("PWD"), value(ParamPassword)},      {QStringLiteral("APP"), value(ParamAppName)},
        {QStringLiteral("TDS_Version"), QStringLiteral("7.4")},
    };
    const qsizetype bracedKeys = 6;
    for (const auto &[name, v] : AParams) {
        if (IsStandardParam(name))
            continue;
        auto it = std::find_if(keys.begin(), keys.end(),
                               [&](const auto &k) { return k.first.compare(name, Qt::CaseInsensitive) == 0; });
        if (it != keys.end())
            it->second = v;
        else
            keys.append({name, v});
    }
    const bool freeTds = AOdbcDriver.contains(QLatin1String("tds"), Qt::CaseInsensitive);
    QString result = QStringLiteral("DRIVER=") + OPXOdbcQuote(AOdbcDriver, freeTds);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const auto &[name, v] = keys[i];
        if (v.isEmpty())
            continue;
        result += QLatin1Char(';') + name + QLatin1Char('=');
        if (!freeTds || i < bracedKeys) {
            result += OPXOdbcQuote(v, freeTds);
            continue;
        }
        // FreeTDS takes the braces of its other settings (TDS_Version, ClientCharset, ...) as part
        // of the value: those go bare, and a value that would need quoting cannot be written.
        if (v.contains(QLatin1Char(';')) || v.startsWith(QLatin1Char('{')))
            throw EDatabaseError(Format("The FreeTDS ODBC setting %s cannot hold \";\" or start with \"{\"", name));
        result += v;
    }
    return result;
}
