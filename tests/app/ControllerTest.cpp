/*
 * Checks that the controller makes its components hub, data-access factory and services once each
 * and shares them. It also checks that the services work through that same hub and factory. The
 * graph holds no references back up, so releasing the controller and the test's own handles frees
 * all of it.
 */
#include "ServicesTestSupport.h"

#include "app/NFCeUtil.Controller.h"

using namespace servicestest;

TEST(NFCeUtilControllerTest, EverythingIsMadeOnceAndShared)
{
    const TProgramFolder pasta;
    TPontoDeVendaDatabase database;
    auto controller = TNFCeUtilController::New();
    auto components = controller->Components();
    EXPECT_EQ(controller->Components(), components);
    // The connection is replaced before any service runs, so all of them use the test database.
    components->Connection(TNFCeUtilComponentsConnection::New([&] { return database.Connect(); }));
    QStringList log;
    components->Log()->OnLog([&](const QString &ALine) { log << ALine; });
    EXPECT_EQ(controller->DAOFactory(), controller->DAOFactory());

    auto service = controller->Service();
    EXPECT_EQ(controller->Service(), service);
    auto importar = service->ImportarNotasZeq();
    EXPECT_EQ(service->ImportarNotasZeq(), importar);
    EXPECT_EQ(service->DownloadXml(), service->DownloadXml());
    // The services work with the window's hub and data-access factory.
    EXPECT_EQ(importar->Components(), components);
    EXPECT_EQ(importar->DAOFactory(), controller->DAOFactory());
    importar->IdEmpresa(kIdJanela)->DataInicio(EncodeDate(2024, 1, 1))->DataFim(EncodeDate(2024, 1, 31));
    importar->Integrar();
    const QString arquivo = pasta.Path() + QStringLiteral("n.zip");
    service->DownloadXml()->IdEmpresa(kEmpresa)->FileName(arquivo)->Executar();
    // Both the integration and the download write to the hub's one log, whose last line names the
    // saved file.
    EXPECT_EQ(log.size(), 3 + 3);
    EXPECT_EQ(log.last(), QStringLiteral("Salvando arquivo em %1").arg(arquivo));
    EXPECT_TRUE(QFileInfo(arquivo).isFile());

    // Nothing points back up: the whole graph goes with the controller.
    const std::weak_ptr<INFCeUtilServiceImportarNotasZeq> fraco = importar;
    const std::weak_ptr<INFCeUtilComponents> hub = components;
    const std::weak_ptr<INFCeUtilDAOFactory> dao = controller->DAOFactory();
    importar.reset();
    service.reset();
    components.reset();
    controller.reset();
    EXPECT_TRUE(fraco.expired());
    EXPECT_TRUE(hub.expired());
    EXPECT_TRUE(dao.expired());
}
