/*
 * Tests the account register and the account log: routes and headers, filter queries, the account
 * numbers collected for emission and integration, how an account is prepared before saving, and
 * how answers are decoded. FContas and FLog are built on FClient and live for the whole test.
 * Numbers added with AddConta and filters set through the builder methods carry over from call to
 * call until a send uses them up. SetUp scripts an empty list for the account root, so a bare List
 * can run at any point to prove the filters were cleared.
 */
#include "tests/client/ResourceClientFixture.h"

#include "client/Brasil/Carvontel.Client.Brasil.Conta.h"
#include "client/Brasil/Carvontel.Client.Brasil.ContaLog.h"
#include "platform/Currency.h"

namespace
{
// Both roots hang off the fixture's company id, so clearing that id changes what these clients may
// send.
const QByteArray kC = "/carvontel_brasil/v1/empresa/" + kEmpresa + "/conta";
const QByteArray kLog = "/carvontel_brasil/v1/empresa/" + kEmpresa + "/contaLog";
} // namespace

class CarvontelClientBrasilContaTest : public ResourceClientFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because FClient and FService are used right after.
        ResourceClientFixture::SetUp();
        // The company register goes with the NFS-e environment.
        FClient.AmbienteNFSe(TCVAmbiente::taProducao);
        // Scripts match the path only, so this empty array answers every List call, whatever query
        // the filters add.
        FService.Script("GET", kC, TFakeAnswer::Json(200, "[]"));
    }

    // A bare List after a filtered one must send an empty query. An empty result here shows the
    // earlier filters were cleared and not carried over.
    QByteArray ListQuery()
    {
        FContas.List();
        return LastSent().Query();
    }

    // Both clients share FClient, and with it its company id, base address and login. Their
    // collected numbers and filters are kept between calls in the same test.
    TCarvontelClientBrasilConta FContas{&FClient};
    TCarvontelClientBrasilContaLog FLog{&FClient};
};

TEST_F(CarvontelClientBrasilContaTest, EachOperationSendsItsRequest)
{
    TCarvontelModeloConta conta;
    conta.idConta = 12;
    TCarvontelModeloContaLogFiltro filtro;
    // ContaLog.List needs a start date. It ends up as the only query parameter of the log row
    // below.
    filtro.dataEncerramentoInicial = EncodeDate(2024, 1, 1);
    const TFakeAnswer lista = TFakeAnswer::Json(200, "[]");
    // Excluir and Cancelar share one DELETE route and differ only in the "action" header. Bloquear
    // puts action and motivo in the query and must send no action header. Find by number sends no
    // tipoId, Find by string sends tipoId "_id". The three Emitir forms differ only in the
    // "modelo" header. Integrar sends collected numbers without tipoId and collected serie/RP keys
    // with tipoId "RPSerie".
    const QList<TEndpointCase> cases = {
        {"Incluir", [&] { FContas.Incluir(conta); }, "POST", kC},
        {"Enviar", [&] { FContas.Enviar(conta); }, "POST", kC},
        {"Alterar", [&] { FContas.Alterar(conta); }, "PUT", kC + "/12"},
        {"Excluir", [&] { FContas.Excluir(12); }, "DELETE", kC + "/12", {{"action", "excluir"}}},
        {"Cancelar", [&] { FContas.Cancelar(12); }, "DELETE", kC + "/12", {{"action", "cancelar"}}},
        {"Bloquear", [&] { FContas.Bloquear(12, "Cliente pediu"); }, "DELETE",
         kC + "/12?action=bloquear&motivo=Cliente%20pediu", {}, {"action"}},
        {"Find", [&] { FContas.Find(12); }, "GET", kC + "/12", {}, {"tipoId"}},
        {"Find _id", [&] { FContas.Find(QStringLiteral("65f0a1")); }, "GET", kC + "/65f0a1", {{"tipoId", "_id"}}},
        {"Emitir", [&] { FContas.Emitir(7); }, "POST", kC + "/emissao", {{"modelo", "meNFSe"}}},
        {"EmitirNFe", [&] { FContas.EmitirNFe(7); }, "POST", kC + "/emissao", {{"modelo", "meNFe"}}},
        {"EmitirNFCe", [&] { FContas.EmitirNFCe(7); }, "POST", kC + "/emissao", {{"modelo", "meNFCe"}}},
        {"Integrar numeros", [&] { FContas.AddConta(3).Integrar(true); }, "POST", kC + "/integracao?integrado=true",
         {}, {"tipoId"}},
        {"Integrar chaves", [&] { FContas.AddConta("1", "RP-1").Integrar(false); }, "POST",
         kC + "/integracao?integrado=false", {{"tipoId", "RPSerie"}}},
        {"List", [&] { FContas.List(); }, "GET", kC, {}, {}, lista},
        {"ContaLog.List", [&] { FLog.List(&filtro); }, "GET", kLog + "?dataEncerramentoInicial=2024-01-01", {}, {},
         lista},
        {"ContaLog.Excluir", [&] { FLog.Excluir(12); }, "DELETE", kLog + "/12"},
    };
    // Runs every row and checks method, target and headers, with the environment set in SetUp.
    RunEndpoints(cases, "taProducao");
}

