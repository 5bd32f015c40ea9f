#include "db/OPXConn.SqlConnection.h"

#include <QAtomicInteger>
#include <QLibrary>
#include <QSqlError>
#include <QSqlQuery>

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
        return QStringLiteral("QODBC");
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

// libpq's connection-string quoting.
QString PgQuote(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QAtomicInteger<quint64> ConnectionCounter;
} // namespace

TOPXDriverLink::TOPXDriverLink(const QString &ADriverID, const QString &AQtDriver)
    : FDriverID(ADriverID)
    , FQtDriver(AQtDriver)
    , FVendorLib(AQtDriver == QLatin1String("QODBC") ? DefaultOdbcDriver : QString())
{
}

TOPXSqlConnection::TOPXSqlConnection()
    : FConnectionName(QStringLiteral("opxconn_%1").arg(ConnectionCounter.fetchAndAddRelaxed(1) + 1))
{
}

TOPXSqlConnection::~TOPXSqlConnection()
{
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
        throw EDatabaseError(Format("Cannot connect to the %s database: %s", OPXDriverConnToString(engine), text));
    }
    FTxDepth = 0;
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
    if (FDatabase.isValid()) {
        FDatabase.close();
        FDatabase = QSqlDatabase();
        QSqlDatabase::removeDatabase(FConnectionName);
    }
    FTxDepth = 0;
}

void TOPXSqlConnection::RaiseError(const QSqlError &AError)
{
    throw EDatabaseError(ErrorText(AError));
}

void TOPXSqlConnection::ExecDirect(const QString &ASql)
{
    QSqlQuery query(FDatabase);
    if (!query.exec(ASql))
        RaiseError(query.lastError());
}

void TOPXSqlConnection::StartTransaction()
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("Connection is not active"));
    if (FTxDepth == 0) {
        if (!FDatabase.transaction())
            RaiseError(FDatabase.lastError());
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
    if (FTxDepth == 0)
        return;
    if (FTxDepth == 1) {
        if (!FDatabase.commit())
            RaiseError(FDatabase.lastError());
    } else if (Engine() != TOPXDriverConn::opxMSSQL) {
        ExecDirect(QStringLiteral("RELEASE SAVEPOINT opx_sp_%1").arg(FTxDepth - 1));
    }
    --FTxDepth;
}

void TOPXSqlConnection::Rollback()
{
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
