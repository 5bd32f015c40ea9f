// The NFS-e family object and its note client, against the fake ZEQ service.
#include "tests/client/CarvontelResourceTestSupport.h"

#include "client/NFSe/Carvontel.Client.NFSe.NotaEletronica.h"
#include "client/NFSe/Carvontel.Client.NFSe.Parametros.h"
#include "client/NFSe/Carvontel.Client.NFSe.Serie.h"
#include "client/NFSe/Carvontel.Client.NFSe.SerieNumeracao.h"
#include "client/NFSe/Carvontel.Client.NFSe.h"

#include <QJsonArray>

namespace
{
// Base route of the note operations; every answer scripted in SetUp hangs off it.
const QByteArray kRps = "/nfse/v1/empresa/6f1c2b7e-empresa/rps";
// The note that the DELETE route answers with and Cancelar reads. It fills situation, RPS number
// and total so each can be checked after parsing.
const QByteArray kNota = R"({"_id":"n1","numeroNFSe":"12345","situacao":"snEmCancelamento","numeroRPSCarvontel":77,)"
                         R"("serieRPS":"A1","valorTotal":250.5})";

// The note client with the request it built last in view, as the tests need its time-out.
class TNotaProbe : public TCarvontelClientNFSeNotaEletronica
{
public:
    using TCarvontelClientNFSeNotaEletronica::TCarvontelClientNFSeNotaEletronica;
    // FRequest is the request the client built last, so this only means something after an
    // operation has run.
    int LastTimeOut() const { return FRequest->TimeOut(); }
};
} // namespace

class NFSeNotaEletronicaTest : public CarvontelResourceFixture
{
protected:
    void SetUp() override
    {
        CarvontelResourceFixture::SetUp();
        // Only the NFS-e environment is production: the header tells which setting a request read.
        FClient.AmbienteCarvontel(TCVAmbiente::taHomologacao).AmbienteNFSe(TCVAmbiente::taProducao);
        // Bloquear by note and Cancelar share this DELETE route, and the action header tells them
        // apart.
        FService.Script("DELETE", kRps + "/12345", TFakeAnswer::Json(200, kNota));
        FService.Script("DELETE", kRps + "/serie/A1/rp/77", TFakeAnswer::Json(204, ""));
        // The download answer is JSON with a file name and base64 content, the form DownloadXML
        // returns.
        FService.Script("GET", kRps + "/12345",
                        TFakeAnswer::Json(200, R"({"fileName":"nfse-12345.xml","content":"PE5GU2UvPg=="})"));
        FService.Script("POST", kRps + "/email", TFakeAnswer::Json(200, "{}"));
        FService.Script("PATCH", kRps + "/123/situacao", TFakeAnswer::Json(200, "{}"));
    }

    TCarvontelClientNFSeNotaEletronica &Client() { return FClient.NFSe().NotaEletronica(); }
};

// The root client returns one family, and the family returns one client of each kind, however
// often they are asked.
TEST_F(NFSeNotaEletronicaTest, FamilyMakesEachClientOnce)
{
    TCarvontelClientNFSe &family = FClient.NFSe();
    EXPECT_EQ(&family, &FClient.NFSe());
    EXPECT_EQ(&family.NotaEletronica(), &family.NotaEletronica());
    EXPECT_EQ(&family.Parametros(), &family.Parametros());
    EXPECT_EQ(&family.Serie(), &family.Serie());
    EXPECT_EQ(&family.SerieNumeracao(), &family.SerieNumeracao());

    // Families never used, or used only in part, go quietly with their root client.
    TCarvontelClient other;
    other.NFSe().Serie();
    other.MDe();
}

// Same table layout as the register tests: the third slot lists expected headers and the downloads
// add the media type they ask for. The e-mail and patch cases carry bodies, so they give
// std::nullopt.
TEST_F(NFSeNotaEletronicaTest, EachOperationSendsItsRequest)
{
    TCarvontelModeloEmail email;
    email.setNumeroNFSe({"12345", "12346"});
    email.AddDestinatario("cliente@example.com", "Cliente");
    TCarvontelModeloNFSeNotaEletronicaPatchSituacao patch;
    patch.numeroNFSe = "123";
    auto &c = Client();
    const QList<TOperationCase> cases = {
        {"Bloquear NFS-e", [&] { c.Bloquear("12345"); }, {"DELETE", kRps + "/12345", {{"action", "bloquear"}}, ""}},
        {"Bloquear RPS", [&] { c.Bloquear("A1", "77"); }, {"DELETE", kRps + "/serie/A1/rp/77", {}, ""}},
        {"Cancelar",
         [&] { c.Cancelar("12345", TCVMotivoCancelamento::mcOutros); },
         {"DELETE",
          kRps + "/12345",
          {{"assincrono", "true"}, {"justificativa", "mcOutros"}, {"action", "cancelar"}},
          ""}},
        {"DownloadXML", [&] { c.DownloadXML("12345"); }, {"GET", kRps + "/12345", {}, "", "application/xml"}},
        {"DownloadPDF", [&] { c.DownloadPDF("12345"); }, {"GET", kRps + "/12345", {}, "", "application/pdf"}},
        {"EnviarEmail", [&] { c.EnviarEmail(email); }, {"POST", kRps + "/email", {}, std::nullopt}},
        {"EnviarEmail by number", [&] { c.EnviarEmail("12345"); }, {"POST", kRps + "/email", {}, std::nullopt}},
        {"AlterarSituacao", [&] { c.AlterarSituacao(patch); }, {"PATCH", kRps + "/123/situacao", {}, std::nullopt}},
    };
    RunOperations(cases, "taProducao");
}

