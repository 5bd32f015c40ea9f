// The MD-e family object and its distribution client, against the fake ZEQ service.
#include "tests/client/CarvontelResourceTestSupport.h"

#include "client/MDe/Carvontel.Client.MDe.Distribuicao.h"
#include "client/MDe/Carvontel.Client.MDe.HistoricoConsulta.h"
#include "client/MDe/Carvontel.Client.MDe.NotaEletronica.h"
#include "client/MDe/Carvontel.Client.MDe.NotaEletronicaAnexo.h"
#include "client/MDe/Carvontel.Client.MDe.Processo.h"
#include "client/MDe/Carvontel.Client.MDe.h"

#include <QJsonDocument>

namespace
{
const QString kChave = QStringLiteral("35240312345678000190550010000012341000012345");
// The four distribution routes all extend this base path.
const QByteArray kDistribuicao = "/mde/v1/empresa/6f1c2b7e-empresa/distribuicaoDFe";
// The note answer says meNFCe, so the tests can tell whether the client kept the answer's model or
// forced one.
const QByteArray kNota = R"({"chaveEletronica":"35240312345678000190550010000012341000012345","numeroNota":1234,)"
                         R"("modelo":"meNFCe","situacao":"snAutorizada","nomeEmitente":"Fornecedor Ltda"})";
} // namespace

class MDeDistribuicaoTest : public CarvontelResourceFixture
{
protected:
    void SetUp() override
    {
        CarvontelResourceFixture::SetUp();
        // Only the MD-e environment is production: the header tells which setting a request read.
        FClient.AmbienteCarvontel(TCVAmbiente::taHomologacao).AmbienteMDe(TCVAmbiente::taProducao);
    }

    TCarvontelClientMDeDistribuicao &Client() { return FClient.MDe().Distribuicao(); }

    // The same answer is scripted on all four POST routes: last NSU, specific NSU, by key and
    // manifest.
    void AnswerEverything(const TFakeAnswer &AAnswer)
    {
        for (const QByteArray &path : {kDistribuicao, kDistribuicao + "/nsu/000000000001234",
                                       kDistribuicao + "/notaEletronica/" + kChave.toLatin1(),
                                       kDistribuicao + "/notaEletronica/" + kChave.toLatin1() + "/manifesto"})
            FService.Script("POST", path, AAnswer);
    }
};

TEST_F(MDeDistribuicaoTest, FamilyMakesEachClientOnceWithTheRootClientAsParent)
{
    TCarvontelClientMDe &family = FClient.MDe();
    // MDe() returns the same family object on every call.
    EXPECT_EQ(&family, &FClient.MDe());
    // Each accessor returns the same client object on every call.
    EXPECT_EQ(&family.Distribuicao(), &family.Distribuicao());
    EXPECT_EQ(&family.HistoricoConsulta(), &family.HistoricoConsulta());
    EXPECT_EQ(&family.NotaEletronica(), &family.NotaEletronica());
    EXPECT_EQ(&family.NotaEletronicaAnexo(), &family.NotaEletronicaAnexo());
    EXPECT_EQ(&family.Processo(), &family.Processo());

    // A client reads the root client's settings when it builds a request, not when it was made.
    AnswerEverything(TFakeAnswer::Json(200, kNota));
    family.Distribuicao().ConsultaPorUltimoNSU();
    // The environment changes between two calls on the same client. The two request headers
    // differ, so the setting is read per request.
    FClient.AmbienteMDe(TCVAmbiente::taHomologacao);
    family.Distribuicao().ConsultaPorUltimoNSU();
    const QList<TFakeRequest> requests = Sent();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Header("ambiente"), "taProducao");
    EXPECT_EQ(requests[1].Header("ambiente"), "taHomologacao");

    // A family whose clients were never asked for goes quietly with its root client.
    TCarvontelClient other;
    // Only the family is created. None of its clients is touched before other is destroyed at the
    // closing brace.
    other.MDe();
}

TEST_F(MDeDistribuicaoTest, EachOperationPostsToItsRoute)
{
    AnswerEverything(TFakeAnswer::Json(200, kNota));
    const QByteArray nota = kDistribuicao + "/notaEletronica/" + kChave.toLatin1();
    const QByteArray manifesto = nota + "/manifesto";
    auto &c = Client();
    // The expected manifest bodies are compared byte for byte, with a space after each colon and
    // comma. Ciencia with an empty justification still sends "justificativa": "".
    const QList<TOperationCase> cases = {
        {"ConsultaPorUltimoNSU", [&] { c.ConsultaPorUltimoNSU(); }, {"POST", kDistribuicao, {}, ""}},
        {"ConsultaPorNSUEspecifico",
         [&] { c.ConsultaPorNSUEspecifico("000000000001234"); },
         {"POST", kDistribuicao + "/nsu/000000000001234", {}, ""}},
        {"ConsultaPorChaveEletronica", [&] { c.ConsultaPorChaveEletronica(kChave); }, {"POST", nota, {}, ""}},
        {"Manifesto",
         [&] { c.Manifesto(TCVSituacaoManifesto::smSemManifesto, kChave, "x"); },
         {"POST", manifesto, {}, R"({"tipo": "smSemManifesto", "justificativa": "x"})"}},
        {"Ciencia",
         [&] { c.Ciencia(kChave, ""); },
         {"POST", manifesto, {}, R"({"tipo": "smCiencia", "justificativa": ""})"}},
        {"Confirmacao",
         [&] { c.Confirmacao(kChave, "Mercadoria recebida"); },
         {"POST", manifesto, {}, R"({"tipo": "smConfirmacao", "justificativa": "Mercadoria recebida"})"}},
        {"Desconhecimento",
         [&] { c.Desconhecimento(kChave, "Não reconheço"); },
         {"POST",
          manifesto,
          {},
          QStringLiteral(R"({"tipo": "smDesconhecimento", "justificativa": "Não reconheço"})").toUtf8()}},
        {"OperacaoNaoRealizada",
         [&] { c.OperacaoNaoRealizada(kChave, "Devolvida"); },
         {"POST", manifesto, {}, R"({"tipo": "smOperacaoNaoRealizada", "justificativa": "Devolvida"})"}},
    };
    RunOperations(cases, "taProducao");
}

