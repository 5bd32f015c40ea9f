/*
 * Tests for the NFC-e note client: the routes, headers and query strings of each operation, the
 * one-shot list filters and collected keys, the parsing of answers into note models, file and
 * receipt downloads, and the data-packet view of a list. SetUp scripts an empty array on the note
 * route, so List works in any test that does not script its own answer. ListQuery runs List and
 * returns the query string it sent. Filters and keys are builder calls that return the client, and
 * they are kept until a call consumes them. FNow sets the fixture's clock, which NotasComErro
 * reads.
 */
#include "tests/client/ResourceClientFixture.h"

#include "client/NFCe/Carvontel.Client.NFCe.NotaFiscal.h"
#include "platform/Currency.h"
#include "platform/Text.h"

#include <QFile>
#include <QTemporaryDir>

namespace
{
// Notes are handled under this route, while Danfe and XmlDestinatario use the separate print
// prefix kP.
const QByteArray kN = "/nfce/v1/empresa/" + kEmpresa + "/nfce";
const QByteArray kP = "/nfce-impressao/v1/empresa/" + kEmpresa + "/nfce";
const QString kChave = QStringLiteral("35240312345678000199650010000001231000001234");
// The key is plain digits, so its Latin-1 bytes can be pasted into expected targets without
// encoding.
const QByteArray kChaveBytes = kChave.toLatin1();

// The answer reports "modelo" as meNFe. This lets tests tell the operations that set meNFCe on the
// result apart from those that keep the service's value.
const QByteArray kNotaJson = R"({
    "RP": "123", "numeroNota": 123, "serie": "1", "_id": "nota-1",
    "dataEmissao": "2024-03-01T14:30:00", "valorTotal": 57.9, "nomeDestinatario": "Maria",
    "numeroDocumentoDestinatario": "12345678909", "emailDestinatario": "maria@exemplo.com",
    "situacao": "snAutorizada", "protocolo": "135240000000001",
    "chaveEletronica": "35240312345678000199650010000001231000001234",
    "formaEmissao": "feContingenciaOffline", "modelo": "meNFe", "erro": "", "integrado": true
})";

class CarvontelClientNFCeNotaFiscalTest : public ResourceClientFixture
{
protected:
    void SetUp() override
    {
        ResourceClientFixture::SetUp();
        // The NFC-e notes go with the NFC-e environment, whatever the others say.
        FClient.AmbienteNFCe(TCVAmbiente::taProducao);
        // Scripted here so List and ListQuery succeed unless a test scripts the route again.
        FService.Script("GET", kN, TFakeAnswer::Json(200, "[]"));
    }

    // Returns only the query part of the last request, so it is "" when no filter was sent.
    QByteArray ListQuery()
    {
        FNotas.List();
        return LastSent().Query();
    }

    TCarvontelClientNFCeNotaFiscal FNotas{&FClient};
};
} // namespace