// Each reason travels in the justificativa header under its enumerator name. A value outside the
// enumeration still sends the header, only empty. Every call parses the same scripted note.
TEST_F(NFSeNotaEletronicaTest, CancelarSendsTheReasonAndReadsTheNote)
{
    struct Case
    {
        TCVMotivoCancelamento motivo;
        QByteArray header;
    };
    const Case cases[] = {
        {TCVMotivoCancelamento::mcErroEmissao, "mcErroEmissao"},
        {TCVMotivoCancelamento::mcServicoNaoPrestado, "mcServicoNaoPrestado"},
        {TCVMotivoCancelamento::mcDuplicidade, "mcDuplicidade"},
        {TCVMotivoCancelamento::mcOutros, "mcOutros"},
        {static_cast<TCVMotivoCancelamento>(9), ""},
    };
    for (const Case &item : cases) {
        FService.ClearRequests();
        const TCarvontelModeloNFSeNotaEletronica nota = Client().Cancelar("12345", item.motivo);
        const TFakeRequest request = OnlyRequest();
        EXPECT_TRUE(request.HasHeader("justificativa"));
        EXPECT_EQ(request.Header("justificativa"), item.header);
        EXPECT_EQ(nota.numeroNFSe, "12345");
        EXPECT_EQ(nota.situacao, TCVSituacaoNota::snEmCancelamento);
        EXPECT_EQ(nota.numeroRPSCarvontel, 77);
        // Money is compared as Currency, so the parsed 250.5 must equal FromDouble of the same
        // value.
        EXPECT_EQ(nota.valorTotal, Currency::FromDouble(250.5));
    }
}

// XML downloads arrive as a packed file that the client returns as is. PDF downloads arrive as raw
// bytes that the client base64-encodes into content, with no file name.
TEST_F(NFSeNotaEletronicaTest, XmlComesPackedAndPdfComesAsBytes)
{
    const TPluginModeloArquivo xml = Client().DownloadXML("12345");
    EXPECT_EQ(xml.fileName, "nfse-12345.xml");
    EXPECT_EQ(xml.decode(), "<NFSe/>");

    // The explicit length of 11 keeps the embedded NUL and the 0xFF byte, so the encoding is
    // checked on binary data.
    const QByteArray pdf("%PDF-1.7\n\x00\xff", 11);
    FService.Script("GET", kRps + "/12345", FakeTextAnswer(200, pdf, "application/pdf"));
    const TPluginModeloArquivo arquivo = Client().DownloadPDF("12345");
    EXPECT_EQ(arquivo.content, QString::fromLatin1(pdf.toBase64()));
    EXPECT_TRUE(arquivo.fileName.isEmpty());

    // An empty PDF body gives empty content rather than an error.
    FService.Script("GET", kRps + "/12345", FakeTextAnswer(200, "", "application/pdf"));
    EXPECT_TRUE(Client().DownloadPDF("12345").content.isEmpty());
}

TEST_F(NFSeNotaEletronicaTest, EmailBodiesAndTheirTimeOut)
{
    // 5000 ms is the root time-out that the non-e-mail operations should keep.
    FClient.Timeout(5000);
    // The probe is built straight on the root client rather than taken from the family, so it can
    // show its last request.
    TNotaProbe probe(&FClient);
    FService.ClearRequests();
    probe.EnviarEmail("12345");
    // The e-mail always waits the full two minutes.
    EXPECT_EQ(probe.LastTimeOut(), 120000);
    // Sending by number alone builds a body holding only a one-element numeroNFSe array.
    const QJsonObject body = OnlyRequest().Json();
    EXPECT_EQ(body.value("numeroNFSe").toArray(), QJsonArray({"12345"}));
    EXPECT_FALSE(body.contains("remetente"));
    EXPECT_FALSE(body.contains("destinatarios"));
    EXPECT_FALSE(body.contains("dataEmissaoInicio"));

    TCarvontelModeloEmail email;
    email.setNumeroNFSe({"1", "2"});
    email.assunto = "Notas de março";
    email.AddDestinatarioCc("contador@example.com", "Contador");
    FService.ClearRequests();
    probe.EnviarEmail(email);
    EXPECT_EQ(probe.LastTimeOut(), 120000);
    const QJsonObject full = OnlyRequest().Json();
    EXPECT_EQ(full.value("numeroNFSe").toArray(), QJsonArray({"1", "2"}));
    EXPECT_EQ(full.value("assunto").toString(), "Notas de março");
    EXPECT_EQ(full.value("destinatariosCc").toArray().first().toObject().value("email").toString(),
              "contador@example.com");

    // Other operations keep the root client's time-out.
    probe.Bloquear("12345");
    EXPECT_EQ(probe.LastTimeOut(), 5000);
}

