/*
 * Tests the NFe family's account and series clients against answers scripted through
 * ResourceClientFixture. RunEndpoints makes one call per operation in the production NFe
 * environment and checks its method, route and headers. Later tests script a route, make a call,
 * and read the body back through LastSent. Together they cover percent-encoding of series in
 * routes, which members bodies leave out, parsing of notes, series and range answers, and errors
 * that stop a call before or after it is sent.
 */
#include "tests/client/ResourceClientFixture.h"

#include "client/NFe/Carvontel.Client.NFe.Conta.h"
#include "client/NFe/Carvontel.Client.NFe.NotaFiscal.h"
#include "client/NFe/Carvontel.Client.NFe.Serie.h"
#include "client/NFe/Carvontel.Client.NFe.h"

namespace
{
// Built from the fixture's kEmpresa, so these routes follow the company id the fixture uses.
const QByteArray kC = "/nfe/v1/empresa/" + kEmpresa + "/conta";
const QByteArray kS = "/nfe/v1/empresa/" + kEmpresa + "/serie";

// The note answer Conta.Enviar parses; key and protocol are compared exactly as given.
const QByteArray kNotaJson = R"({"numeroNota": 4321, "serie": "2", "dataEmissao": "2024-03-05T09:15:00",
    "protocolo": "135240000000077", "chaveEletronica": "35240312345678000199550020000043211000043210",
    "situacao": "snAutorizada", "modelo": "meNFCe"})";
} // namespace

class CarvontelClientNFeContaSerieTest : public ResourceClientFixture
{
protected:
    void SetUp() override
    {
        ResourceClientFixture::SetUp();
        // Only the NFe environment is set, and EachOperationSendsItsRequest expects "taProducao"
        // from it.
        FClient.AmbienteNFe(TCVAmbiente::taProducao);
    }

    TCarvontelClientNFe &NFe() { return FClient.NFe(); }
};

TEST_F(CarvontelClientNFeContaSerieTest, TheFamilyMakesEachClientOnce)
{
    EXPECT_EQ(&FClient.NFe(), &FClient.NFe());
    EXPECT_EQ(&NFe().Conta(), &NFe().Conta());
    EXPECT_EQ(&NFe().NotaFiscal(), &NFe().NotaFiscal());
    EXPECT_EQ(&NFe().Serie(), &NFe().Serie());
    // A family of its own with one client made goes away cleanly.
    TCarvontelClientNFe familia(&FClient);
    familia.NotaFiscal().Devolucao(true);
}

// Entries list the name, call, method, route, expected headers and, where parsing needs it, the
// answer: Conta.Enviar needs a note and Serie.Listar a JSON array. The offline case lists only the
// header that changes, and the fraction case shows 12.5 keeps its decimals in the route.
TEST_F(CarvontelClientNFeContaSerieTest, EachOperationSendsItsRequest)
{
    TCarvontelModeloConta conta;
    TCarvontelModeloSerie serie;
    serie.serie = "2";
    TCarvontelModeloFaixaInutilizacao faixa;
    faixa.serie = "3";
    const TFakeAnswer nota = TFakeAnswer::Json(200, kNotaJson);
    RunEndpoints(
        {
            {"Conta.Enviar", [&] { NFe().Conta().Enviar(conta, false); }, "POST", kC,
             {{"app", "plugin"}, {"offline", "false"}}, {}, nota},
            {"Conta.Enviar offline", [&] { NFe().Conta().Enviar(conta, true); }, "POST", kC, {{"offline", "true"}}, {},
             nota},
            {"Conta.AtualizarNotaEletronica", [&] { NFe().Conta().AtualizarNotaEletronica(1234, "K"); }, "POST",
             kC + "/1234/nfe", {{"app", "plugin"}}},
            {"Conta.AtualizarNotaEletronica fraction", [&] { NFe().Conta().AtualizarNotaEletronica(12.5, "K"); },
             "POST", kC + "/12.5/nfe"},
            {"Serie.Listar", [&] { NFe().Serie().Listar(); }, "GET", kS, {}, {}, TFakeAnswer::Json(200, "[]")},
            {"Serie.Buscar", [&] { NFe().Serie().Buscar("1"); }, "GET", kS + "/1"},
            {"Serie.Inserir", [&] { NFe().Serie().Inserir(serie); }, "POST", kS},
            {"Serie.Alterar", [&] { NFe().Serie().Alterar(serie); }, "PUT", kS + "/2"},
            {"Serie.Excluir", [&] { NFe().Serie().Excluir("4"); }, "DELETE", kS + "/4"},
            {"Serie.InutilizarFaixa", [&] { NFe().Serie().InutilizarFaixa(faixa); }, "POST", kS + "/3/inutilizarFaixa"},
        },
        "taProducao");
}

// Slash, question mark and hash in a series are percent-encoded, also when the series is followed
// by the inutilizarFaixa segment.
TEST_F(CarvontelClientNFeContaSerieTest, SeriesArePercentEncodedInRoutes)
{
    FService.Script("GET", kS + "/A%2FB", TFakeAnswer::Json(200, "{}"));
    FService.Script("DELETE", kS + "/1%3F2", TFakeAnswer::Json(200, "{}"));
    FService.Script("POST", kS + "/%23/inutilizarFaixa", TFakeAnswer::Json(200, "{}"));
    NFe().Serie().Buscar("A/B");
    EXPECT_EQ(LastSent().Target, kS + "/A%2FB");
    NFe().Serie().Excluir("1?2");
    EXPECT_EQ(LastSent().Target, kS + "/1%3F2");
    TCarvontelModeloFaixaInutilizacao faixa;
    faixa.serie = "#";
    NFe().Serie().InutilizarFaixa(faixa);
    EXPECT_EQ(LastSent().Target, kS + "/%23/inutilizarFaixa");
}

