#include "AppTestSupport.h"

#include "app/NFCeUtil.Components.Connection.h"
#include "app/NFCeUtil.Components.h"
#include "app/NFCeUtil.DAO.Factory.h"
#include "client/Carvontel.Client.h"
#include "platform/Exceptions.h"
#include "tests/support/PgPrivateCluster.h"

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

TEST(NFCeUtilComponentsTest, AnActionAfterARestartOfTheServerWorksWithoutRestartingTheProgram)
{
    // A server of the test's own: the shared one serves other tests while this one restarts.
    TPgPrivateCluster server;
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    QStringList log;
    auto components = TNFCeUtilComponents::New();
    components->Connection(TNFCeUtilComponentsConnection::New([&] {
        auto connection = NewConnection();
        connection->Params()
            ->Driver(TOPXDriverConn::opxPostgres)
            ->Server(server.Host())
            ->Port(server.Port())
            ->Database(server.Database())
            ->UserName(server.User());
        return connection;
    }));
    components->Connection()->OnLog([&](const QString &ALine) { log << ALine; });
    components->Connection()->Query()
        ->SQL(QStringLiteral("create table carvontel_empresa (id text, nome text, nomeFantasia text, numDocumento text)"))
        ->ExecSQL();
    components->Connection()->Query()
        ->SQL(QStringLiteral("insert into carvontel_empresa values ('e1', 'Loja', 'Loja Centro', '12345678000199')"))
        ->ExecSQL();
    // The program's data-access objects live as long as the program.
    auto empresas = NewDAOFactory(components)->Empresa();
    ASSERT_EQ(empresas->Listar().size(), 1);
    const auto connection = components->Connection()->Connection();

    ASSERT_TRUE(server.Restart()) << server.Failure().toStdString();

    // The action that meets the dropped link fails with the server's own message...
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
