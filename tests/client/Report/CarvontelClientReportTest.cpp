/*
 * Tests the report family, whose NFe and NFCe clients each collect PathXml, PathReport and
 * Cancelado through chained setters and send them as a JSON body in a POST. The family and its
 * clients are made once and handed out again on each call. Reports go out with no ambiente header,
 * no bearer token and no login. Each report call clears the collected values, whether it succeeds,
 * gets an error answer or fails before sending.
 */
#include "tests/client/ResourceClientFixture.h"

#include "client/Report/Carvontel.Client.Report.NFCe.h"
#include "client/Report/Carvontel.Client.Report.NFe.h"
#include "client/Report/Carvontel.Client.Report.h"

namespace
{
// The body each call sends when no values are set; bodies are compared as raw bytes, so member
// order and spacing matter.
const QByteArray kCorpoVazio = R"({"pathXml":"","pathReport":"","cancelado":false})";
}

using CarvontelClientReportTest = ResourceClientFixture;

TEST_F(CarvontelClientReportTest, FamilyMakesEachClientOnceWithTheRootClient)
{
    TCarvontelClientReport &report = FClient.Report();
    // Equal addresses show that Report(), NFe() and NFCe() return the same object on every call.
    EXPECT_EQ(&report, &FClient.Report());
    EXPECT_EQ(&report.NFe(), &report.NFe());
    EXPECT_EQ(&report.NFCe(), &report.NFCe());
}

TEST_F(CarvontelClientReportTest, ReportsGoOutWithoutEnvironmentOrToken)
{
    TCarvontelClientReport &report = FClient.Report();
    // Token authentication and the production environment are set so the test shows that even then
    // no login happens and no ambiente is sent.
    FClient.AuthType(TCVAuthType::atToken).AmbienteCarvontel(TCVAmbiente::taProducao);
    const QList<TEndpointCase> cases = {
        {"GerarReportNFe", [&] { report.NFe().GerarReportNFe(); }, "POST", "/carvontel_report/v1/nfe",
         {{"content-type", "application/json"}}},
        {"GerarReportCCe", [&] { report.NFe().GerarReportCCe(); }, "POST", "/carvontel_report/v1/nfe/cce",
         {{"content-type", "application/json"}}},
        {"GerarReportNFCe", [&] { report.NFCe().GerarReportNFCe(); }, "POST", "/carvontel_report/v1/nfce",
         {{"Content-Type", "application/json"}}},
    };
    // A null AAmbiente makes RunEndpoints require that both ambiente and Authorization are absent.
    RunEndpoints(cases, QByteArray());
    EXPECT_TRUE(FService.Logins().isEmpty());
    for (const TFakeRequest &request : Sent())
        EXPECT_EQ(request.Body, kCorpoVazio);
}

TEST_F(CarvontelClientReportTest, TheBodyCarriesTheValuesInOrderAndTheCallConsumesThem)
{
    FService.Script("POST", "/carvontel_report/v1/nfce", TFakeAnswer::Json(200, "{}"));
    FService.Script("POST", "/carvontel_report/v1/nfe/cce", TFakeAnswer::Json(200, "{}"));
    TCarvontelClientReportNFCe &nfce = FClient.Report().NFCe();

    nfce.PathXml("C:/Xml/nota \"1\".xml").PathReport("C:/Relatórios/nota.pdf").Cancelado(true).GerarReportNFCe();
    EXPECT_EQ(LastSent().Body,
              R"({"pathXml":"C:/Xml/nota \"1\".xml","pathReport":"C:/Relat\u00F3rios/nota.pdf","cancelado":true})");
    // A call with no setters sends the empty body, so the previous call used up its values.
    nfce.GerarReportNFCe();
    EXPECT_EQ(LastSent().Body, kCorpoVazio);

    // The two clients keep their own values.
    FClient.Report().NFe().PathXml("a.xml");
    nfce.PathXml("b.xml");
    FClient.Report().NFe().GerarReportCCe();
    // GerarReportCCe sends the NFe client's values, and the NFCe client's "b.xml" does not appear.
    EXPECT_EQ(LastSent().Body, R"({"pathXml":"a.xml","pathReport":"","cancelado":false})");
}

TEST_F(CarvontelClientReportTest, AFailedReportStillClearsItsValues)
{
    // Two answers queued on one route: the first call gets the 500 and the second gets the 200.
    FService.Script("POST", "/carvontel_report/v1/nfe",
                    QList<TFakeAnswer>{TFakeAnswer::Json(500, R"({"message":"Falha ao gerar"})"),
                                       TFakeAnswer::Json(200, "{}")});
    TCarvontelClientReportNFe &nfe = FClient.Report().NFe();
    nfe.PathXml("x.xml").PathReport("x.pdf").Cancelado(true);
    // The 500's "message" member becomes the exception's message.
    EXPECT_EQ(MessageOf<EKTRestException>([&] { nfe.GerarReportNFe(); }), "Falha ao gerar");
    // This call succeeds and sends the empty body, so the failed call had already cleared x.xml,
    // x.pdf and true.
    nfe.GerarReportNFe();
    EXPECT_EQ(LastSent().Body, kCorpoVazio);

    // No base address: nothing goes out, and the values are gone all the same.
    FClient.BaseUrl("");
    nfe.PathXml("y.xml");
    EXPECT_EQ(MessageOf<Exception>([&] { nfe.GerarReportNFe(); }), kSemBaseUrl);
    FClient.BaseUrl(FService.BaseUrl());
    // Cleared so that Sent holds only the request of the next call.
    FService.ClearRequests();
    nfe.GerarReportNFe();
    ASSERT_EQ(Sent().size(), 1);
    EXPECT_EQ(LastSent().Body, kCorpoVazio);
}
