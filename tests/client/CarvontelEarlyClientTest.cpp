// A root client made before the Qt application object exists, as a program may do with a client
// held in a global or made first thing in main: it still knows the program's name and sends it.

#include "CarvontelClientFixture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace
{
TCarvontelClient *gEarlyClient = nullptr;
}

TEST(CarvontelEarlyClientTest, SendsTheProgramNameKnownBeforeTheApplicationObject)
{
    ASSERT_NE(gEarlyClient, nullptr);
    EXPECT_EQ(gEarlyClient->NomeSistema(), QStringLiteral("test_carvontel_early_client"));

    TFakeCarvontelService service;
    service.Script("GET", "/nfce/v1/ping", TFakeAnswer::Json(200, QByteArray(R"({"status":"ok"})")));
    gEarlyClient->BaseUrl(service.BaseUrl()).AuthType(TCVAuthType::atNone);
    TProbeClient probe(gEarlyClient);
    probe.Call(TProbeClient::TFamily::None, QStringLiteral("nfce/v1/ping"));
    const QList<TFakeRequest> requests = service.RequestsTo("/nfce/v1/ping");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].Header("app_name"), "test_carvontel_early_client");
}

// This binary's own entry point: the root client comes first, the application object after it.
int main(int argc, char **argv)
{
    TCarvontelClient client;
    gEarlyClient = &client;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