TEST_F(CarvontelClientNFCeNotaFiscalTest, EachOperationSendsItsRequest)
{
    TCarvontelModeloNotaFiscal notaFiscal;
    TCarvontelModeloNotaEletronica eletronica;
    eletronica.chaveEletronica = kChave;
    TCarvontelModeloEmail email;
    const TFakeAnswer nota = TFakeAnswer::Json(200, kNotaJson);
    const TFakeAnswer lista = TFakeAnswer::Json(200, "[]");
    const TFakeAnswer arquivo = FakeTextAnswer(200, "<xml/>", "application/xml");
    // Enviar sends "app" empty when none is set. Cancelar puts the reason in the query, UTF-8
    // percent-encoded (ç becomes %C3%A7), and sends no "app". ConsultarPorRP and ArquivoEnvLot
    // share a route and differ only by Accept, and so do ConsultarChaveNFCe and Cupom.
    // NotasComErro builds its dates from the fixture's clock.
    const QList<TEndpointCase> cases = {
        {"Enviar", [&] { FNotas.Enviar(notaFiscal, false); }, "POST", kN, {{"app", ""}, {"offline", "false"}}, {}, nota},
        {"Enviar offline", [&] { FNotas.Enviar(notaFiscal, true); }, "POST", kN, {{"offline", "true"}}, {}, nota},
        {"Cancelar", [&] { FNotas.Cancelar(kChave, "Erro de digitação"); }, "DELETE",
         kN + "/" + kChaveBytes + "?justificativa=Erro%20de%20digita%C3%A7%C3%A3o", {}, {"app"}, nota},
        {"Integrar", [&] { FNotas.AddChaveEletronica(kChave).Integrar(true); }, "POST",
         kN + "/integracao?integrado=true", {{"app", ""}}},
        {"Integrar false", [&] { FNotas.AddChaveEletronica(kChave).Integrar(false); }, "POST",
         kN + "/integracao?integrado=false"},
        {"ConsultarChaveNFCe", [&] { FNotas.ConsultarChaveNFCe(kChave); }, "GET", kN + "/" + kChaveBytes,
         {{"Accept", "application/json"}}, {"app"}, nota},
        {"ConsultarPorRP", [&] { FNotas.ConsultarPorRP("123", "1"); }, "GET", kN + "/rp/123/serie/1", {}, {}, nota},
        {"ArquivoEnvLot", [&] { FNotas.ArquivoEnvLot("123", "1"); }, "GET", kN + "/rp/123/serie/1",
         {{"Accept", "application/xml"}}, {}, arquivo},
        {"ResolverContingencia", [&] { FNotas.ResolverContingencia(kChave, false); }, "POST",
         kN + "/" + kChaveBytes + "/contingencia", {}, {"ignoraConta"}, nota},
        {"ResolverContingencia ignorando", [&] { FNotas.ResolverContingencia(kChave, true); }, "POST",
         kN + "/" + kChaveBytes + "/contingencia", {{"ignoraConta", "true"}}, {}, nota},
        {"Importar", [&] { FNotas.Importar("123", kChave, "<NFe/>"); }, "POST", kN + "/importacao", {{"app", ""}},
         {}, nota},
        {"Importar nota", [&] { FNotas.Importar(eletronica, "<NFe/>"); }, "POST", kN + "/importacao", {{"app", ""}},
         {}, nota},
        {"List", [&] { FNotas.List(); }, "GET", kN, {}, {}, lista},
        {"NotasComErro", [&] { FNotas.NotasComErro(); }, "GET",
         kN + "?situacao=snErro&dataEmissaoInicio=2024-02-05&dataEmissaoFim=2024-03-05", {}, {}, lista},
        {"Cupom", [&] { FNotas.Cupom(kChave); }, "GET", kN + "/" + kChaveBytes, {{"Accept", "text/plain"}}, {},
         FakeTextAnswer(200, "CUPOM", "text/plain")},
        {"Danfe", [&] { FNotas.Danfe(kChave); }, "GET", kP + "/" + kChaveBytes, {{"Accept", "application/pdf"}}, {},
         FakeTextAnswer(200, "%PDF", "application/pdf")},
        {"XmlDestinatario", [&] { FNotas.XmlDestinatario(kChave); }, "GET", kP + "/" + kChaveBytes,
         {{"Accept", "application/xml"}}, {}, arquivo},
        {"EnviarEmail", [&] { FNotas.EnviarEmail(email); }, "POST", kN + "/email", {{"app", ""}}},
        {"EnviarEmail chave", [&] { FNotas.EnviarEmail(kChave); }, "POST", kN + "/email", {{"app", ""}}},
    };
    RunEndpoints(cases, "taProducao");

    // Once set, "app" goes with the four operations that carry it, and stays.
    FNotas.App("PDV Loja 1");
    // The indexes pick Enviar, Integrar, both Importar forms and both EnviarEmail forms. Replacing
    // Headers drops Enviar's "offline" check for this second run.
    QList<TEndpointCase> comApp = {cases[0], cases[3], cases[10], cases[11], cases[17], cases[18]};
    for (TEndpointCase &item : comApp)
        item.Headers = {{"app", "PDV%20Loja%201"}};
    RunEndpoints(comApp, "taProducao");
}

TEST_F(CarvontelClientNFCeNotaFiscalTest, ArgumentsArePercentEncodedInRoutes)
{
    // A company id containing "/" is encoded as emp%2F1 in every route, the print route included.
    FClient.IdEmpresa("emp/1");
    const QByteArray n = "/nfce/v1/empresa/emp%2F1/nfce";
    // Empty RP and series leave empty segments (rp//serie/) instead of failing.
    const QList<TEndpointCase> cases = {
        {"chave", [&] { FNotas.ConsultarChaveNFCe("35/../x?y#z"); }, "GET", n + "/35%2F..%2Fx%3Fy%23z"},
        {"chave ..", [&] { FNotas.ConsultarChaveNFCe(".."); }, "GET", n + "/%2E%2E"},
        {"rp", [&] { FNotas.ConsultarPorRP("1 2", "A/B"); }, "GET", n + "/rp/1%202/serie/A%2FB"},
        {"vazios", [&] { FNotas.ConsultarPorRP("", ""); }, "GET", n + "/rp//serie/"},
        {"danfe", [&] { FNotas.Danfe("a&b"); }, "GET", "/nfce-impressao/v1/empresa/emp%2F1/nfce/a%26b"},
    };
    RunEndpoints(cases, "taProducao");
}

