/*
 * Tests for the NFC-e account and series clients, run against a scripted fake service. Each test
 * scripts answers by method and route, calls one client operation, then checks either the last
 * request sent (path, headers, JSON body) or the model read back from the answer. SetUp sets the
 * NFC-e environment to production, so every RunEndpoints call expects "taProducao". The route
 * prefixes are built on kEmpresa, so they match only while the root client keeps that company id.
 * MessageOf is used to compare the text of the exception a call raises.
 */
#include "tests/client/ResourceClientFixture.h"

#include "client/NFCe/Carvontel.Client.NFCe.Conta.h"
#include "client/NFCe/Carvontel.Client.NFCe.IBPT.h"
#include "client/NFCe/Carvontel.Client.NFCe.Integracao.h"
#include "client/NFCe/Carvontel.Client.NFCe.NotaFiscal.h"
#include "client/NFCe/Carvontel.Client.NFCe.Serie.h"
#include "client/NFCe/Carvontel.Client.NFCe.h"

namespace
{
// The company segment comes from the fixture's kEmpresa, so these prefixes fit only while FClient
// keeps that id; tests that change it build their own paths.
const QByteArray kA = "/nfce/v1/empresa/" + kEmpresa + "/conta";
const QByteArray kS = "/nfce/v1/empresa/" + kEmpresa + "/serie";

// A single issued-note answer shared by the account cases. ContaEnviarFillsTheAccountsNFCe expects
// its numeroNota, serie, protocolo, chaveEletronica, situacao and dataEmissao to be copied into
// the account.
const QByteArray kNotaJson = R"({"numeroNota": 4321, "serie": "2", "dataEmissao": "2024-03-05T09:15:00",
    "protocolo": "135240000000077", "chaveEletronica": "35240312345678000199650020000043211000043210",
    "situacao": "snContingencia"})";
} // namespace

class CarvontelClientNFCeContaSerieTest : public ResourceClientFixture
{
protected:
    void SetUp() override
    {
        ResourceClientFixture::SetUp();
        // The environment is set on the NFC-e setting. The "taProducao" that every RunEndpoints
        // call expects comes from here.
        FClient.AmbienteNFCe(TCVAmbiente::taProducao);
    }

    // The family object is built straight over the root client instead of being taken from
    // FClient.NFCe(). Its Conta() and Serie() are the clients most tests drive.
    TCarvontelClientNFCe FNFCe{&FClient};
};

TEST_F(CarvontelClientNFCeContaSerieTest, TheFamilyMakesEachClientOnce)
{
    TCarvontelClientNFCe &nfce = FClient.NFCe();
    // Asking twice must give the same address, both for the family held by the root client and for
    // each client inside it, so clients are made once and then reused.
    EXPECT_EQ(&nfce, &FClient.NFCe());
    EXPECT_EQ(&nfce.NotaFiscal(), &nfce.NotaFiscal());
    EXPECT_EQ(&nfce.Conta(), &nfce.Conta());
    EXPECT_EQ(&nfce.IBPT(), &nfce.IBPT());
    EXPECT_EQ(&nfce.Integracao(), &nfce.Integracao());
    EXPECT_EQ(&nfce.Serie(), &nfce.Serie());
    // The family's clients read the root client's settings of the moment.
    FService.Script("GET", "/nfce/v1/empresa/outra/nfce", TFakeAnswer::Json(200, "[]"));
    // The company changes after the clients already exist. The path checked below shows that
    // NotaFiscal reads it at call time, not when it was built.
    FClient.IdEmpresa("outra");
    nfce.NotaFiscal().List();
    EXPECT_EQ(LastSent().Path(), "/nfce/v1/empresa/outra/nfce");
    EXPECT_EQ(LastSent().Header("ambiente"), "taProducao");
}