TEST_F(CarvontelClientBrasilContaTest, AccountNumbersAndIdsArePercentEncoded)
{
    // Numbers are written in their shortest form. 12.5 stays "12.5", 1234567890123.0 loses its
    // fraction and gets no exponent, and -4 keeps its sign. String ids are percent-encoded like
    // other path parts.
    const QList<TEndpointCase> cases = {
        {"fracao", [&] { FContas.Find(12.5); }, "GET", kC + "/12.5"},
        {"grande", [&] { FContas.Excluir(1234567890123.0); }, "DELETE", kC + "/1234567890123"},
        {"_id", [&] { FContas.Find(QStringLiteral("a/b?c")); }, "GET", kC + "/a%2Fb%3Fc"},
        {"log", [&] { FLog.Excluir(-4); }, "DELETE", kLog + "/-4"},
    };
    RunEndpoints(cases, "taProducao");
}

TEST_F(CarvontelClientBrasilContaTest, EmitirSendsEveryCollectedNumberOnce)
{
    // Four answers for four POSTs, used in order. The third is a 400, so the third emission fails.
    FService.Script("POST", kC + "/emissao",
                    QList<TFakeAnswer>{TFakeAnswer::Json(200, "{}"), TFakeAnswer::Json(200, "{}"),
                                       TFakeAnswer::Json(400, R"({"message":"Conta fechada"})"),
                                       TFakeAnswer::Json(200, "{}")});
    // The argument is merged with the collected numbers, and 7 added twice is sent only once.
    FContas.AddConta(7).Emitir(7);
    EXPECT_EQ(LastSent().Body, R"([{"idConta":7}])");

    // Collected 1, 2, 1 plus the argument 3 gives [1,2,3]. Duplicates are dropped and first-seen
    // order is kept.
    FContas.AddConta(1).AddConta(2).AddConta(1).EmitirNFCe(3);
    EXPECT_EQ(JsonArrayOf(LastSent().Body),
              QJsonArray({QJsonObject{{"idConta", 1}}, QJsonObject{{"idConta", 2}}, QJsonObject{{"idConta", 3}}}));

    // Forgotten after a failure too.
    FContas.AddConta(5);
    // The 400 answer's "message" text becomes the EKTRestException message.
    EXPECT_EQ(MessageOf<EKTRestException>([&] { FContas.EmitirNFe(6); }), "Conta fechada");
    FContas.EmitirNFe(8);
    // Only 8 is sent, so the 5 collected before the failed emission was dropped with it.
    EXPECT_EQ(LastSent().Body, R"([{"idConta":8}])");
}

TEST_F(CarvontelClientBrasilContaTest, IntegrarSendsNumbersThenKeys)
{
    const QByteArray rota = kC + "/integracao";
    FService.Script("POST", rota, TFakeAnswer::Json(200, "{}"));
    // Numbers and serie/RP keys go into separate lists. The repeated key stays repeated, as the
    // count below shows.
    FContas.AddConta(1).AddConta(2).AddConta("1", "RP-1").AddConta("1", "RP-1");
    // One call makes two POSTs: first the numbers, then the keys.
    FContas.Integrar(true);
    const QList<TFakeRequest> sent = Sent();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].Target, rota + "?integrado=true");
    // The numbers are sent as a plain JSON array, not as objects.
    EXPECT_EQ(sent[0].Body, "[1,2]");
    EXPECT_TRUE(sent[0].Header("content-type").startsWith("application/json"));
    EXPECT_FALSE(sent[0].HasHeader("tipoId"));
    EXPECT_EQ(sent[1].Target, rota + "?integrado=true");
    EXPECT_EQ(sent[1].Header("tipoId"), "RPSerie");
    const QJsonArray chaves = JsonArrayOf(sent[1].Body);
    ASSERT_EQ(chaves.size(), 2); // keys may repeat
    EXPECT_EQ(chaves[0].toObject().value("serie").toString(), "1");
    EXPECT_EQ(chaves[0].toObject().value("RP").toString(), "RP-1");
    // Each key object also carries idConta, which is 0 when only serie and RP were given.
    EXPECT_EQ(chaves[0].toObject().value("idConta").toDouble(), 0);

    // Both lists are gone; nothing collected sends nothing, not even a login.
    FService.ClearRequests();
    FContas.Integrar(false);
    EXPECT_TRUE(FService.Requests().isEmpty());
    // Even with no company id, nothing is raised and nothing is sent. With both lists empty,
    // Integrar returns before the company check.
    FClient.IdEmpresa("");
    FContas.Integrar(false);
    EXPECT_TRUE(FService.Requests().isEmpty());
}

