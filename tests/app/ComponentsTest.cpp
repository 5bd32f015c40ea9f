#include "AppTestSupport.h"

#include "app/NFCeUtil.Components.Connection.h"
#include "app/NFCeUtil.Components.h"
#include "app/NFCeUtil.DAO.Factory.h"
#include "client/Carvontel.Client.h"
#include "platform/Exceptions.h"

#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

TEST(NFCeUtilComponentsTest, ConnectionOpensOnceAndReconnectsSilently)
{
    TPontoDeVendaDatabase database;
    QStringList log;
    int created = 0;
    auto component = TNFCeUtilComponentsConnection::New([&] {
        ++created;
        return database.Connect();
    });
    component->OnLog([&](const QString &ALine) { log << ALine; });
    auto first = component->Connection();
    auto second = component->Connection();
    EXPECT_EQ(first, second);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(log, (QStringList{QStringLiteral("Conectando"), QStringLiteral("Conectado")}));
    first->Disconnect();
    EXPECT_FALSE(first->Connected());
    EXPECT_EQ(component->Connection(), first);
    EXPECT_TRUE(first->Connected());
    EXPECT_EQ(log.size(), 2);
    EXPECT_NE(component->Query(), component->Query());
}

// The program's own connection, as the settings file describes it: the SQL Server as "host,port",
// the database by its name, the login's password enciphered.
TEST(NFCeUtilComponentsTest, TheSettingsSqlServerIsReachedThroughFreeTds)
{
    TPontoDeVendaDatabase database;
    database.Exec(QStringLiteral("insert into carvontel_empresa (id, nome, numDocumento, UF) values "
                                 "('{0A1B2C3D-0000-4000-8000-00000000000A}', 'Padaria São João', '12345678000195', 'SP')"));
    const TProgramFolder folder;
    folder.WriteSettings(QStringLiteral(R"({"DatabaseHost": "%1,%2", "DatabaseAlias": "%3", "DatabaseUsername": "%4",
                                            "DatabasePassword": "%5"})")
                             .arg(MssqlTestServer::Host())
                             .arg(MssqlTestServer::Port())
                             .arg(database.Name(), MssqlTestServer::User(),
                                  QString::fromUtf8(Enciphered(MssqlTestServer::Password())))
                             .toUtf8());
    auto components = TNFCeUtilComponents::New();

    const auto empresa = NewDAOFactory(components)->Empresa()->Buscar(QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000000A}"));
    ASSERT_TRUE(empresa.has_value());
    EXPECT_EQ(empresa->Id, QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a"));
    EXPECT_EQ(empresa->Nome, QStringLiteral("Padaria São João"));
    EXPECT_EQ(empresa->UF, QStringLiteral("SP"));
    const auto connection = components->Connection()->Connection();
    EXPECT_EQ(connection->Params()->Driver(), TOPXDriverConn::opxMSSQL);
    EXPECT_EQ(connection->Params()->Server(), QStringLiteral("%1,%2").arg(MssqlTestServer::Host()).arg(MssqlTestServer::Port()));
    EXPECT_EQ(connection->Params()->Database(), database.Name());
    const auto versao = NewQuery(connection)->SQL(QStringLiteral("select @@VERSION as v"))->OpenDataSet();
    EXPECT_TRUE(versao->FieldByName(QStringLiteral("v")).AsString().startsWith(QStringLiteral("Microsoft SQL Server")))
        << versao->FieldByName(QStringLiteral("v")).AsString().toStdString();
}

TEST(NFCeUtilComponentsTest, LibraryFailuresGetThePortugueseMessageInAnyCase)
{
    for (const char *message : {"[ODBC] Cannot load vendor library [libtdsodbc.so]", "CANNOT LOAD VENDOR LIBRARY",
                                "x cAnNoT lOaD vEnDoR lIbRaRy y"}) {
        QStringList log;
        auto component = TNFCeUtilComponentsConnection::New([&]() -> std::shared_ptr<IOPXConnection> {
            throw EArgumentException(QString::fromUtf8(message));
        });
        component->OnLog([&](const QString &ALine) { log << ALine; });
        try {
            component->Connection();
            FAIL();
        } catch (const EArgumentException &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Erro ao tentar conectar na base de dados. Verifique as configurações no servidor."));
        }
        // A failed creation holds nothing: the next call starts again.
        EXPECT_EQ(log, QStringList{QStringLiteral("Conectando")});
        EXPECT_THROW(component->Query(), EArgumentException);
        EXPECT_EQ(log.size(), 2);
    }
}

TEST(NFCeUtilComponentsTest, OtherFailuresKeepTheirMessage)
{
    // The settings' SQL Server on a port where nothing listens.
    const TProgramFolder folder;
    folder.WriteSettings(R"({"DatabaseHost": "127.0.0.1,1", "DatabasePassword": ""})");
    auto component = TNFCeUtilComponentsConnection::New();
    try {
        component->Connection();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_FALSE(e.Message().isEmpty());
        EXPECT_FALSE(e.Message().contains(QStringLiteral("Verifique as configurações")));
    }
}