TEST_F(CarvontelClientNFCeContaSerieTest, EachOperationSendsItsRequest)
{
    TCarvontelModeloConta conta;
    TCarvontelModeloSerie serie;
    // Alterar takes its route segment from this member, which gives /serie/2.
    serie.serie = "2";
    TCarvontelModeloFaixaInutilizacao faixa;
    faixa.serie = "2";
    TCarvontelModeloProdutoSerieNumeracaoStatus status;
    // AtualizarStatus ends its route with this number, so 41 gives /numeracao/41.
    status.numeroNota = 41;
    const TFakeAnswer nota = TFakeAnswer::Json(200, kNotaJson);
    // Account operations send "app" as "plugin". InserirNumeracao with one number repeats it as
    // the range end (7 gives /7/7), and with two numbers sends both (7, 19 gives /7/19). Cases
    // whose operation parses a note get the shared note answer, and Listar gets an empty array.
    const QList<TEndpointCase> cases = {
        {"Conta.Enviar", [&] { FNFCe.Conta().Enviar(conta, false); }, "POST", kA,
         {{"app", "plugin"}, {"offline", "false"}}, {}, nota},
        {"Conta.Enviar offline", [&] { FNFCe.Conta().Enviar(conta, true); }, "POST", kA, {{"offline", "true"}}, {},
         nota},
        {"Conta.AtualizarNotaEletronica", [&] { FNFCe.Conta().AtualizarNotaEletronica(15, "K"); }, "POST",
         kA + "/15/nfce", {{"app", "plugin"}}},
        {"Serie.Inserir", [&] { FNFCe.Serie().Inserir(serie); }, "POST", kS},
        {"Serie.Alterar", [&] { FNFCe.Serie().Alterar(serie); }, "PUT", kS + "/2"},
        {"Serie.Excluir", [&] { FNFCe.Serie().Excluir("2"); }, "DELETE", kS + "/2"},
        {"Serie.Buscar", [&] { FNFCe.Serie().Buscar("2"); }, "GET", kS + "/2"},
        {"Serie.Listar", [&] { FNFCe.Serie().Listar(); }, "GET", kS, {}, {}, TFakeAnswer::Json(200, "[]")},
        {"Serie.InutilizarFaixa", [&] { FNFCe.Serie().InutilizarFaixa(faixa); }, "POST", kS + "/2/inutilizarFaixa"},
        {"Serie.InserirNumeracao", [&] { FNFCe.Serie().InserirNumeracao("1", 7); }, "POST", kS + "/1/numeracao/7/7"},
        {"Serie.InserirNumeracao faixa", [&] { FNFCe.Serie().InserirNumeracao("1", 7, 19); }, "POST",
         kS + "/1/numeracao/7/19"},
        {"Serie.BuscarNumeracao", [&] { FNFCe.Serie().BuscarNumeracao("1", 7); }, "GET", kS + "/1/numeracao/7"},
        {"Serie.AtualizarStatus", [&] { FNFCe.Serie().AtualizarStatus("1", status); }, "PUT", kS + "/1/numeracao/41"},
    };
    // RunEndpoints runs every case and checks the method, the target and the environment header
    // against "taProducao".
    RunEndpoints(cases, "taProducao");
}

TEST_F(CarvontelClientNFCeContaSerieTest, SeriesArePercentEncodedInRoutes)
{
    // A default model has an empty series, so Alterar goes to the prefix with a bare trailing
    // slash instead of failing.
    TCarvontelModeloSerie semSerie;
    TCarvontelModeloFaixaInutilizacao faixa;
    faixa.serie = "A/B";
    // Route segments are percent-encoded: "/" becomes %2F, a space %20, braces %7B and %7D, "?"
    // %3F. A ".." segment is encoded as %2E%2E so it stays one literal segment. Numbers go as
    // their decimal text, so -1 and 15.5 pass unchanged.
    const QList<TEndpointCase> cases = {
        {"Alterar sem serie", [&] { FNFCe.Serie().Alterar(semSerie); }, "PUT", kS + "/"},
        {"Buscar", [&] { FNFCe.Serie().Buscar("A/B {serie}"); }, "GET", kS + "/A%2FB%20%7Bserie%7D"},
        {"Excluir", [&] { FNFCe.Serie().Excluir("?x"); }, "DELETE", kS + "/%3Fx"},
        {"InutilizarFaixa", [&] { FNFCe.Serie().InutilizarFaixa(faixa); }, "POST", kS + "/A%2FB/inutilizarFaixa"},
        {"BuscarNumeracao", [&] { FNFCe.Serie().BuscarNumeracao("..", -1); }, "GET", kS + "/%2E%2E/numeracao/-1"},
        {"AtualizarNotaEletronica", [&] { FNFCe.Conta().AtualizarNotaEletronica(15.5, "K"); }, "POST",
         kA + "/15.5/nfce"},
    };
    RunEndpoints(cases, "taProducao");
}