// Unlike series bodies, the account body carries members that were never set, such as
// naturezaOperacao.
TEST_F(CarvontelClientNFeContaSerieTest, ContaEnviarSendsTheWholeAccountAndReadsAnNFe)
{
    FService.Script("POST", kC, TFakeAnswer::Json(200, kNotaJson));
    TCarvontelModeloConta conta;
    conta.RP = "RP-9";
    conta.idConta = 9;
    const TCarvontelModeloNotaEletronica nota = NFe().Conta().Enviar(conta, true);
    const QJsonObject body = LastSent().Json();
    EXPECT_EQ(body.value("RP").toString(), "RP-9");
    EXPECT_EQ(body.value("idConta").toDouble(), 9);
    EXPECT_TRUE(body.contains("naturezaOperacao"));
    EXPECT_EQ(nota.numeroNota, 4321);
    EXPECT_EQ(nota.chaveEletronica, "35240312345678000199550020000043211000043210");
    EXPECT_EQ(nota.modelo, TCVModeloEmissao::meNFe);
}

// The key goes into a fixed JSON text with a space after the colon. Quotes and backslashes are
// escaped, so the body still parses back to the same string.
TEST_F(CarvontelClientNFeContaSerieTest, AtualizarNotaEletronicaWritesTheKeyAsAJsonString)
{
    FService.Script("POST", kC + "/15/nfe", TFakeAnswer::Json(200, "{}"));
    NFe().Conta().AtualizarNotaEletronica(15, "35240312345678000199550020000043211000043210");
    EXPECT_EQ(LastSent().Body, R"({"numeroEletronico": "35240312345678000199550020000043211000043210"})");
    NFe().Conta().AtualizarNotaEletronica(15, "a\"b\\c");
    EXPECT_EQ(LastSent().Body, R"({"numeroEletronico": "a\"b\\c"})");
    EXPECT_EQ(LastSent().Json().value("numeroEletronico").toString(), "a\"b\\c");
}

// principal false is sent though never set, so booleans are kept while empty texts and zero
// numbers are dropped.
TEST_F(CarvontelClientNFeContaSerieTest, SerieBodiesAndAnswers)
{
    FService.Script("POST", kS, TFakeAnswer::Json(201, "{}"));
    FService.Script("PUT", kS + "/2", TFakeAnswer::Json(200, "{}"));
    FService.Script("GET", kS, TFakeAnswer::Json(200, R"([{"serie":"1","principal":true},{"serie":"2","ultimoNumero":88}])"));
    FService.Script("GET", kS + "/2", TFakeAnswer::Json(200, R"({"serie":"2","ativo":true,"numeroFinal":999})"));
    FService.Script("POST", kS + "/2/inutilizarFaixa",
                    TFakeAnswer::Json(200, R"({"serie":"2","modelo":"55","status":102,"numeroProtocolo":"P-1"})"));

    TCarvontelModeloSerie serie;
    serie.serie = "2";
    serie.ativo = true;
    serie.numeroInicial = 1;
    NFe().Serie().Inserir(serie);
    const QJsonObject inserida = LastSent().Json();
    // Texts and numbers left empty are not sent.
    EXPECT_EQ(inserida, QJsonObject({{"serie", "2"}, {"principal", false}, {"ativo", true}, {"numeroInicial", 1}}));
    // Alterar sends the same body as Inserir, and the series also goes into its route.
    NFe().Serie().Alterar(serie);
    EXPECT_EQ(LastSent().Json(), inserida);

    const QList<TCarvontelModeloSerie> series = NFe().Serie().Listar();
    ASSERT_EQ(series.size(), 2);
    EXPECT_TRUE(series[0].principal);
    EXPECT_EQ(series[1].ultimoNumero, 88);
    EXPECT_EQ(NFe().Serie().Buscar("2").numeroFinal, 999);

    TCarvontelModeloFaixaInutilizacao faixa;
    faixa.serie = "2";
    faixa.numeroInicial = 5;
    faixa.numeroFinal = 9;
    const TCarvontelModeloInfoInutilizacao info = NFe().Serie().InutilizarFaixa(faixa);
    // The range body keeps justificativa even when it is empty, and QJsonObject comparison ignores
    // member order.
    EXPECT_EQ(LastSent().Json(),
              QJsonObject({{"numeroInicial", 5}, {"numeroFinal", 9}, {"serie", "2"}, {"justificativa", ""}}));
    EXPECT_EQ(info.modelo, "55");
    EXPECT_EQ(info.status, 102);
    EXPECT_EQ(info.numeroProtocolo, "P-1");
}

// Service errors reach the caller as EKTRestException with the service message, while an empty
// company id fails before any request is recorded.
TEST_F(CarvontelClientNFeContaSerieTest, ErrorsReachTheCaller)
{
    FService.Script("DELETE", kS + "/9", TFakeAnswer::Json(409, R"({"message":"Série em uso"})"));
    EXPECT_EQ(MessageOf<EKTRestException>([&] { NFe().Serie().Excluir("9"); }), "Série em uso");
    FClient.IdEmpresa("");
    FService.ClearRequests();
    EXPECT_EQ(MessageOf<Exception>([&] { NFe().Serie().Listar(); }), kSemEmpresa);
    EXPECT_EQ(MessageOf<Exception>([&] { NFe().Serie().Excluir("9"); }), kSemEmpresa);
    EXPECT_EQ(MessageOf<Exception>([&] { NFe().Conta().AtualizarNotaEletronica(1, "K"); }), kSemEmpresa);
    EXPECT_TRUE(FService.Requests().isEmpty());
}