TEST_F(MDeDistribuicaoTest, AnswersBecomeModels)
{
    FService.Script("POST", kDistribuicao,
                    TFakeAnswer::Json(200,
                                      R"({"status":138,"motivo":"Documento localizado","quantidadeDocumentos":2,)"
                                      R"("dataResposta":"2024-03-05T10:30:00","ultimoNSU":1234,"maximoNSU":1300})"));
    const TCarvontelModeloRetornoConsultaDistribuicao retorno = Client().ConsultaPorUltimoNSU();
    EXPECT_EQ(retorno.status, 138);
    EXPECT_EQ(retorno.motivo, "Documento localizado");
    EXPECT_EQ(retorno.quantidadeDocumentos, 2);
    // dataResposta is parsed from its ISO text into a TDateTime.
    EXPECT_EQ(retorno.dataResposta, EncodeDateTime(2024, 3, 5, 10, 30, 0, 0));
    EXPECT_EQ(retorno.ultimoNSU, 1234);
    EXPECT_EQ(retorno.maximoNSU, 1300);

    // The queries keep the kind of note the answer names; a manifest always gives an NF-e.
    AnswerEverything(TFakeAnswer::Json(200, kNota));
    const TCarvontelModeloNotaEletronica consultada = Client().ConsultaPorChaveEletronica(kChave);
    EXPECT_EQ(consultada.modelo, TCVModeloEmissao::meNFCe);
    EXPECT_EQ(consultada.chaveEletronica, kChave);
    EXPECT_EQ(consultada.numeroNota, 1234);
    EXPECT_EQ(consultada.situacao, TCVSituacaoNota::snAutorizada);
    // A query by specific NSU also keeps the answer's meNFCe model.
    EXPECT_EQ(Client().ConsultaPorNSUEspecifico("000000000001234").modelo, TCVModeloEmissao::meNFCe);
    const TCarvontelModeloNotaEletronica manifestada = Client().Ciencia(kChave, "");
    EXPECT_EQ(manifestada.modelo, TCVModeloEmissao::meNFe);
    // Only the model is forced. Other fields such as nomeEmitente still come from the answer.
    EXPECT_EQ(manifestada.nomeEmitente, "Fornecedor Ltda");
}

TEST_F(MDeDistribuicaoTest, KeyAndJustificationCannotBreakTheRouteOrTheBody)
{
    // The slash, space and question mark in the key become %2F, %20 and %3F, so the key stays a
    // single path segment.
    const QByteArray route = kDistribuicao + "/notaEletronica/A%2FB%20C%3Fx/manifesto";
    FService.Script("POST", route, TFakeAnswer::Json(200, kNota));
    // The justification holds quotes, a backslash, CR, LF and a tab, all of which need escaping in
    // JSON.
    const QString justificativa = QStringLiteral("Diz \"não\" \\ fim\r\n\tok");
    Client().Confirmacao(QStringLiteral("A/B C?x"), justificativa);

    const TFakeRequest request = OnlyRequest();
    EXPECT_EQ(request.Target, route);
    // The body escapes each of these characters while keeping the spaced layout of the manifest
    // body.
    EXPECT_EQ(request.Body,
              QStringLiteral(R"({"tipo": "smConfirmacao", "justificativa": "Diz \"não\" \\ fim\r\n\tok"})").toUtf8());
    // Parsing the body back gives the original justification.
    EXPECT_EQ(request.Json().value("justificativa").toString(), justificativa);
}

TEST_F(MDeDistribuicaoTest, ErrorsCarryTheServiceMessageAndAMissingCompanySendsNothing)
{
    FService.Script("POST", kDistribuicao,
                    TFakeAnswer::Json(400, R"({"message":"Erro","messageInfo":"Certificado vencido"})"));
    // The body has both "message" and "messageInfo", and the exception text is the messageInfo
    // value.
    EXPECT_EQ(MessageOf<EKTRestException>([&] { Client().ConsultaPorUltimoNSU(); }), "Certificado vencido");

    FService.ClearRequests();
    // The shared token is reset, so any request would first need a login. The empty request list
    // below therefore shows the company check runs before login.
    TCarvontelClientAuth::ResetSharedToken();
    FClient.IdEmpresa("");
    // A query, a manifest and a key lookup all fail with the same no-company message.
    EXPECT_EQ(MessageOf<Exception>([&] { Client().ConsultaPorUltimoNSU(); }), kSemEmpresa);
    EXPECT_EQ(MessageOf<Exception>([&] { Client().Ciencia(kChave, ""); }), kSemEmpresa);
    EXPECT_EQ(MessageOf<Exception>([&] { Client().ConsultaPorChaveEletronica(kChave); }), kSemEmpresa);
    // Not even a login went out.
    EXPECT_TRUE(FService.Requests().isEmpty());
}