TEST_F(CarvontelClientBrasilContaTest, AFailedIntegrationForgetsItsOwnList)
{
    const QByteArray rota = kC + "/integracao";
    // The 500 answers the numbers POST and the 200 answers the retry that sends the keys.
    FService.Script("POST", rota,
                    QList<TFakeAnswer>{TFakeAnswer::Json(500, R"({"message":"Falha"})"), TFakeAnswer::Json(200, "{}")});
    FContas.AddConta(1).AddConta("1", "RP-1");
    EXPECT_EQ(MessageOf<EKTRestException>([&] { FContas.Integrar(true); }), "Falha");
    // The numbers went with the failed request; the keys were not reached and wait for the next.
    FService.ClearRequests();
    // Only the keys request goes out now, recognisable by its RPSerie header.
    FContas.Integrar(true);
    ASSERT_EQ(Sent().size(), 1);
    EXPECT_EQ(LastSent().Header("tipoId"), "RPSerie");
}

// Incluir and Alterar change the account they are given. The environment ends up taProducao, and
// the cancel reason and date are cleared unless situacaoRP is srCancelado. The body is then built
// from the changed account.
TEST_F(CarvontelClientBrasilContaTest, SavingPreparesTheAccount)
{
    FService.Script("POST", kC, TFakeAnswer::Json(201, "{}"));
    FService.Script("PUT", kC + "/12", TFakeAnswer::Json(200, "{}"));
    TCarvontelModeloConta normal;
    normal.idConta = 12;
    normal.ambiente = TCVAmbiente::taHomologacao;
    normal.motivoCancelamento = "Desistência";
    normal.dataCancelamento = EncodeDate(2024, 3, 1);
    FContas.Incluir(normal);
    EXPECT_EQ(normal.ambiente, TCVAmbiente::taProducao);
    EXPECT_EQ(normal.motivoCancelamento, "");
    EXPECT_EQ(normal.dataCancelamento, 0);
    const QJsonObject body = LastSent().Json();
    EXPECT_EQ(body.value("ambiente").toString(), "taProducao");
    EXPECT_EQ(body.value("motivoCancelamento").toString(), "");
    EXPECT_TRUE(body.contains("observacao")); // every member
    // Building the JSON again from the already changed account gives exactly the bytes that were
    // sent.
    EXPECT_EQ(FContas.GerarJsonConta(normal), QString::fromUtf8(LastSent().Body));

    // The copy already holds taProducao and cleared cancel fields, so only the cancel state and
    // reason are set again.
    TCarvontelModeloConta cancelada = normal;
    cancelada.situacaoRP = TCVSituacaoRP::srCancelado;
    cancelada.motivoCancelamento = "Desistência";
    cancelada.dataCancelamento = EncodeDate(2024, 3, 1);
    // With srCancelado, the cancel reason and date survive saving and go out in the body.
    FContas.Alterar(cancelada);
    EXPECT_EQ(cancelada.motivoCancelamento, "Desistência");
    EXPECT_EQ(cancelada.dataCancelamento, EncodeDate(2024, 3, 1));
    EXPECT_EQ(LastSent().Json().value("motivoCancelamento").toString(), "Desistência");
}

