#pragma once
// Fixtures of the utility's tests: a program folder of its own with a settings file, and a
// point-of-sale database of its own on the SQL Server stand-in.

#include "app/NFCeUtil.Resources.h"
#include "client/Carvontel.Components.Crypto.CipherKit.h"
#include "db/OPXConn.DataSet.h"
#include "db/OPXConn.Model.Factory.h"
#include "db/OPXConn.Model.Firedac.Connection.h"
#include "platform/Application.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestServers.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A password as the settings file holds it: enciphered with the program's cipher.
inline QByteArray Enciphered(const QString &APlain)
{
    return TCarvontelComponentsCryptoCipherKit::New()->Encrypt(APlain).toUtf8();
}

// Every property of the settings object, by name, as the settings object holds it.
inline QVariantMap SettingsValues(const TNFCeUtilResources &ASettings)
{
    QVariantMap values;
    const QMetaObject &meta = TNFCeUtilResources::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        values.insert(QString::fromLatin1(meta.property(i).name()), meta.property(i).readOnGadget(&ASettings));
    return values;
}

// A settings file's content that reaches ADatabase as the utility does, on the SQL Server at AHost
// (the shared stand-in's "host,port" when empty), with the stand-in's user and APassword.
inline QByteArray ConfiguracaoDoBanco(const QString &ADatabase, const QString &AHost = QString(),
                                      const QString &APassword = MssqlTestServer::Password())
{
    const QString host = AHost.isEmpty() ? QStringLiteral("%1,%2").arg(MssqlTestServer::Host()).arg(MssqlTestServer::Port()) : AHost;
    QJsonObject settings;
    settings[QStringLiteral("DatabaseHost")] = host;
    settings[QStringLiteral("DatabaseAlias")] = ADatabase;
    settings[QStringLiteral("DatabaseUsername")] = MssqlTestServer::User();
    settings[QStringLiteral("DatabasePassword")] = QString::fromUtf8(Enciphered(APassword));
    return QJsonDocument(settings).toJson();
}