TEST_F(CarvontelClientNFCeContaSerieTest, ContaEnviarFillsTheAccountsNFCe)
{
    // Two answers are queued on one route and served in order: first a 201 with the note, then a
    // 422 refusal used at the end of the test.
    FService.Script("POST", kA, QList<TFakeAnswer>{TFakeAnswer::Json(201, kNotaJson),
                                                   TFakeAnswer::Json(422, R"({"message":"Conta sem itens"})")});
    TCarvontelModeloConta conta;
    conta.RP = "RP-9";
    // Enviar returns the parsed note, marked meNFCe, and also writes its values into
    // conta.contaNFCe, which the checks below read.
    const TCarvontelModeloNotaEletronica nota = FNFCe.Conta().Enviar(conta, false);
    EXPECT_EQ(nota.modelo, TCVModeloEmissao::meNFCe);
    EXPECT_EQ(nota.numeroNota, 4321);
    EXPECT_EQ(LastSent().Json().value("RP").toString(), "RP-9");
    // The body carries every account member, even ones left at their defaults.
    EXPECT_TRUE(LastSent().Json().contains("observacao")); // every member

    const TCarvontelModeloContaNFCe &nfce = conta.contaNFCe;
    // rpCarvontel takes numeroNota as text, so 4321 becomes "4321". dataAutorizacao takes
    // dataEmissao, and numeroEletronico takes chaveEletronica.
    EXPECT_EQ(nfce.rpCarvontel, "4321");
    EXPECT_EQ(nfce.dataAutorizacao, EncodeDateTime(2024, 3, 5, 9, 15, 0, 0));
    EXPECT_EQ(nfce.protocolo, "135240000000077");
    EXPECT_EQ(nfce.serie, "2");
    EXPECT_EQ(nfce.numeroEletronico, "35240312345678000199650020000043211000043210");
    EXPECT_EQ(nfce.situacao, TCVSituacaoNota::snContingencia);

    // A refused issue leaves the account as it was.
    const TCarvontelModeloConta antes = conta;
    EXPECT_EQ(MessageOf<EKTRestException>([&] { FNFCe.Conta().Enviar(conta, true); }), "Conta sem itens");
    EXPECT_EQ(conta, antes);
}

TEST_F(CarvontelClientNFCeContaSerieTest, AtualizarNotaEletronicaWritesTheKeyAsAJsonString)
{
    FService.Script("POST", kA + "/15/nfce", TFakeAnswer::Json(200, "{}"));
    FNFCe.Conta().AtualizarNotaEletronica(15, "K");
    // The body is checked byte for byte, including the space after the colon.
    EXPECT_EQ(LastSent().Body, R"({"numeroEletronico": "K"})");
    // The quote, backslash and newline come out escaped, the accented letters pass as they are,
    // and parsing the body gives back the original text.
    FNFCe.Conta().AtualizarNotaEletronica(15, "a\"b\\c\nção");
    EXPECT_EQ(LastSent().Body, "{\"numeroEletronico\": \"a\\\"b\\\\c\\nção\"}");
    EXPECT_EQ(LastSent().Json().value("numeroEletronico").toString(), "a\"b\\c\nção");
}

TEST_F(CarvontelClientNFCeContaSerieTest, SerieBodies)
{
    FService.Script("POST", kS, TFakeAnswer::Json(201, "{}"));
    FService.Script("PUT", kS + "/2", TFakeAnswer::Json(200, "{}"));
    FService.Script("POST", kS + "/2/inutilizarFaixa",
                    TFakeAnswer::Json(200, R"({"serie":"2","status":102,"numeroProtocolo":"P-1","numeroFinal":9})"));
    // Route for the default status model at the end of the test, whose number 0 gives
    // /numeracao/0.
    FService.Script("PUT", kS + "/1/numeracao/0", TFakeAnswer::Json(200, "{}"));
    FService.Script("PUT", kS + "/1/numeracao/41", TFakeAnswer::Json(200, "{}"));

    TCarvontelModeloSerie serie;
    serie.serie = "2";
    serie.ativo = true;
    serie.numeroInicial = 1;
    // Inserir leaves empty members out, so the unset ultimoNumero and numeroFinal must be absent.
    FNFCe.Serie().Inserir(serie);
    const QJsonObject inserida = LastSent().Json();
    EXPECT_EQ(inserida.value("serie").toString(), "2");
    EXPECT_EQ(inserida.value("numeroInicial").toInt(), 1);
    // Empty members are left out.
    EXPECT_FALSE(inserida.contains("ultimoNumero"));
    EXPECT_FALSE(inserida.contains("numeroFinal"));
    // Alterar sends exactly the same body as Inserir for the same model; only the method and the
    // route differ.
    FNFCe.Serie().Alterar(serie);
    EXPECT_EQ(LastSent().Json(), inserida);

    TCarvontelModeloFaixaInutilizacao faixa;
    faixa.serie = "2";
    faixa.numeroInicial = 5;
    // InutilizarFaixa sends every member, even empty ones, and reads the answer into an info
    // model: status 102, protocol "P-1" and final number 9 traced from the scripted JSON.
    const TCarvontelModeloInfoInutilizacao info = FNFCe.Serie().InutilizarFaixa(faixa);
    EXPECT_EQ(info.status, 102);
    EXPECT_EQ(info.numeroProtocolo, "P-1");
    EXPECT_EQ(info.numeroFinal, 9);
    // Every member.
    EXPECT_TRUE(LastSent().Json().contains("justificativa"));
    EXPECT_TRUE(LastSent().Json().contains("numeroFinal"));

    TCarvontelModeloProdutoSerieNumeracaoStatus status;
    status.numeroNota = 41;
    status.RP = "RP-41";
    status.data = EncodeDateTime(2024, 3, 5, 9, 0, 0, 0);
    status.situacao = TCVSituacaoSerieNumeracaoStatus::snsInutilizado;
    // The status model is nested under "status". Its number is repeated at the top level, and its
    // date is repeated there as "dataEmissao", while RP appears only in the nested object. Dates
    // are written as ISO text with no zone.
    FNFCe.Serie().AtualizarStatus("1", status);
    const QJsonObject numeracao = LastSent().Json();
    EXPECT_EQ(numeracao.value("numeroNota").toInt(), 41);
    EXPECT_EQ(numeracao.value("dataEmissao").toString(), "2024-03-05T09:00:00");
    EXPECT_FALSE(numeracao.contains("RP"));
    const QJsonObject estado = numeracao.value("status").toObject();
    EXPECT_EQ(estado.value("numeroNota").toInt(), 41);
    EXPECT_EQ(estado.value("RP").toString(), "RP-41");
    EXPECT_EQ(estado.value("data").toString(), "2024-03-05T09:00:00");
    EXPECT_EQ(estado.value("situacao").toString(), "snsInutilizado");

    // Number 0: the route ends in /0 and no "numeroNota" is sent at either level.
    FNFCe.Serie().AtualizarStatus("1", TCarvontelModeloProdutoSerieNumeracaoStatus());
    // With no number set, the route still ends in the number's text, here "0".
    EXPECT_EQ(LastSent().Target, kS + "/1/numeracao/0");
    EXPECT_FALSE(LastSent().Json().contains("numeroNota"));
    EXPECT_FALSE(LastSent().Json().value("status").toObject().contains("numeroNota"));
}