TEST_F(CarvontelClientNFCeNotaFiscalTest, ListSendsTheFiltersInOrderAndOnlyWhenSet)
{
    struct Case
    {
        const char *name;
        std::function<void(TCarvontelClientNFCeNotaFiscal &)> filtros;
        QByteArray query;
    };
    // Zero and negative dates count as unset, and so does an Id made only of blanks. An Id with
    // other content keeps its leading space as %20. Integrado(false) is still sent.
    const Case cases[] = {
        {"nenhum", [](TCarvontelClientNFCeNotaFiscal &) {}, ""},
        {"periodo",
         [](TCarvontelClientNFCeNotaFiscal &c) {
             // Only the date part is sent, so an end at 23:59:59.999 still goes as that day.
             c.DataEmissaoInicio(EncodeDate(2024, 2, 1)).DataEmissaoFim(EncodeDateTime(2024, 2, 29, 23, 59, 59, 999));
         },
         "dataEmissaoInicio=2024-02-01&dataEmissaoFim=2024-02-29"},
        {"datas zero ou negativas",
         [](TCarvontelClientNFCeNotaFiscal &c) { c.DataEmissaoInicio(0).DataEmissaoFim(-3).DataCancelamentoFim(-0.5); },
         ""},
        {"id em branco", [](TCarvontelClientNFCeNotaFiscal &c) { c.Id("  "); }, ""},
        {"id com branco", [](TCarvontelClientNFCeNotaFiscal &c) { c.Id(" x"); }, "_id=%20x"},
        {"integrado falso", [](TCarvontelClientNFCeNotaFiscal &c) { c.Integrado(false); }, "integrado=false"},
        {"situacoes",
         [](TCarvontelClientNFCeNotaFiscal &c) {
             // A repeated situation is sent once, and the values are joined by an encoded comma,
             // %2C.
             c.AddSituacao(TCVSituacaoNota::snAutorizada)
                 .AddSituacao(TCVSituacaoNota::snAutorizada)
                 .AddSituacao(TCVSituacaoNota::snCancelada);
         },
         "situacao=snAutorizada%2CsnCancelada"},
        {"todos",
         [](TCarvontelClientNFCeNotaFiscal &c) {
             // The filters are set here in reverse order, yet the query always comes out in the
             // client's fixed order, from dataEmissaoInicio to situacao.
             c.AddSituacao(TCVSituacaoNota::snErro)
                 .Integrado(true)
                 .Id("nota-1")
                 .DataCancelamentoFim(EncodeDate(2024, 3, 31))
                 .DataCancelamentoInicio(EncodeDate(2024, 3, 1))
                 .DataEmissaoFim(EncodeDate(2024, 2, 29))
                 .DataEmissaoInicio(EncodeDate(2024, 2, 1));
         },
         "dataEmissaoInicio=2024-02-01&dataEmissaoFim=2024-02-29&dataCancelamentoInicio=2024-03-01"
         "&dataCancelamentoFim=2024-03-31&_id=nota-1&integrado=true&situacao=snErro"},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        // Filters are applied to the fixture's client. The second ListQuery shows they do not
        // carry over to the next call.
        item.filtros(FNotas);
        EXPECT_EQ(ListQuery(), item.query);
        // Consumed by the call.
        EXPECT_EQ(ListQuery(), "");
    }
}