// A temporary program folder; the settings object is rebuilt from it on first use.
class TProgramFolder
{
public:
    TProgramFolder()
    {
        SetAppPath(FDir.path());
        TNFCeUtilResources::ReleaseInstance();
    }
    ~TProgramFolder()
    {
        TNFCeUtilResources::ReleaseInstance();
        SetAppPath(QString());
    }
    QString Path() const { return FDir.path() + QLatin1Char('/'); }
    void WriteSettings(const QByteArray &AContent) const
    {
        QFile file(Path() + QStringLiteral("Carvontel_NFCe_Premise.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(AContent);
    }

private:
    QTemporaryDir FDir;
};

// The point-of-sale database of one test, as an installation keeps it on SQL Server: the four
// tables with SQL Server's types, reached by the utility's components through our ODBC driver,
// FreeTDS and the SQL Server stand-in (scripts/mssql-test-server), whose databases are schemas of
// the PostgreSQL test server. Tests run in parallel processes: each has a database of its own.
// The fixture makes the database and seeds it straight on PostgreSQL (Exec, Open), which sees
// the same rows.
class TPontoDeVendaDatabase
{
public:
    TPontoDeVendaDatabase()
        : FSchema(QStringLiteral("pdv_%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate()))
    {
    }
    ~TPontoDeVendaDatabase()
    {
        if (FDireta) {
            try {
                NewQuery(FDireta)->SQL(QStringLiteral("drop schema %1 cascade").arg(FSchema))->ExecSQL();
            } catch (...) {
            }
        }
    }

    // The database's name on the SQL Server, and the application name its connections give the
    // server (mssql.rpc_log files each call under it).
    QString Name() const { return FSchema; }
    QString AppName() const { return FSchema; }

    // A new connected connection to the database as the utility reaches its SQL Server; through
    // the stand-in on APort when given (one of a test's own, over the same PostgreSQL server).
    std::shared_ptr<IOPXConnection> Connect(int APort = 0)
    {
        Prepare();
        auto connection = NewMssqlConnection(APort);
        connection->Connect();
        return connection;
    }

    // A new connected connection straight to PostgreSQL, the schema as its search path.
    std::shared_ptr<IOPXConnection> ConnectPostgres()
    {
        Prepare();
        return NewPostgresConnection();
    }

    std::unique_ptr<TOPXDataSet> Open(const QString &ASql)
    {
        Prepare();
        return NewQuery(FDireta)->SQL(ASql)->OpenDataSet();
    }

    void Exec(const QString &ASql)
    {
        Prepare();
        NewQuery(FDireta)->SQL(ASql)->ExecSQL();
    }

    // Makes the key columns of the notes and their XML varchar(max), without the XML table's
    // primary key (which such a column cannot be part of): for tests of keys longer than any key
    // column of an installation holds.
    void WidenKeys()
    {
        auto connection = Connect();
        for (const char *sql : {"alter table nfce_notaeletronica_content drop constraint pk_nfce_notaeletronica_content",
                                "alter table nfce_notaeletronica_content alter column chaveEletronica varchar(max) not null",
                                "alter table nfce_notaeletronica alter column chaveEletronica varchar(max) null"})
            NewQuery(connection)->SQL(QString::fromLatin1(sql))->ExecSQL();
    }

private:
    std::shared_ptr<IOPXConnection> NewMssqlConnection(int APort = 0) const
    {
        auto connection = NewConnection();
        connection->Params()
            ->Driver(TOPXDriverConn::opxMSSQL)
            ->Server(MssqlTestServer::Host())
            ->Port(APort > 0 ? APort : MssqlTestServer::Port())
            ->Database(FSchema)
            ->UserName(MssqlTestServer::User())
            ->Password(MssqlTestServer::Password())
            ->AppName(FSchema);
        return connection;
    }

    // A connection straight to the PostgreSQL test server; with the schema as its search path once
    // the schema exists.
    std::shared_ptr<IOPXConnection> NewPostgresConnection() const
    {
        auto connection = NewConnection();
        connection->Params()
            ->Driver(TOPXDriverConn::opxPostgres)
            ->Server(PgTestServer::Host())
            ->Port(PgTestServer::Port())
            ->Database(PgTestServer::Database())
            ->UserName(PgTestServer::User());
        connection->Connect();
        // The drop at the end lists every table it takes with it otherwise.
        NewQuery(connection)->SQL(QStringLiteral("set client_min_messages to warning"))->ExecSQL();
        if (FDireta)
            NewQuery(connection)->SQL(QStringLiteral("set search_path to %1, mssql").arg(FSchema))->ExecSQL();
        return connection;
    }

    // The database (a schema on PostgreSQL), then its tables as an installation makes them: in
    // T-SQL, through the stand-in.
    void Prepare()
    {
        if (FDireta)
            return;
        auto direta = NewPostgresConnection();
        NewQuery(direta)->SQL(QStringLiteral("create schema %1").arg(FSchema))->ExecSQL();
        NewQuery(direta)->SQL(QStringLiteral("set search_path to %1, mssql").arg(FSchema))->ExecSQL();
        FDireta = direta;
        auto mssql = NewMssqlConnection();
        mssql->Connect();
        for (const char *sql : {
                 "create table carvontel_empresa (id varchar(38) not null constraint pk_carvontel_empresa primary key, "
                 "nome nvarchar(100), nomeFantasia nvarchar(100), numDocumento varchar(18), inscricaoEstadual varchar(20), "
                 "UF varchar(2), CscHomId varchar(10), CscHomCodigo varchar(40), CscProdId varchar(10), "
                 "CscProdCodigo varchar(40), CertificadoSenha nvarchar(100))",
                 "create table nfce_notaeletronica (idEmpresa varchar(38) not null, rp varchar(20), serie varchar(3), "
                 "numeroNota int, dataEmissao datetime, valorTotal decimal(15,2), chaveEletronica varchar(44), "
                 "situacao varchar(20), ambiente varchar(20), chaveContingencia varchar(44), pathXml nvarchar(260), "
                 "pathXmlEnvio nvarchar(260))",
                 "create index ix_nfce_notaeletronica_periodo on nfce_notaeletronica (idEmpresa, dataEmissao)",
                 "create table nfce_notaeletronica_content (idEmpresa varchar(38) not null, chaveEletronica varchar(44) not null, "
                 "xmlContent64 nvarchar(max), "
                 "constraint pk_nfce_notaeletronica_content primary key (idEmpresa, chaveEletronica))",
                 "create table nfce_mensagemcloud_morta (id int identity(1,1) not null constraint pk_nfce_mensagemcloud_morta "
                 "primary key, IdEmpresa varchar(38), Mensagem nvarchar(max))",
             })
            NewQuery(mssql)->SQL(QString::fromLatin1(sql))->ExecSQL();
    }

    QString FSchema;
    // Straight to PostgreSQL: making and dropping the database, and the tests' own statements.
    std::shared_ptr<IOPXConnection> FDireta;
};

#ifdef NFCEUTIL_MSSQL_TEST_SERVER
// A SQL Server stand-in of the test's own on a free port, over the shared PostgreSQL test server:
// the shared stand-in serves other tests while this one restarts or stops it
// (NFCEUTIL_MSSQL_TEST_SERVER: the path of scripts/mssql-test-server). On AHost, a loopback
// address; with AInstance, also a SQL Server Browser there that gives that instance its port.
class TStandInProprio
{
public:
    explicit TStandInProprio(const QString &AHost = QStringLiteral("127.0.0.1"), const QString &AInstance = QString())
        : FHost(AHost)
        , FInstance(AInstance)
    {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, AHost.toLatin1().constData(), &address.sin_addr);
        socklen_t length = sizeof(address);
        if (::bind(socket, reinterpret_cast<sockaddr *>(&address), length) == 0
            && ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            FPort = ntohs(address.sin_port);
        ::close(socket);
        FStarted = FPort > 0 && Script({QStringLiteral("start")});
    }
    ~TStandInProprio() { Script({QStringLiteral("stop")}); }
    int Port() const { return FPort; }
    bool Started() const { return FStarted; }
    // A service stop (every session's transaction rolled back, its client connection closed),
    // then a start on the same port.
    bool Restart() { return Stop(QStringLiteral("TERM")) && Start(); }
    // Starts it again, on the same port, after a stop.
    bool Start() { return Script({QStringLiteral("start")}); }
    // Ends it as a service stop (TERM) or a crash (KILL) would, and leaves it down.
    bool Stop(const QString &ASignal) { return Script({QStringLiteral("kill"), ASignal}); }

private:
    bool Script(const QStringList &AArgs) const
    {
        QProcess script;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CARVONTEL_MSSQL_PORT"), QString::number(FPort));
        environment.insert(QStringLiteral("CARVONTEL_MSSQL_HOST"), FHost);
        environment.insert(QStringLiteral("CARVONTEL_MSSQL_INSTANCE"), FInstance);
        script.setProcessEnvironment(environment);
        script.start(QStringLiteral(NFCEUTIL_MSSQL_TEST_SERVER), AArgs);
        return script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
    }

    QString FHost;
    QString FInstance;
    int FPort = 0;
    bool FStarted = false;
};
#endif