TEST(NFCeUtilComponentsTest, LogFormatsAndToleratesNoCallback)
{
    auto log = TNFCeUtilComponents::New()->Log();
    EXPECT_NO_THROW(log->Log(QStringLiteral("%d notas encontradas."), 3));
    QString line;
    log->OnLog([&](const QString &ALine) { line = ALine; });
    log->Log(QStringLiteral("%d notas encontradas."), 3);
    EXPECT_EQ(line, QStringLiteral("3 notas encontradas."));
    log->Log(QStringLiteral("plain"));
    EXPECT_EQ(line, QStringLiteral("plain"));
}

TEST(NFCeUtilComponentsTest, OneRootClientSetForTheEnvironmentAskedFor)
{
    const TProgramFolder folder;
    folder.WriteSettings(R"({"CarvontelCloud": "https://cloud.example", "ProxyHost": "p1", "ProxyPort": 8080})");
    auto hub = TNFCeUtilComponents::New();
    TCarvontelClient &first = hub->CarvontelClient(TNFCeAmbiente::taProducao);
    EXPECT_EQ(first.AmbienteNFCe(), TCVAmbiente::taProducao);
    EXPECT_EQ(first.BaseUrl(), QStringLiteral("https://cloud.example"));
    EXPECT_EQ(first.AuthUrl(), QStringLiteral("https://cloud.example"));
    EXPECT_EQ(first.ProxyHost(), QStringLiteral("p1"));
    EXPECT_EQ(first.ProxyPort(), 8080);
    // The proxy is copied once; the addresses and environment on every call.
    TNFCeUtilResources::GetInstance().ProxyHost = QStringLiteral("p2");
    TNFCeUtilResources::GetInstance().CarvontelCloud = QStringLiteral("https://other.example");
    TCarvontelClient &second = hub->CarvontelClient(TNFCeAmbiente::taHomologacao);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.AmbienteNFCe(), TCVAmbiente::taHomologacao);
    EXPECT_EQ(second.ProxyHost(), QStringLiteral("p1"));
    EXPECT_EQ(second.BaseUrl(), QStringLiteral("https://other.example"));
    EXPECT_EQ(hub->Crypto(), hub->Crypto());
    EXPECT_EQ(hub->Log(), hub->Log());
}

namespace
{
// A SQL Server stand-in of the test's own on a free port, over the shared PostgreSQL test server:
// the shared stand-in serves other tests while this one restarts.
class TStandInProprio
{
public:
    TStandInProprio()
    {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
    bool Restart() { return Script({QStringLiteral("kill"), QStringLiteral("TERM")}) && Script({QStringLiteral("start")}); }

private:
    bool Script(const QStringList &AArgs) const
    {
        QProcess script;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CARVONTEL_MSSQL_PORT"), QString::number(FPort));
        script.setProcessEnvironment(environment);
        script.start(QStringLiteral(NFCEUTIL_MSSQL_TEST_SERVER), AArgs);
        return script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
    }

    int FPort = 0;
    bool FStarted = false;
};
} // namespace

TEST(NFCeUtilComponentsTest, AnActionAfterARestartOfTheServerWorksWithoutRestartingTheProgram)
{
    TStandInProprio server;
    ASSERT_TRUE(server.Started());
    TPontoDeVendaDatabase database;
    database.Exec(QStringLiteral("insert into carvontel_empresa (id, nome, nomeFantasia, numDocumento) "
                                 "values ('e1', 'Loja', 'Loja Centro', '12345678000199')"));
    QStringList log;
    auto components = TNFCeUtilComponents::New();
    components->Connection(TNFCeUtilComponentsConnection::New([&] { return database.Connect(server.Port()); }));
    components->Connection()->OnLog([&](const QString &ALine) { log << ALine; });
    // The program's data-access objects live as long as the program.
    auto empresas = NewDAOFactory(components)->Empresa();
    ASSERT_EQ(empresas->Listar().size(), 1);
    const auto connection = components->Connection()->Connection();

    ASSERT_TRUE(server.Restart());

    // The action that meets the dropped link fails with the driver's own message...
    try {
        empresas->Listar();
        FAIL() << "the dropped link went unnoticed";
    } catch (const EDatabaseError &e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    // ...and the next one runs on a new link, without a new connection object or a log line.
    const TNFCeUtilModeloEmpresaList lista = empresas->Listar();
    ASSERT_EQ(lista.size(), 1);
    EXPECT_EQ(lista.first().Nome, QStringLiteral("Loja"));
    EXPECT_EQ(components->Connection()->Connection(), connection);
    EXPECT_EQ(log, (QStringList{QStringLiteral("Conectando"), QStringLiteral("Conectado")}));
}