TEST_F(CarvontelClientNFCeNotaFiscalTest, AFailedListStillClearsItsFilters)
{
    // The first List gets a 500 and the next one gets an empty array.
    FService.Script("GET", kN,
                    QList<TFakeAnswer>{TFakeAnswer::Json(500, R"({"message":"Falha"})"), TFakeAnswer::Json(200, "[]")});
    FNotas.DataEmissaoInicio(EncodeDate(2024, 2, 1)).Integrado(true).AddSituacao(TCVSituacaoNota::snErro).Id("x");
    // The filters set above are cleared even though List raised.
    EXPECT_EQ(MessageOf<EKTRestException>([&] { FNotas.List(); }), "Falha");
    EXPECT_EQ(ListQuery(), "");

    // A missing company fails before anything is sent, and clears the filters all the same.
    FNotas.DataEmissaoInicio(EncodeDate(2024, 2, 1));
    FClient.IdEmpresa("");
    FService.ClearRequests();
    EXPECT_EQ(MessageOf<Exception>([&] { FNotas.List(); }), kSemEmpresa);
    EXPECT_TRUE(FService.Requests().isEmpty());
    FClient.IdEmpresa(QString::fromLatin1(kEmpresa));
    EXPECT_EQ(ListQuery(), "");
}

TEST_F(CarvontelClientNFCeNotaFiscalTest, ListReadsEveryNoteAsAnNFCe)
{
    // The second element has only a key, and its other members keep their defaults.
    FService.Script("GET", kN, TFakeAnswer::Json(200, "[" + kNotaJson + R"(, {"chaveEletronica": "K2"}])"));
    const QList<TCarvontelModeloNotaEletronica> notas =
        FNotas.DataEmissaoInicio(EncodeDate(2024, 3, 1)).DataEmissaoFim(EncodeDate(2024, 3, 31)).List();
    ASSERT_EQ(notas.size(), 2);
    const TCarvontelModeloNotaEletronica &nota = notas[0];
    EXPECT_EQ(nota.chaveEletronica, kChave);
    EXPECT_EQ(nota.RP, "123");
    EXPECT_EQ(nota.numeroNota, 123);
    EXPECT_EQ(nota.serie, "1");
    EXPECT_EQ(nota.situacao, TCVSituacaoNota::snAutorizada);
    EXPECT_EQ(nota.formaEmissao, TCVFormaEmissao::feContingenciaOffline);
    EXPECT_EQ(nota.dataEmissao, EncodeDateTime(2024, 3, 1, 14, 30, 0, 0));
    // The JSON number is read into Currency and compared with Currency::FromDouble of the same
    // value.
    EXPECT_EQ(nota.valorTotal, Currency::FromDouble(57.9));
    EXPECT_EQ(nota.protocolo, "135240000000001");
    EXPECT_TRUE(nota.integrado);
    // Every note read by List is marked meNFCe, even though the answer says meNFe.
    for (const TCarvontelModeloNotaEletronica &item : notas)
        EXPECT_EQ(item.modelo, TCVModeloEmissao::meNFCe);
    EXPECT_EQ(notas[1].chaveEletronica, "K2");

    // Not a list: the caller hears of it.
    FService.Script("GET", kN, TFakeAnswer::Json(200, kNotaJson));
    // A single object where an array is expected raises EInvalidCast.
    EXPECT_THROW(FNotas.List(), EInvalidCast);
}

TEST_F(CarvontelClientNFCeNotaFiscalTest, ConsultarChaveNFCeReadsTheNoteOrRaisesTheServiceError)
{
    FService.Script("GET", kN + "/" + kChaveBytes, TFakeAnswer::Json(200, kNotaJson));
    const TCarvontelModeloNotaEletronica nota = FNotas.ConsultarChaveNFCe(kChave);
    EXPECT_EQ(nota.chaveEletronica, kChave);
    EXPECT_EQ(nota._id, "nota-1");
    EXPECT_EQ(nota.situacao, TCVSituacaoNota::snAutorizada);
    EXPECT_EQ(nota.modelo, TCVModeloEmissao::meNFCe);

    struct Case
    {
        TFakeAnswer answer;
        int status;
        QString message;
    };
    // The text is taken from "message", but "messageInfo" wins when both are present, as the 400
    // case shows. A body that is not JSON gives "status reason: body", as in "502 Bad Gateway:
    // ..." for the 502 case.
    const Case cases[] = {
        {TFakeAnswer::Json(404, R"({"message":"Not Found"})"), 404, "Not Found"},
        {TFakeAnswer::Json(400, R"({"message":"Erro","messageInfo":"Nota fiscal não Encontrada"})"), 400,
         "Nota fiscal não Encontrada"},
        {TFakeAnswer::Json(500, R"({"message":"Erro interno"})"), 500, "Erro interno"},
        {FakeTextAnswer(502, "<html>gateway</html>", "text/html"), 502, "502 Bad Gateway: <html>gateway</html>"},
    };
    for (const Case &item : cases) {
        FService.Script("GET", kN + "/" + kChaveBytes, item.answer);
        try {
            FNotas.ConsultarChaveNFCe(kChave);
            ADD_FAILURE() << "no exception for " << item.status;
        } catch (const EKTRestException &error) {
            // Besides the text, the exception carries the HTTP status of the answer.
            EXPECT_EQ(error.StatusCode(), item.status);
            EXPECT_EQ(error.Message(), item.message);
        }
    }
}