TEST_F(CarvontelClientBrasilContaTest, ListSendsTheFiltersInOrderAndClearsThem)
{
    // Each row pairs a call on the client with the exact query it must send.
    struct Case
    {
        const char *name;
        std::function<QList<TCarvontelModeloConta>(TCarvontelClientBrasilConta &)> chamada;
        QByteArray query;
    };
    const TDateTime inicio = EncodeDate(2024, 2, 1);
    const TDateTime fim = EncodeDate(2024, 2, 29);
    // Worked cases: a repeated NFS-e status is sent once. Several RP statuses are joined with a
    // comma, sent as "%2C". _Id(" ") is sent as "%20". A negative DataEmissaoFim is left out, and
    // Integrado(false) is still written.
    const Case cases[] = {
        {"nenhum", [](TCarvontelClientBrasilConta &c) { return c.List(); }, ""},
        {"periodo", [&](TCarvontelClientBrasilConta &c) { return c.List(inicio, fim); },
         "dataEmissaoInicio=2024-02-01&dataEmissaoFim=2024-02-29"},
        {"bloqueadas", [&](TCarvontelClientBrasilConta &c) { return c.ListarContasBloqueadas(inicio, fim); },
         "contaBloqueio_dataBloqueioInicio=2024-02-01&contaBloqueio_dataBloqueioFim=2024-02-29&situacaoRP=srBloqueado"},
        {"nfse", [&](TCarvontelClientBrasilConta &c) { return c.ListarContasNFSe(inicio, fim); },
         "contaNFSe_dataAutorizacaoInicial=2024-02-01&contaNFSe_dataAutorizacaoFinal=2024-02-29"
         "&contaNFSe_situacao=snAutorizada"},
        {"canceladas", [&](TCarvontelClientBrasilConta &c) { return c.ListarContasNFSeCanceladas(inicio, fim); },
         "contaNFSe_dataCancelamentoInicial=2024-02-01&contaNFSe_dataCancelamentoFinal=2024-02-29"
         "&contaNFSe_situacao=snCancelada"},
        {"situacoes repetidas",
         [](TCarvontelClientBrasilConta &c) {
             return c.AddNFSeSituacao(TCVSituacaoNota::snAutorizada)
                 .AddNFSeSituacao(TCVSituacaoNota::snAutorizada)
                 .AddSituacaoRP(TCVSituacaoRP::srNormal)
                 .AddSituacaoRP(TCVSituacaoRP::srCancelado)
                 .List();
         },
         "contaNFSe_situacao=snAutorizada&situacaoRP=srNormal%2CsrCancelado"},
        {"integrado e _id",
         [](TCarvontelClientBrasilConta &c) { return c._Id(" ").Integrado(false).DataEmissaoFim(-1).List(); },
         "integrado=false&_id=%20"},
    };
    // Each row is followed by a bare List, so a filter leaking from one row would show up there
    // and in the next row.
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        item.chamada(FContas);
        EXPECT_EQ(LastSent().Query(), item.query);
        EXPECT_EQ(ListQuery(), "");
    }

    // A failed list clears them too, and keeps the collected numbers.
    FService.Script("GET", kC, QList<TFakeAnswer>{TFakeAnswer::Json(500, R"({"message":"Falha"})"),
                                                  TFakeAnswer::Json(200, "[]")});
    // Emission is scripted so the numbers kept through the failed List can be sent afterwards.
    FService.Script("POST", kC + "/emissao", TFakeAnswer::Json(200, "{}"));
    // AddConta feeds the emission list, while Integrado and AddSituacaoRP are filters used by the
    // next List.
    FContas.AddConta(9).Integrado(true).AddSituacaoRP(TCVSituacaoRP::srBloqueado);
    EXPECT_EQ(MessageOf<EKTRestException>([&] { FContas.List(); }), "Falha");
    EXPECT_EQ(ListQuery(), "");
    // 9 survived the failed List and is sent ahead of the argument 10.
    FContas.Emitir(10);
    EXPECT_EQ(LastSent().Body, R"([{"idConta":9},{"idConta":10}])");
}

TEST_F(CarvontelClientBrasilContaTest, AnswersBecomeAccounts)
{
    // One answer holds two accounts: the first with an enum status, the second with a money value
    // and a nested NFC-e object.
    FService.Script("GET", kC, TFakeAnswer::Json(200, R"([{"idConta":1,"RP":"A","situacaoRP":"srBloqueado"},
        {"idConta":2,"valorTotal":10.5,"contaNFCe":{"numeroEletronico":"K"}}])"));
    FService.Script("GET", kC + "/2", TFakeAnswer::Json(200, R"({"idConta":2,"_id":"x2"})"));
    const QList<TCarvontelModeloConta> contas = FContas.List();
    ASSERT_EQ(contas.size(), 2);
    EXPECT_EQ(contas[0].situacaoRP, TCVSituacaoRP::srBloqueado);
    // valorTotal is read as Currency, so it is compared with Currency::FromDouble(10.5) rather
    // than with a double.
    EXPECT_EQ(contas[1].valorTotal, Currency::FromDouble(10.5));
    EXPECT_EQ(contas[1].contaNFCe.numeroEletronico, "K");
    // Find by number reads the single object at "/2".
    EXPECT_EQ(FContas.Find(2)._id, "x2");
}

