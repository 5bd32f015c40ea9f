/*
 * Tests for the NFC-e integration and IBPT clients against the scripted fake service. They check
 * each operation's method, route and query string, that the integration posts carry no body, that
 * Download returns the answer's raw bytes, and that error answers raise the service's text. SetUp
 * puts the root client in the production NFC-e environment before each test.
 */
#include "tests/client/ResourceClientFixture.h"

#include "client/NFCe/Carvontel.Client.NFCe.IBPT.h"
#include "client/NFCe/Carvontel.Client.NFCe.Integracao.h"

class CarvontelClientNFCeIntegracaoTest : public ResourceClientFixture
{
protected:
    void SetUp() override
    {
        ResourceClientFixture::SetUp();
        // The NFC-e family goes with its own environment.
        FClient.AmbienteNFCe(TCVAmbiente::taProducao);
    }

    TCarvontelClientNFCeIBPT FIBPT{&FClient};
    TCarvontelClientNFCeIntegracao FIntegracao{&FClient};
};

TEST_F(CarvontelClientNFCeIntegracaoTest, EachOperationSendsItsRequest)
{
    // Query values are percent-encoded so they cannot add parameters: "S P&x=1" becomes
    // uf=S%20P%26x%3D1. An empty UF drops the uf parameter altogether, while an empty version
    // still sends "versao=".
    const QList<TEndpointCase> cases = {
        {"IntegrarEmpresa", [&] { FIntegracao.IntegrarEmpresa("emp-1"); }, "POST", "/nfce/v1/empresa/emp-1/integracao"},
        {"IntegrarSerie", [&] { FIntegracao.IntegrarSerie("emp-1"); }, "POST",
         "/nfce/v1/empresa/emp-1/serie/integracao"},
        {"IntegrarRegraFiscal", [&] { FIntegracao.IntegrarRegraFiscal("emp-1"); }, "POST",
         "/nfce/v1/empresa/emp-1/regraFiscal/integracao"},
        {"IntegrarIBPT", [&] { FIntegracao.IntegrarIBPT(""); }, "GET", "/nfce/v1/ibpt_create?limpar=true"},
        {"IntegrarIBPT SP", [&] { FIntegracao.IntegrarIBPT("SP"); }, "GET", "/nfce/v1/ibpt_create?limpar=true&uf=SP"},
        {"IntegrarIBPT odd", [&] { FIntegracao.IntegrarIBPT("S P&x=1"); }, "GET",
         "/nfce/v1/ibpt_create?limpar=true&uf=S%20P%26x%3D1"},
        {"Download", [&] { FIBPT.Download("24.1.A"); }, "GET", "/nfce/v1/ibpt?versao=24.1.A",
         {{"Accept", "application/zip"}}},
        {"Download empty", [&] { FIBPT.Download(""); }, "GET", "/nfce/v1/ibpt?versao="},
        {"Download odd", [&] { FIBPT.Download("1&limpar=true"); }, "GET", "/nfce/v1/ibpt?versao=1%26limpar%3Dtrue"},
    };
    RunEndpoints(cases, "taProducao");
    // The company comes from the argument, percent-encoded, never from the root client.
    FClient.IdEmpresa("");
    RunEndpoints({{"IntegrarEmpresa odd", [&] { FIntegracao.IntegrarEmpresa("a/b"); }, "POST",
                   "/nfce/v1/empresa/a%2Fb/integracao"}},
                 "taProducao");
}

TEST_F(CarvontelClientNFCeIntegracaoTest, IntegrationsSendNoBody)
{
    FService.Script("POST", "/nfce/v1/empresa/emp-1/integracao", TFakeAnswer::Json(200, "{}"));
    FIntegracao.IntegrarEmpresa("emp-1");
    EXPECT_EQ(LastSent().Body, "");
}

TEST_F(CarvontelClientNFCeIntegracaoTest, DownloadReturnsTheAnswerBytes)
{
    // The explicit length 16 keeps the embedded zero bytes, so the test covers bytes a text
    // conversion could lose.
    const QByteArray zip("PK\x03\x04\x00\x00\xff\xfe tabela", 16);
    FService.Script("GET", "/nfce/v1/ibpt", FakeTextAnswer(200, zip, "application/zip"));
    EXPECT_EQ(FIBPT.Download("24.1.A"), zip);
}

TEST_F(CarvontelClientNFCeIntegracaoTest, ErrorAnswersRaiseTheServiceMessage)
{
    FService.Script("GET", "/nfce/v1/ibpt", TFakeAnswer::Json(404, R"({"message":"Versão inexistente"})"));
    FService.Script("POST", "/nfce/v1/empresa/emp-1/serie/integracao",
                    TFakeAnswer::Json(422, R"({"messageInfo":"Sem séries"})"));
    EXPECT_EQ(MessageOf<EKTRestException>([&] { FIBPT.Download("9"); }), "Versão inexistente");
    EXPECT_EQ(MessageOf<EKTRestException>([&] { FIntegracao.IntegrarSerie("emp-1"); }), "Sem séries");
    // An empty base address makes the call fail before anything is sent, with kSemBaseUrl.
    FClient.BaseUrl("");
    EXPECT_EQ(MessageOf<Exception>([&] { FIntegracao.IntegrarIBPT("SP"); }), kSemBaseUrl);
}