TEST_F(CarvontelClientNFCeNotaFiscalTest, ImportarSendsTheXmlInBase64)
{
    FService.Script("POST", kN + "/importacao", TFakeAnswer::Json(201, kNotaJson));
    // The XML includes a CRLF and accented letters, so the Base64 check covers both.
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\r\n<NFe><xNome>São João</xNome></NFe>");
    const TCarvontelModeloNotaEletronica nota = FNotas.App("NFCeUtil").Importar("123", kChave, xml);
    EXPECT_EQ(nota.modelo, TCVModeloEmissao::meNFCe);
    EXPECT_EQ(nota.chaveEletronica, kChave);

    const TFakeRequest request = LastSent();
    EXPECT_EQ(request.Header("app"), "NFCeUtil");
    EXPECT_TRUE(request.Header("content-type").startsWith("application/json"));
    const QJsonObject body = request.Json();
    // QJsonObject keeps its keys sorted, so this checks the exact set of members, not the order in
    // which they were sent.
    EXPECT_EQ(body.keys(), QStringList({"RP", "chaveEletronica", "xmlAutorizado"}));
    EXPECT_EQ(body.value("RP").toString(), "123");
    EXPECT_EQ(body.value("chaveEletronica").toString(), kChave);
    const QString base64 = body.value("xmlAutorizado").toString();
    // Base64 is sent on one line, with no line breaks.
    EXPECT_FALSE(base64.contains('\n'));
    // The XML's own bytes, UTF-8 as it declares, accents included.
    EXPECT_EQ(QByteArray::fromBase64(base64.toLatin1()), xml.toUtf8());
    // The JSON text itself is plain ASCII.
    for (const char c : request.Body)
        EXPECT_LT(static_cast<unsigned char>(c), 128);

    // An empty XML goes as an empty text; odd texts stay inside their JSON strings.
    FNotas.Importar("1\"2", "", "");
    const QJsonObject vazio = LastSent().Json();
    EXPECT_EQ(vazio.value("xmlAutorizado").toString(), "");
    EXPECT_EQ(vazio.value("RP").toString(), "1\"2");
    // An empty key is still sent as a JSON string, not as null or left out.
    EXPECT_TRUE(vazio.value("chaveEletronica").isString());
}

TEST_F(CarvontelClientNFCeNotaFiscalTest, ImportarANoteSendsItsNonEmptyMembers)
{
    FService.Script("POST", kN + "/importacao", TFakeAnswer::Json(201, kNotaJson));
    TCarvontelModeloNotaEletronica eletronica;
    eletronica.chaveEletronica = kChave;
    eletronica.RP = "123";
    eletronica.serie = "1";
    // The model form sends only the non-empty members plus xmlAutorizado. "PE5GZS8+" is the Base64
    // of the six bytes "<NFe/>".
    FNotas.Importar(eletronica, "<NFe/>");
    const QJsonObject body = LastSent().Json();
    EXPECT_EQ(body.value("chaveEletronica").toString(), kChave);
    EXPECT_EQ(body.value("RP").toString(), "123");
    EXPECT_EQ(body.value("xmlAutorizado").toString(), "PE5GZS8+");
    // numeroNota left at 0, an empty protocolo and an empty item list are all left out.
    EXPECT_FALSE(body.contains("numeroNota"));
    EXPECT_FALSE(body.contains("protocolo"));
    EXPECT_FALSE(body.contains("itens"));
}

TEST_F(CarvontelClientNFCeNotaFiscalTest, EnviarSendsTheWholeNoteAndReadsTheIssuedOne)
{
    FService.Script("POST", kN, TFakeAnswer::Json(201, kNotaJson));
    TCarvontelModeloNotaFiscal notaFiscal;
    notaFiscal.RP = "123";
    notaFiscal.valorTotalNF = Currency::FromDouble(57.9);
    // offline=true does not change the body, which carries every member of the note.
    const TCarvontelModeloNotaEletronica nota = FNotas.Enviar(notaFiscal, true);
    EXPECT_EQ(nota.modelo, TCVModeloEmissao::meNFCe);
    EXPECT_EQ(nota.protocolo, "135240000000001");
    const QJsonObject body = LastSent().Json();
    EXPECT_EQ(body.value("RP").toString(), "123");
    // Currency goes out as a JSON number, so 57.9 comes back as the double 57.9.
    EXPECT_EQ(body.value("valorTotalNF").toDouble(), 57.9);
    // Every member, empty ones included.
    EXPECT_TRUE(body.contains("informacoesAdicionais"));
    EXPECT_TRUE(body.value("destinatario").isObject());
    EXPECT_TRUE(body.value("itens").isArray());
}