TEST_F(CarvontelClientBrasilContaTest, ContaLogRoutesAndFilterChecks)
{
    TCarvontelModeloContaLogFiltro filtro;
    // Clears the record so the emptiness check below covers only the two refused calls.
    FService.ClearRequests();
    // A null filter is refused first, before the start date is looked at.
    EXPECT_EQ(MessageOf<Exception>([&] { FLog.List(nullptr); }), "Filtro não informado.");
    // A default filter has no start date, so ListOle refuses it before sending anything.
    EXPECT_EQ(MessageOf<Exception>([&] { FLog.ListOle(&filtro); }), "Informe a Data Encerramento Inicial.");
    EXPECT_TRUE(FService.Requests().isEmpty());

    FService.Script("GET", kLog, TFakeAnswer::Json(200, "[]"));
    struct Case
    {
        TDateTime inicio;
        TDateTime fim;
        QByteArray query;
    };
    // The end date is only written when it is above zero, and only as a date, so 0 and -2 drop it
    // and a 23:59 time is cut to its day.
    const Case cases[] = {
        {EncodeDate(2024, 1, 1), 0, "dataEncerramentoInicial=2024-01-01"},
        {EncodeDate(2024, 1, 1), EncodeDateTime(2024, 1, 31, 23, 59, 0, 0),
         "dataEncerramentoInicial=2024-01-01&dataEncerramentoFinal=2024-01-31"},
        {EncodeDate(2024, 1, 1), -2, "dataEncerramentoInicial=2024-01-01"},
        // A negative start passes the check and is written like any date.
        {-1, 0, "dataEncerramentoInicial=1899-12-29"},
    };
    // The same filter object is reused. Each row overwrites both dates before List reads them.
    for (const Case &item : cases) {
        filtro.dataEncerramentoInicial = item.inicio;
        filtro.dataEncerramentoFinal = item.fim;
        FLog.List(&filtro);
        EXPECT_EQ(LastSent().Query(), item.query);
    }
}

TEST_F(CarvontelClientBrasilContaTest, ContaLogListOleGivesTheDataPacket)
{
    // The error text is 2500 characters long, longer than its data set field.
    FService.Script("GET", kLog, TFakeAnswer::Json(200, R"([{"idContaLog":5,"_idConta":"c5","serie":"1","RP":"R5",
        "dataEncerramento":"2024-01-02T18:00:00","valorTotal":99.99,"erro":")"
                                                            + QByteArray(2500, 'x') + R"("}])"));
    TCarvontelModeloContaLogFiltro filtro;
    filtro.dataEncerramentoInicial = EncodeDate(2024, 1, 1);
    const TKTClientDataSet pacote = FLog.ListOle(&filtro);
    // The packet has a fixed layout. Text fields carry a size, while number, date and money fields
    // have size 0.
    const QList<TKTClientDataSetField> campos = {
        {"idContaLog", TKTFieldType::ftFloat, 0},        {"_idConta", TKTFieldType::ftString, 100},
        {"serie", TKTFieldType::ftString, 30},           {"RP", TKTFieldType::ftString, 100},
        {"dataEncerramento", TKTFieldType::ftDateTime, 0}, {"valorTotal", TKTFieldType::ftCurrency, 0},
        {"erro", TKTFieldType::ftString, 2000},
    };
    // Fields come in exactly this order, with these types and sizes.
    EXPECT_EQ(pacote.Fields(), campos);
    ASSERT_EQ(pacote.RecordCount(), 1);
    EXPECT_EQ(pacote.Value("idContaLog").toDouble(), 5);
    EXPECT_EQ(pacote.Value("_idConta").toString(), "c5");
    EXPECT_EQ(pacote.Value("RP").toString(), "R5");
    EXPECT_EQ(pacote.Value("dataEncerramento").value<TDateTime>(), EncodeDateTime(2024, 1, 2, 18, 0, 0, 0));
    EXPECT_EQ(pacote.Value("valorTotal").value<Currency>(), Currency::FromDouble(99.99));
    // The 2500-character text is cut to the field's 2000.
    EXPECT_EQ(pacote.Value("erro").toString(), QString(2000, 'x'));
}
