/*
 * Tests the product family's note client, which routes each access key by its model digits to the
 * NF-e or the NF-C-e client, and its receipt client, against a scripted fake service. The fixture
 * gives the two families different environments, so the ambiente header of each request shows
 * which client sent it. Keys are checked before anything is sent. Keys kept for Integrar and list
 * filters are held between calls and are cleared by the next Integrar or List, whatever its
 * outcome. Targets runs a call and reports every request it sent, in order, even when the call
 * throws.
 */
#include "tests/client/ResourceClientFixture.h"

#include "client/NFe/Carvontel.Client.NFe.NotaFiscal.h"
#include "client/NFe/Carvontel.Client.NFe.h"
#include "client/Produto/Carvontel.Client.Produto.ImpressaoCupom.h"
#include "client/Produto/Carvontel.Client.Produto.NotaFiscal.h"
#include "client/Produto/Carvontel.Client.Produto.h"

#include <QFile>
#include <QTemporaryDir>

namespace
{
// Routes of the two note clients and of the NF-C-e printing client, each under the fixture's
// company id.
const QByteArray kNFe = "/nfe/v1/empresa/" + kEmpresa + "/nfe";
const QByteArray kNFCe = "/nfce/v1/empresa/" + kEmpresa + "/nfce";
const QByteArray kImpressao = "/nfce-impressao/v1/empresa/" + kEmpresa + "/nfce";
// Access keys whose model field (positions 21 and 22) says NF-e and NFC-e.
const QString kChave55 = QStringLiteral("35240312345678000199550010000004561000004567");
const QString kChave65 = QStringLiteral("35240312345678000199650010000001231000001234");
// %1 is the text read from the key at its model position, and %2 is the whole key.
const QString kModeloInvalido = QStringLiteral("Modelo %1 inválido extraído da chave %2.");
} // namespace

class CarvontelClientProdutoTest : public ResourceClientFixture
{
protected:
    void SetUp() override
    {
        ResourceClientFixture::SetUp();
        // Each call shows by its environment which family it went through.
        FClient.AmbienteNFe(TCVAmbiente::taProducao).AmbienteNFCe(TCVAmbiente::taHomologacao);
        // Empty list answers for both families, so any List that is not scripted otherwise still
        // succeeds.
        FService.Script("GET", kNFe, TFakeAnswer::Json(200, "[]"));
        FService.Script("GET", kNFCe, TFakeAnswer::Json(200, "[]"));
    }

    TCarvontelClientProdutoNotaFiscal &Notas() { return FClient.Produto().NotaFiscal(); }

    // The targets of the requests that AAction sends.
    QByteArrayList Targets(const std::function<void()> &AAction)
    {
        // Requests from earlier steps are dropped first, so only those of AAction are reported.
        FService.ClearRequests();
        // Exceptions derived from Exception are swallowed, so a refused or failing call can still
        // be checked for what it sent.
        try {
            AAction();
        } catch (const Exception &) {
        }
        QByteArrayList targets;
        // Each entry joins the method and the target with a space.
        for (const TFakeRequest &request : Sent())
            targets << request.Method + " " + request.Target;
        return targets;
    }
};

TEST_F(CarvontelClientProdutoTest, TheFamilyMakesEachClientOnceAndTheReceiptSettingsStartAsTheDefaults)
{
    // Each accessor returns the same object on every call, so settings made through one reference
    // are seen through the next.
    EXPECT_EQ(&FClient.Produto(), &FClient.Produto());
    EXPECT_EQ(&FClient.Produto().Impressora(), &FClient.Produto().Impressora());
    EXPECT_EQ(&FClient.Produto().NotaFiscal(), &FClient.Produto().NotaFiscal());

    TCarvontelClientProdutoImpressaoCupom &impressora = FClient.Produto().Impressora();
    // The receipt client starts as miBematech on USB with paper cutting on. The setters chain, and
    // each one changes its own value.
    EXPECT_EQ(impressora.Modelo(), TCVModeloImpressora::miBematech);
    EXPECT_EQ(impressora.Porta(), "USB");
    EXPECT_TRUE(impressora.CortaPapel());
    impressora.Modelo(TCVModeloImpressora::miEpsonP2).Porta("COM3").CortaPapel(false);
    EXPECT_EQ(impressora.Modelo(), TCVModeloImpressora::miEpsonP2);
    EXPECT_EQ(impressora.Porta(), "COM3");
    EXPECT_FALSE(impressora.CortaPapel());

    // A family of its own goes away cleanly, with or without its clients.
    TCarvontelClientProduto familia(&FClient);
    // Only the note client of this family is created before the family goes out of scope.
    familia.NotaFiscal().Devolucao(true);
}