TEST_F(CarvontelClientNFCeNotaFiscalTest, CancelarAndResolverContingenciaReadTheNote)
{
    FService.Script("DELETE", kN + "/" + kChaveBytes, TFakeAnswer::Json(200, kNotaJson));
    FService.Script("POST", kN + "/" + kChaveBytes + "/contingencia", TFakeAnswer::Json(200, kNotaJson));
    // Cancelar marks the parsed note meNFCe over the answer's meNFe and sends no body; its reason
    // travels in the query.
    EXPECT_EQ(FNotas.Cancelar(kChave, "x").modelo, TCVModeloEmissao::meNFCe);
    EXPECT_EQ(LastSent().Body, "");
    // The contingency answer keeps the model the service gave.
    EXPECT_EQ(FNotas.ResolverContingencia(kChave, false).modelo, TCVModeloEmissao::meNFe);
}

TEST_F(CarvontelClientNFCeNotaFiscalTest, IntegrarSendsTheCollectedKeysOnceAndForgetsThem)
{
    const QByteArray rota = kN + "/integracao";
    // Three answers are served in order: success, a 500, then success.
    FService.Script("POST", rota,
                    QList<TFakeAnswer>{TFakeAnswer::Json(200, "{}"), TFakeAnswer::Json(500, R"({"message":"Falha"})"),
                                       TFakeAnswer::Json(200, "{}")});
    // Duplicates are dropped by exact match only. The second "K1" goes, "k1" stays because its
    // case differs, and the order of first insertion is kept.
    FNotas.AddChaveEletronica("K1").AddChaveEletronica("K2").AddChaveEletronica("K1").AddChaveEletronica("k1");
    FNotas.Integrar(true);
    EXPECT_EQ(LastSent().Target, rota + "?integrado=true");
    EXPECT_EQ(JsonArrayOf(LastSent().Body), QJsonArray({"K1", "K2", "k1"}));

    // Forgotten after the call: nothing more goes out, not even a login.
    FService.ClearRequests();
    FNotas.Integrar(true);
    EXPECT_TRUE(FService.Requests().isEmpty());

    // Forgotten after a failure too.
    FNotas.AddChaveEletronica("K3");
    // The 500 reaches the caller, and K3 is dropped anyway, as the next body holding only K4
    // shows.
    EXPECT_EQ(MessageOf<EKTRestException>([&] { FNotas.Integrar(false); }), "Falha");
    FService.ClearRequests();
    FNotas.AddChaveEletronica("K4").Integrar(false);
    EXPECT_EQ(JsonArrayOf(LastSent().Body), QJsonArray({"K4"}));

    // The list filters and the keys are kept apart.
    FNotas.AddChaveEletronica("K5");
    // Running List between the calls does not consume the collected keys.
    FNotas.List();
    FNotas.Integrar(true);
    EXPECT_EQ(JsonArrayOf(LastSent().Body), QJsonArray({"K5"}));
}

TEST_F(CarvontelClientNFCeNotaFiscalTest, NotasComErroAsksForTheLastMonthAndLeavesTheFilters)
{
    struct Case
    {
        TDateTime agora;
        QByteArray query;
    };
    // The end date is the clock's day, and the start is the same day one month back. When that
    // month is shorter, the start falls on its last day (31 gives 29), and going back from month 1
    // crosses into the previous year. Here situacao comes first, unlike in List's order.
    const Case cases[] = {
        {EncodeDateTime(2024, 3, 31, 23, 0, 0, 0), "situacao=snErro&dataEmissaoInicio=2024-02-29&dataEmissaoFim=2024-03-31"},
        {EncodeDateTime(2024, 1, 15, 0, 0, 0, 0), "situacao=snErro&dataEmissaoInicio=2023-12-15&dataEmissaoFim=2024-01-15"},
    };
    // NotasComErro ignores this filter and leaves it for the next List, which still sends it.
    FNotas.DataEmissaoInicio(EncodeDate(2020, 1, 1));
    for (const Case &item : cases) {
        FNow = item.agora;
        FNotas.NotasComErro();
        EXPECT_EQ(LastSent().Query(), item.query);
    }
    EXPECT_EQ(ListQuery(), "dataEmissaoInicio=2020-01-01");
}

