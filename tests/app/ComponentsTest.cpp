/*
 * Checks how the components hub and its connection component make, share and recover a database
 * link, and how failures reach the user. The connection component calls its factory callback on
 * first use, logs "Conectando" and "Conectado", and hands out that same object from then on,
 * reconnecting it without logging when the link drops. Tests run against a real SQL Server test
 * database and a server the test can restart or stop. They show that an action meeting a dropped
 * link fails once with an explanatory message, and that the next action runs on the same
 * connection object. The log formatting and the single shared root client are covered too.
 */
#include "AppTestSupport.h"

#include "app/NFCeUtil.Components.Connection.h"
#include "app/NFCeUtil.Components.h"
#include "app/NFCeUtil.DAO.Factory.h"
#include "client/Carvontel.Client.h"
#include "platform/Exceptions.h"


TEST(NFCeUtilComponentsTest, ConnectionOpensOnceAndReconnectsSilently)
{
    TPontoDeVendaDatabase database;
    QStringList log;
    int created = 0;
    // The factory counts its calls, so created shows how many times the component asked for a new
    // link.
    auto component = TNFCeUtilComponentsConnection::New([&] {
        ++created;
        return database.Connect();
    });
    component->OnLog([&](const QString &ALine) { log << ALine; });
    auto first = component->Connection();
    // A second call reuses the first link: same pointer, one factory call, and only the two log
    // lines of the first connect.
    auto second = component->Connection();
    EXPECT_EQ(first, second);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(log, (QStringList{QStringLiteral("Conectando"), QStringLiteral("Conectado")}));
    // After a manual disconnect, Connection() reconnects the same object rather than building a
    // new one, and logs nothing, so log stays at two lines.
    first->Disconnect();
    EXPECT_FALSE(first->Connected());
    EXPECT_EQ(component->Connection(), first);
    EXPECT_TRUE(first->Connected());
    EXPECT_EQ(log.size(), 2);
    // Query() gives a new query object on each call, unlike Connection(), which is shared.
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
    // The settings are written before the hub is made; its connection then follows them, as the
    // Params checks below show.
    folder.WriteSettings(ConfiguracaoDoBanco(database.Name()));
    auto components = TNFCeUtilComponents::New();

    const auto empresa = NewDAOFactory(components)->Empresa()->Buscar(QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000000A}"));
    ASSERT_TRUE(empresa.has_value());
    // The id is asked for in braces and upper case but comes back lower case without braces.
    EXPECT_EQ(empresa->Id, QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a"));
    EXPECT_EQ(empresa->Nome, QStringLiteral("Padaria São João"));
    EXPECT_EQ(empresa->UF, QStringLiteral("SP"));
    const auto connection = components->Connection()->Connection();
    EXPECT_EQ(connection->Params()->Driver(), TOPXDriverConn::opxMSSQL);
    // The settings' host and port come back joined as "host,port", the form SQL Server clients
    // take.
    EXPECT_EQ(connection->Params()->Server(), QStringLiteral("%1,%2").arg(MssqlTestServer::Host()).arg(MssqlTestServer::Port()));
    EXPECT_EQ(connection->Params()->Database(), database.Name());
    // A real round trip proves the link reaches SQL Server and not some other engine.
    const auto versao = NewQuery(connection)->SQL(QStringLiteral("select @@VERSION as v"))->OpenDataSet();
    EXPECT_TRUE(versao->FieldByName(QStringLiteral("v")).AsString().startsWith(QStringLiteral("Microsoft SQL Server")))
        << versao->FieldByName(QStringLiteral("v")).AsString().toStdString();
}

TEST(NFCeUtilComponentsTest, LibraryFailuresGetThePortugueseMessageInAnyCase)
{
    // Three spellings of the vendor-library failure, in different case and with text around them,
    // all give the same Portuguese message, so the match is a case-insensitive substring search.
    for (const char *message : {"[ODBC] Cannot load vendor library [libtdsodbc.so]", "CANNOT LOAD VENDOR LIBRARY",
                                "x cAnNoT lOaD vEnDoR lIbRaRy y"}) {
        QStringList log;
        // The factory always throws, as a driver that cannot load would.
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
        // Because a failed creation keeps nothing, Query() calls the factory again, fails again
        // and logs a second "Conectando", hence two lines.
        EXPECT_THROW(component->Query(), EArgumentException);
        EXPECT_EQ(log.size(), 2);
    }
}

TEST(NFCeUtilComponentsTest, OtherFailuresKeepTheirMessage)
{
    // The settings' SQL Server on a port where nothing listens.
    const TProgramFolder folder;
    // Port 1 on loopback has no listener, so the connect fails with a driver error other than the
    // vendor-library one.
    folder.WriteSettings(R"({"DatabaseHost": "127.0.0.1,1", "DatabasePassword": ""})");
    auto component = TNFCeUtilComponentsConnection::New();
    try {
        component->Connection();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_FALSE(e.Message().isEmpty());
        // Only the vendor-library failure is rewritten; other messages pass through as they are.
        EXPECT_FALSE(e.Message().contains(QStringLiteral("Verifique as configurações")));
    }
}

TEST(NFCeUtilComponentsTest, LogFormatsAndToleratesNoCallback)
{
    auto log = TNFCeUtilComponents::New()->Log();
    // With no callback set, Log still formats and returns without throwing.
    EXPECT_NO_THROW(log->Log(QStringLiteral("%d notas encontradas."), 3));
    QString line;
    log->OnLog([&](const QString &ALine) { line = ALine; });
    // Log takes a printf-style pattern and its arguments: "%d" with 3 gives "3 notas
    // encontradas.".
    log->Log(QStringLiteral("%d notas encontradas."), 3);
    EXPECT_EQ(line, QStringLiteral("3 notas encontradas."));
    // A line without arguments comes out unchanged.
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
    // Both environments get the same object: one root client, whose environment is switched on
    // each call.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.AmbienteNFCe(), TCVAmbiente::taHomologacao);
    EXPECT_EQ(second.ProxyHost(), QStringLiteral("p1"));
    EXPECT_EQ(second.BaseUrl(), QStringLiteral("https://other.example"));
    // Crypto and Log are also single shared instances.
    EXPECT_EQ(hub->Crypto(), hub->Crypto());
    EXPECT_EQ(hub->Log(), hub->Log());
}


TEST(NFCeUtilComponentsTest, AnActionAfterARestartOfTheServerWorksWithoutRestartingTheProgram)
{
    TStandInProprio server;
    ASSERT_TRUE(server.Started());
    TPontoDeVendaDatabase database;
    database.Exec(QStringLiteral("insert into carvontel_empresa (id, nome, nomeFantasia, numDocumento) "
                                 "values ('e1', 'Loja', 'Loja Centro', '12345678000199')"));
    QStringList log;
    auto components = TNFCeUtilComponents::New();
    // The hub's connection component is replaced by one whose factory connects through the
    // restartable server's port.
    components->Connection(TNFCeUtilComponentsConnection::New([&] { return database.Connect(server.Port()); }));
    components->Connection()->OnLog([&](const QString &ALine) { log << ALine; });
    // The program's data-access objects live as long as the program.
    auto empresas = NewDAOFactory(components)->Empresa();
    ASSERT_EQ(empresas->Listar().size(), 1);
    const auto connection = components->Connection()->Connection();

    // The restart drops the session the connection had open.
    ASSERT_TRUE(server.Restart());

    // The action that meets the dropped link fails, saying that the link was lost and made
    // again, with the driver's own words...
    try {
        empresas->Listar();
        FAIL() << "the dropped link went unnoticed";
    } catch (const EDatabaseError &e) {
        // The message wraps the driver's FreeTDS text between a lead-in and a request to repeat
        // the operation.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("A conexão com a base de dados foi perdida ([FreeTDS]")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(") e foi refeita: repita a operação."))) << e.Message().toStdString();
    }
    // The failing action has already reconnected the same object.
    EXPECT_TRUE(connection->Connected());
    // ...and the next one runs on the new link, without a new connection object or a log line.
    const TNFCeUtilModeloEmpresaList lista = empresas->Listar();
    ASSERT_EQ(lista.size(), 1);
    EXPECT_EQ(lista.first().Nome, QStringLiteral("Loja"));
    EXPECT_EQ(components->Connection()->Connection(), connection);
    // Reconnecting after the drop adds no log lines; only the first connect was logged.
    EXPECT_EQ(log, (QStringList{QStringLiteral("Conectando"), QStringLiteral("Conectado")}));
}

TEST(NFCeUtilComponentsTest, ALinkLostForGoodSaysSoAndWhereItWent)
{
    // A graceful stop and a forced one must give the same messages.
    for (const char *signal : {"TERM", "KILL"}) {
        SCOPED_TRACE(signal);
        TStandInProprio server;
        ASSERT_TRUE(server.Started());
        TPontoDeVendaDatabase database;
        database.Exec(QStringLiteral("insert into carvontel_empresa (id, nome) values ('e1', 'Loja')"));
        auto components = TNFCeUtilComponents::New();
        components->Connection(TNFCeUtilComponentsConnection::New([&] { return database.Connect(server.Port()); }));
        auto empresas = NewDAOFactory(components)->Empresa();
        ASSERT_EQ(empresas->Listar().size(), 1);
        const auto connection = components->Connection()->Connection();
        const auto params = connection->Params();
        // where is built from the link's own params, to match the suffix that both error messages
        // end with.
        const QString where = QStringLiteral(R"((server "%1", port %2, database "%3", user "%4"))")
                                  .arg(params->Server())
                                  .arg(params->Port())
                                  .arg(params->Database(), params->UserName());

        // Stops the server with that signal, so there is nothing to reconnect to.
        ASSERT_TRUE(server.Stop(QString::fromLatin1(signal)));

        QString message;
        try {
            empresas->Listar();
            ADD_FAILURE() << "the dropped link went unnoticed";
        } catch (const EDatabaseError &e) {
            message = e.Message();
        }
        EXPECT_TRUE(message.startsWith(QStringLiteral("A conexão com a base de dados foi perdida ("))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral(") e não pôde ser refeita: Cannot connect to the MSSQL database: "
                                                    "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable "
                                                    "or does not exist")))
            << message.toStdString();
        EXPECT_TRUE(message.endsWith(QLatin1Char(' ') + where)) << message.toStdString();
        // The password never appears in the message, although the rest of the connection details
        // do.
        EXPECT_FALSE(message.contains(params->Password())) << message.toStdString();
        EXPECT_FALSE(connection->Connected());
        // The next action tries again, and says where it went.
        try {
            empresas->Listar();
            ADD_FAILURE() << "a server that is down answered";
        } catch (const EDatabaseError &e) {
            // Later attempts give the connect error itself, still followed by where.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot connect to the MSSQL database: "))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().endsWith(QLatin1Char(' ') + where)) << e.Message().toStdString();
        }
    }
}