TEST_F(CarvontelClientProdutoTest, ImprimirCupomReadsTheReceiptTextOfTheNFCe)
{
    // The cupom is read from the NF-C-e route, not the printing route, and is sent with the NF-C-e
    // environment.
    const QByteArray rota = kNFCe + "/" + kChave65.toLatin1();
    FService.Script("GET", rota, FakeTextAnswer(200, "PADARIA ESTRELA\r\nTOTAL R$ 57,90\r\n", "text/plain; charset=utf-8"));
    // The plain text body is returned as received, CR LF included.
    EXPECT_EQ(FClient.Produto().Impressora().ImprimirCupom(kChave65), "PADARIA ESTRELA\r\nTOTAL R$ 57,90\r\n");
    EXPECT_EQ(LastSent().Target, rota);
    EXPECT_EQ(LastSent().Header("Accept"), "text/plain");
    EXPECT_EQ(LastSent().Header("ambiente"), "taHomologacao");
}

TEST_F(CarvontelClientProdutoTest, ACupomFailureKeepsItsKindAndTellsTheKey)
{
    // K1 is not checked for its model; the cupom goes to the NF-C-e route with whatever key it is
    // given.
    const QByteArray rota = kNFCe + "/K1";
    FService.Script("GET", rota, TFakeAnswer::Json(404, R"({"message":"Nota não encontrada"})"));
    try {
        FClient.Produto().Impressora().ImprimirCupom("K1");
        ADD_FAILURE() << "no exception";
    } catch (const EKTRestException &error) {
        // The service message gets a prefix naming the key and a closing full stop, while the
        // status and the raw body stay on the exception.
        EXPECT_EQ(error.Message(), "Erro ao buscar cupom da nota K1: Nota não encontrada.");
        EXPECT_EQ(error.StatusCode(), 404);
        EXPECT_EQ(error.Content(), R"({"message":"Nota não encontrada"})");
    }

    // Without a company id the failure is not a REST one, yet it carries the same prefix.
    FClient.IdEmpresa("");
    EXPECT_EQ(MessageOf<Exception>([&] { FClient.Produto().Impressora().ImprimirCupom("K1"); }),
              "Erro ao buscar cupom da nota K1: " + kSemEmpresa + ".");
}

TEST_F(CarvontelClientProdutoTest, EachKeyGoesToTheNoteClientOfItsModel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString destino = dir.filePath("nota.xml");
    struct Case
    {
        const char *name;
        std::function<void(const QString &)> call;
        QByteArray method;
        QByteArray nfe;  // the route for a model-55 key, after the key's route
        QByteArray nfce; // the route for a model-65 key
    };
    const QByteArray k55 = kNFe + "/" + kChave55.toLatin1();
    const QByteArray k65 = kNFCe + "/" + kChave65.toLatin1();
    const QByteArray p65 = kImpressao + "/" + kChave65.toLatin1();
    // Danfe and XmlDestinatario of a model-65 key go to the printing route, while a model-55 key
    // stays on the NF-e route. Cancelar sends its reason as justificativa.
    const Case cases[] = {
        {"ConsultarChave", [&](const QString &k) { Notas().ConsultarChave(k); }, "GET", k55, k65},
        {"Cancelar", [&](const QString &k) { Notas().Cancelar(k, "Erro"); }, "DELETE", k55 + "?justificativa=Erro",
         k65 + "?justificativa=Erro"},
        {"Danfe", [&](const QString &k) { Notas().Danfe(k); }, "GET", k55, p65},
        {"XmlDestinatario", [&](const QString &k) { Notas().XmlDestinatario(k); }, "GET", k55, p65},
        {"XmlDestinatario saved", [&](const QString &k) { Notas().XmlDestinatario(k, destino); }, "GET", k55, p65},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        for (const auto &[chave, target, ambiente] : {std::tuple{kChave55, item.nfe, QByteArray("taProducao")},
                                                       std::tuple{kChave65, item.nfce, QByteArray("taHomologacao")}}) {
            // The answer is scripted on the route without its query. The Cancelar case is
            // therefore answered, while the full target, query included, is what gets checked.
            const qsizetype query = target.indexOf('?');
            FService.Script(item.method, query < 0 ? target : target.left(query),
                            TFakeAnswer::Json(200, R"({"_id":"n","modelo":"meNFSe"})"));
            // Exactly one request goes out per call, carrying the environment of the family that
            // owns the key's model.
            EXPECT_EQ(Targets([&] { item.call(chave); }), QByteArrayList({item.method + " " + target}));
            EXPECT_EQ(LastSent().Header("ambiente"), ambiente);
        }
    }
    // The results are those of the client that served the call.
    FService.Script("GET", kNFCe + "/" + kChave65.toLatin1(), TFakeAnswer::Json(200, R"({"_id":"c"})"));
    // The answer names no model, yet the note is marked meNFCe by the client that served it.
    EXPECT_EQ(Notas().ConsultarChave(kChave65).modelo, TCVModeloEmissao::meNFCe);
    FService.Script("GET", kNFe + "/" + kChave55.toLatin1(), FakeTextAnswer(200, "<nfe/>", "application/xml"));
    // When a destination is given, the XML body is written to that file as received.
    Notas().XmlDestinatario(kChave55, destino);
    QFile file(destino);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "<nfe/>");
}