TEST_F(CarvontelClientNFCeNotaFiscalTest, FilesAndReceiptsComeFromTheAnswerBytes)
{
    // Eleven bytes including a zero and 0xff, so the Base64 round trip covers non-text bytes.
    const QByteArray pdf("%PDF-1.4\n\x00\xff", 11);
    FService.Script("GET", kP + "/" + kChaveBytes, FakeTextAnswer(200, pdf, "application/pdf"));
    // Danfe returns a file model with an empty name and the answer bytes in Base64.
    const TPluginModeloArquivo danfe = FNotas.Danfe(kChave);
    EXPECT_EQ(danfe.fileName, "");
    EXPECT_EQ(QByteArray::fromBase64(danfe.content.toLatin1()), pdf);

    FService.Script("GET", kN + "/rp/123/serie/1", FakeTextAnswer(200, "<enviNFe/>", "application/xml"));
    // ArquivoEnvLot returns the answer bytes, and decode() gives the text back.
    EXPECT_EQ(FNotas.ArquivoEnvLot("123", "1").decode(), "<enviNFe/>");

    FService.Script("GET", kN + "/" + kChaveBytes,
                    FakeTextAnswer(200, "CUPOM FISCAL\r\nPão francês", "text/plain; charset=utf-8"));
    // The receipt is read as UTF-8 text, with the CRLF and the accents kept.
    EXPECT_EQ(FNotas.Cupom(kChave), "CUPOM FISCAL\r\nPão francês");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FService.Script("GET", kP + "/" + kChaveBytes, FakeTextAnswer(200, "<nfeProc/>", "application/xml"));
    const QString destino = dir.filePath("nota.xml");
    // Given a path, XmlDestinatario writes the answer bytes to that file.
    FNotas.XmlDestinatario(kChave, destino);
    QFile salvo(destino);
    ASSERT_TRUE(salvo.open(QIODevice::ReadOnly));
    EXPECT_EQ(salvo.readAll(), "<nfeProc/>");
}

TEST_F(CarvontelClientNFCeNotaFiscalTest, EnviarEmailSendsTheWholeEmail)
{
    FService.Script("POST", kN + "/email", TFakeAnswer::Json(200, "{}"));
    // Sending by key puts the key in both the "numeroNFSe" and "chaveEletronica" arrays, with an
    // empty subject and no recipients.
    FNotas.EnviarEmail(kChave);
    const QJsonObject porChave = LastSent().Json();
    EXPECT_EQ(porChave.value("numeroNFSe").toArray(), QJsonArray({kChave}));
    EXPECT_EQ(porChave.value("chaveEletronica").toArray(), QJsonArray({kChave}));
    EXPECT_EQ(porChave.value("assunto").toString(), "");
    EXPECT_EQ(porChave.value("destinatarios").toArray(), QJsonArray());

    TCarvontelModeloEmail email;
    email.assunto = "Sua nota";
    // AddDestinatario adds an object to "destinatarios" whose "email" member is checked below.
    email.AddDestinatario("maria@exemplo.com", "Maria");
    FNotas.EnviarEmail(email);
    const QJsonObject completo = LastSent().Json();
    EXPECT_EQ(completo.value("assunto").toString(), "Sua nota");
    EXPECT_EQ(completo.value("destinatarios").toArray().first().toObject().value("email").toString(),
              "maria@exemplo.com");
}