// The route number comes from patch.numeroNFSe, and enum members are sent by enumerator name. The
// date is checked only by prefix, since the test does not fix what follows the seconds.
TEST_F(NFSeNotaEletronicaTest, SituationPatchTakesTheNumberFromTheModelAndDropsEmptyMembers)
{
    TCarvontelModeloNFSeNotaEletronicaPatchSituacao patch;
    patch.numeroNFSe = "123";
    patch.situacao = TCVSituacaoNota::snCancelada;
    patch.justificativaCancelamento = TCVMotivoCancelamento::mcDuplicidade;
    patch.dataCancelamento = EncodeDateTime(2024, 3, 5, 14, 0, 0, 0);
    Client().AlterarSituacao(patch);
    const TFakeRequest request = OnlyRequest();
    EXPECT_EQ(request.Target, kRps + "/123/situacao");
    const QJsonObject body = request.Json();
    EXPECT_EQ(body.value("numeroNFSe").toString(), "123");
    EXPECT_EQ(body.value("situacao").toString(), "snCancelada");
    EXPECT_EQ(body.value("justificativaCancelamento").toString(), "mcDuplicidade");
    EXPECT_TRUE(body.value("dataCancelamento").toString().startsWith("2024-03-05T14:00:00"));
    for (const char *vazio : {"serieRP", "RP", "xml", "pdf"})
        EXPECT_FALSE(body.contains(vazio)) << vazio;
}

// Slash, question mark, hash and space are percent-encoded in every route position: note number,
// series, RPS and patch number.
TEST_F(NFSeNotaEletronicaTest, NumbersAreEncodedWhereverTheyGoInTheRoute)
{
    FService.Script("DELETE", kRps + "/1%2F2%3Fx", TFakeAnswer::Json(204, ""));
    FService.Script("DELETE", kRps + "/serie/A%201/rp/7%237", TFakeAnswer::Json(204, ""));
    FService.Script("PATCH", kRps + "/9%2F9/situacao", TFakeAnswer::Json(200, "{}"));
    Client().Bloquear("1/2?x");
    Client().Bloquear("A 1", "7#7");
    TCarvontelModeloNFSeNotaEletronicaPatchSituacao patch;
    patch.numeroNFSe = "9/9";
    Client().AlterarSituacao(patch);
    const QList<TFakeRequest> requests = Sent();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].Target, kRps + "/1%2F2%3Fx");
    EXPECT_EQ(requests[1].Target, kRps + "/serie/A%201/rp/7%237");
    EXPECT_EQ(requests[2].Target, kRps + "/9%2F9/situacao");
}

TEST_F(NFSeNotaEletronicaTest, ErrorsCarryTheServiceMessageAndAMissingCompanySendsNothing)
{
    FService.Script("DELETE", kRps + "/12345", TFakeAnswer::Json(409, R"({"message":"Nota já cancelada"})"));
    EXPECT_EQ(MessageOf<EKTRestException>([&] { Client().Cancelar("12345", TCVMotivoCancelamento::mcOutros); }),
              "Nota já cancelada");

    // With the shared token cleared, any token request would be recorded. The empty list at the
    // end therefore shows the missing company is reported before anything is sent.
    TCarvontelClientAuth::ResetSharedToken();
    FService.ClearRequests();
    FClient.IdEmpresa("");
    // Each of these calls, across the note, parameters, series and numbering clients, raises
    // kSemEmpresa for an empty company id.
    EXPECT_EQ(MessageOf<Exception>([&] { Client().Bloquear("1"); }), kSemEmpresa);
    EXPECT_EQ(MessageOf<Exception>([&] { Client().EnviarEmail("1"); }), kSemEmpresa);
    EXPECT_EQ(MessageOf<Exception>([&] { FClient.NFSe().Parametros().Buscar(); }), kSemEmpresa);
    EXPECT_EQ(MessageOf<Exception>([&] { FClient.NFSe().Serie().Listar(); }), kSemEmpresa);
    EXPECT_EQ(MessageOf<Exception>([&] { FClient.NFSe().SerieNumeracao().Listar("1"); }), kSemEmpresa);
    EXPECT_TRUE(FService.Requests().isEmpty());
}