TEST_F(CarvontelClientProdutoTest, AKeyOfAnotherModelIsRefusedBeforeAnythingIsSent)
{
    const struct
    {
        QString chave;
        QString modelo;
    } cases[] = {
        {"35240312345678000199590010000004561000004567", "59"},
        {"3524031234", ""},
        {"", ""},
        {"352403123456780001995", "5"},
        {"352403123456780001996 ", "6 "},
    };
    // Short, empty and space-ended keys yield whatever lies at positions 21 and 22. So 21
    // characters give 5, and a trailing space stays in the model. Every operation refuses with
    // that same message.
    for (const auto &item : cases) {
        const QString message = kModeloInvalido.arg(item.modelo, item.chave);
        EXPECT_EQ(MessageOf<Exception>([&] { Notas().ConsultarChave(item.chave); }), message);
        EXPECT_EQ(MessageOf<Exception>([&] { Notas().Cancelar(item.chave, "x"); }), message);
        EXPECT_EQ(MessageOf<Exception>([&] { Notas().Danfe(item.chave); }), message);
        EXPECT_EQ(MessageOf<Exception>([&] { Notas().XmlDestinatario(item.chave); }), message);
        EXPECT_EQ(MessageOf<Exception>([&] { Notas().XmlDestinatario(item.chave, "x.xml"); }), message);
        EXPECT_EQ(MessageOf<Exception>([&] { Notas().AddChaveEletronica(item.chave); }), message);
    }
    // No request of any kind went out for the refused keys.
    EXPECT_TRUE(FService.Requests().isEmpty());
    // The refused keys were not kept.
    EXPECT_TRUE(Targets([&] { Notas().Integrar(); }).isEmpty());
}

TEST_F(CarvontelClientProdutoTest, IntegrarSendsTheKeysOfEachModelToItsClient)
{
    FService.Script("POST", kNFe + "/integracao", TFakeAnswer::Json(204, ""));
    FService.Script("POST", kNFCe + "/integracao", TFakeAnswer::Json(204, ""));
    // Adding returns the client for chaining; the repeated model-65 key is kept once.
    Notas().AddChaveEletronica(kChave65).AddChaveEletronica(kChave55).AddChaveEletronica(kChave65);
    // The NF-e keys go first even though a model-65 key was added first. Each list goes to its own
    // integracao route with integrado=true.
    EXPECT_EQ(Targets([&] { Notas().Integrar(); }),
              QByteArrayList({"POST " + kNFe + "/integracao?integrado=true", "POST " + kNFCe + "/integracao?integrado=true"}));
    const QList<TFakeRequest> sent = Sent();
    // Each body is a JSON array of that model's keys, and the repeated model-65 key appears once.
    EXPECT_EQ(sent[0].Body, "[\"" + kChave55.toLatin1() + "\"]");
    EXPECT_EQ(sent[1].Body, "[\"" + kChave65.toLatin1() + "\"]");
    // Both lists were emptied.
    EXPECT_TRUE(Targets([&] { Notas().Integrar(); }).isEmpty());

    // One model alone sends one request.
    Notas().AddChaveEletronica(kChave65);
    EXPECT_EQ(Targets([&] { Notas().Integrar(); }), QByteArrayList({"POST " + kNFCe + "/integracao?integrado=true"}));
}