TEST_F(CarvontelClientNFCeNotaFiscalTest, ListOleGivesTheDataPacket)
{
    // 2100 characters, over the 2000 size of the "erro" field, so truncation can be seen.
    const QByteArray longo = QByteArray(2100, 'e');
    FService.Script("GET", kN,
                    TFakeAnswer::Json(200, "[" + kNotaJson + R"(, {"RP": "123456789012", "serie": "1234567",
                        "erro": ")" + longo + R"(", "dataErro": "2024-03-02T08:00:00"}])"));
    // ListOle sends the same query List would, built from the same filters.
    const TKTClientDataSet pacote = FNotas.DataEmissaoInicio(EncodeDate(2024, 3, 1)).ListOle();
    EXPECT_EQ(LastSent().Query(), "dataEmissaoInicio=2024-03-01");

    // The packet's fields in fixed order, with their types and sizes. Text values are cut to the
    // size shown.
    const QList<TKTClientDataSetField> campos = {
        {"RP", TKTFieldType::ftString, 10},
        {"numeroNota", TKTFieldType::ftFloat, 0},
        {"serie", TKTFieldType::ftString, 5},
        {"dataEmissao", TKTFieldType::ftDateTime, 0},
        {"valorTotal", TKTFieldType::ftCurrency, 0},
        {"nomeDestinatario", TKTFieldType::ftString, 255},
        {"numeroDocumentoDestinatario", TKTFieldType::ftString, 20},
        {"emailDestinatario", TKTFieldType::ftString, 255},
        {"protocolo", TKTFieldType::ftString, 100},
        {"chaveEletronica", TKTFieldType::ftString, 50},
        {"dataCancelamento", TKTFieldType::ftDateTime, 0},
        {"protocoloCancelamento", TKTFieldType::ftString, 100},
        {"justificativaCancelamento", TKTFieldType::ftString, 100},
        {"erro", TKTFieldType::ftString, 2000},
        {"dataErro", TKTFieldType::ftDateTime, 0},
        {"integrado", TKTFieldType::ftBoolean, 0},
    };
    EXPECT_EQ(pacote.Fields(), campos);
    ASSERT_EQ(pacote.RecordCount(), 2);
    // Reads one cell by row and field name.
    const auto valor = [&](int ARow, const char *AField) { return pacote.RowValue(ARow, pacote.FieldIndex(AField)); };
    EXPECT_EQ(valor(0, "RP").toString(), "123");
    EXPECT_EQ(valor(0, "numeroNota").toDouble(), 123);
    EXPECT_EQ(valor(0, "dataEmissao").value<TDateTime>(), EncodeDateTime(2024, 3, 1, 14, 30, 0, 0));
    EXPECT_EQ(valor(0, "valorTotal").value<Currency>(), Currency::FromDouble(57.9));
    EXPECT_EQ(valor(0, "nomeDestinatario").toString(), "Maria");
    EXPECT_EQ(valor(0, "numeroDocumentoDestinatario").toString(), "12345678909");
    EXPECT_EQ(valor(0, "emailDestinatario").toString(), "maria@exemplo.com");
    EXPECT_EQ(valor(0, "chaveEletronica").toString(), kChave);
    // "integrado" is part of the packet but never filled.
    EXPECT_FALSE(valor(0, "integrado").isValid());
    EXPECT_FALSE(valor(1, "integrado").isValid());
    // Texts are cut to their field's size.
    EXPECT_EQ(valor(1, "RP").toString(), "1234567890");
    EXPECT_EQ(valor(1, "serie").toString(), "12345");
    EXPECT_EQ(valor(1, "erro").toString().size(), 2000);
    EXPECT_EQ(valor(1, "dataErro").value<TDateTime>(), EncodeDateTime(2024, 3, 2, 8, 0, 0, 0));

    // An empty answer: the fields and no record.
    FService.Script("GET", kN, TFakeAnswer::Json(200, "[]"));
    // With an empty answer, NotasComErroOle still gives the full field list and no records.
    const TKTClientDataSet vazio = FNotas.NotasComErroOle();
    EXPECT_EQ(vazio.Fields(), campos);
    EXPECT_EQ(vazio.RecordCount(), 0);
}

TEST_F(CarvontelClientNFCeNotaFiscalTest, NoCompanyOrBaseAddressSendsNothing)
{
    FClient.IdEmpresa("");
    // Both calls fail on the missing company with kSemEmpresa.
    EXPECT_EQ(MessageOf<Exception>([&] { FNotas.ConsultarChaveNFCe(kChave); }), kSemEmpresa);
    EXPECT_EQ(MessageOf<Exception>([&] { FNotas.Importar("1", kChave, "<x/>"); }), kSemEmpresa);
    // IdEmpresa returns the root client, which lets BaseUrl be chained and cleared for the next
    // check.
    FClient.IdEmpresa(QString::fromLatin1(kEmpresa)).BaseUrl("");
    EXPECT_EQ(MessageOf<Exception>([&] { FNotas.ConsultarChaveNFCe(kChave); }), kSemBaseUrl);
    // Neither failure sent any request.
    EXPECT_TRUE(FService.Requests().isEmpty());
}