TEST_F(CarvontelClientNFCeContaSerieTest, SerieAnswersBecomeModels)
{
    // Listar is answered first with an empty array, then with two partial series. Members not
    // present in the JSON keep their defaults.
    FService.Script("GET", kS, QList<TFakeAnswer>{TFakeAnswer::Json(200, "[]"),
                                                  TFakeAnswer::Json(200, R"([{"serie":"1","principal":true},
                                                      {"serie":"2","ultimoNumero":88}])")});
    FService.Script("GET", kS + "/2", TFakeAnswer::Json(200, R"({"serie":"2","ativo":true,"numeroFinal":999})"));
    FService.Script("GET", kS + "/2/numeracao/7",
                    TFakeAnswer::Json(200, R"({"numeroNota":7,"RP":"R7","status":{"situacao":"snsAberto"}})"));
    // An empty array gives an empty list, not an error.
    EXPECT_TRUE(FNFCe.Serie().Listar().isEmpty());
    const QList<TCarvontelModeloSerie> series = FNFCe.Serie().Listar();
    ASSERT_EQ(series.size(), 2);
    EXPECT_TRUE(series[0].principal);
    EXPECT_EQ(series[1].ultimoNumero, 88);
    const TCarvontelModeloSerie serie = FNFCe.Serie().Buscar("2");
    EXPECT_TRUE(serie.ativo);
    EXPECT_EQ(serie.numeroFinal, 999);
    // The nested status enum is read from its name, so "snsAberto" becomes
    // TCVSituacaoSerieNumeracaoStatus::snsAberto.
    const TCarvontelModeloProdutoSerieNumeracao numeracao = FNFCe.Serie().BuscarNumeracao("2", 7);
    EXPECT_EQ(numeracao.RP, "R7");
    EXPECT_EQ(numeracao.status.situacao, TCVSituacaoSerieNumeracaoStatus::snsAberto);
}

TEST_F(CarvontelClientNFCeContaSerieTest, ErrorsReachTheCaller)
{
    // A 409 with a "message" member raises EKTRestException carrying that text.
    FService.Script("DELETE", kS + "/9", TFakeAnswer::Json(409, R"({"message":"Série em uso"})"));
    EXPECT_EQ(MessageOf<EKTRestException>([&] { FNFCe.Serie().Excluir("9"); }), "Série em uso");
    // With no company id, both Serie and Conta raise a plain Exception with kSemEmpresa.
    FClient.IdEmpresa("");
    EXPECT_EQ(MessageOf<Exception>([&] { FNFCe.Serie().Listar(); }), kSemEmpresa);
    EXPECT_EQ(MessageOf<Exception>([&] { FNFCe.Conta().AtualizarNotaEletronica(1, "K"); }), kSemEmpresa);
    // Clearing the request log first lets the check below show that the failing Excluir sent
    // nothing at all.
    FService.ClearRequests();
    EXPECT_EQ(MessageOf<Exception>([&] { FNFCe.Serie().Excluir("9"); }), kSemEmpresa);
    EXPECT_TRUE(FService.Requests().isEmpty());
}