TEST_F(CarvontelClientProdutoTest, AFailedNFeIntegrationSendsNoNFCeKeysAndForgetsBoth)
{
    FService.Script("POST", kNFe + "/integracao", TFakeAnswer::Json(500, R"({"message":"Falha NF-e"})"));
    FService.Script("POST", kNFCe + "/integracao", TFakeAnswer::Json(204, ""));
    Notas().AddChaveEletronica(kChave55).AddChaveEletronica(kChave65);
    // The NF-e failure stops Integrar, so the NF-C-e keys are never posted.
    EXPECT_EQ(MessageOf<EKTRestException>([&] { Notas().Integrar(); }), "Falha NF-e");
    EXPECT_EQ(Sent().size(), 1);
    // Both lists were emptied even though nothing reached the NF-C-e client.
    EXPECT_TRUE(Targets([&] { Notas().Integrar(); }).isEmpty());
}

TEST_F(CarvontelClientProdutoTest, ListHandsTheFiltersToTheNFeClientOnce)
{
    // Three situations are added, one of them twice.
    Notas()
        .Devolucao(true)
        .Integrado(false)
        .AddSituacao(TCVSituacaoNota::snAutorizada)
        .AddSituacao(TCVSituacaoNota::snErro)
        .AddSituacao(TCVSituacaoNota::snAutorizada)
        .Id("x")
        .DataEmissaoInicio(EncodeDate(2024, 3, 1))
        .DataEmissaoFim(EncodeDate(2024, 3, 31))
        .DataCancelamentoInicio(EncodeDate(2024, 3, 2))
        .DataCancelamentoFim(EncodeDate(2024, 3, 30));
    // Dates, id and integrado are shared by both families and go out in this order; devolucao is
    // sent to NF-e only.
    const QByteArray datas = "dataEmissaoInicio=2024-03-01&dataEmissaoFim=2024-03-31&dataCancelamentoInicio=2024-03-02&"
                             "dataCancelamentoFim=2024-03-30&_id=x&integrado=false";
    // With both families the NF-C-e list goes first. Each situation appears once, in the order
    // first added, joined by a comma encoded as %2C.
    EXPECT_EQ(Targets([&] { Notas().List(true); }),
              QByteArrayList({"GET " + kNFCe + "?" + datas + "&situacao=snAutorizada%2CsnErro",
                              "GET " + kNFe + "?" + datas + "&devolucao=true&situacao=snAutorizada%2CsnErro"}));
    // Nothing is left for the next list, in either client.
    EXPECT_EQ(Targets([&] { Notas().List(true); }), QByteArrayList({"GET " + kNFCe, "GET " + kNFe}));

    // Once set, false is still a value, so devolucao=false goes out. List(false) queries NF-e
    // alone.
    Notas().Devolucao(false);
    EXPECT_EQ(Targets([&] { Notas().List(false); }), QByteArrayList({"GET " + kNFe + "?devolucao=false"}));
    EXPECT_EQ(Targets([&] { Notas().List(false); }), QByteArrayList({"GET " + kNFe}));
}

TEST_F(CarvontelClientProdutoTest, ListReturnsTheNotesOfBothModelsAndForgetsCollectedKeys)
{
    FService.Script("GET", kNFCe, TFakeAnswer::Json(200, R"([{"_id":"c1"}])"));
    FService.Script("GET", kNFe, TFakeAnswer::Json(200, R"([{"_id":"e1"},{"_id":"e2"}])"));
    Notas().AddChaveEletronica(kChave55).AddChaveEletronica(kChave65);
    // The NF-C-e notes come first, then the NF-e ones (c1, then e1 and e2), each marked with the
    // model of its client.
    const QList<TCarvontelModeloNotaEletronica> notas = Notas().List(true);
    ASSERT_EQ(notas.size(), 3);
    EXPECT_EQ(notas[0]._id, "c1");
    EXPECT_EQ(notas[0].modelo, TCVModeloEmissao::meNFCe);
    EXPECT_EQ(notas[2]._id, "e2");
    EXPECT_EQ(notas[2].modelo, TCVModeloEmissao::meNFe);
    // Listing also drops the keys kept by AddChaveEletronica, so Integrar has nothing to send.
    EXPECT_TRUE(Targets([&] { Notas().Integrar(); }).isEmpty());
}

TEST_F(CarvontelClientProdutoTest, AFailedListStillClearsTheFilters)
{
    FService.Script("GET", kNFe, TFakeAnswer::Json(500, R"({"message":"Falha"})"));
    Notas().Devolucao(true).Id("x");
    EXPECT_EQ(MessageOf<EKTRestException>([&] { Notas().List(false); }), "Falha");
    FService.Script("GET", kNFe, TFakeAnswer::Json(200, "[]"));
    // The filters went away with the failed list, so the next one carries no query.
    EXPECT_EQ(Targets([&] { Notas().List(false); }), QByteArrayList({"GET " + kNFe}));
}
