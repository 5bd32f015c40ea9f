/*
 * Checks the NF-e note client against a scripted fake service: the route, method, headers, query
 * and body each operation sends, and how answers are read back as notes, files and data packets.
 * The client keeps list filters, collected keys and an "app" value between calls. Each List sends
 * the filters and then clears them, even when the list fails. A List of both models goes through
 * the NFC-e client first, which holds its own copy of the shared filters. Every operation refuses
 * to send anything while no company id is set.
 */
#include "tests/client/ResourceClientFixture.h"

#include "client/NFCe/Carvontel.Client.NFCe.NotaFiscal.h"
#include "client/NFe/Carvontel.Client.NFe.NotaFiscal.h"
#include "client/NFe/Carvontel.Client.NFe.h"
#include "platform/Currency.h"

#include <QFile>
#include <QTemporaryDir>

namespace
{
const QByteArray kN = "/nfe/v1/empresa/" + kEmpresa + "/nfe";
const QByteArray kNFCe = "/nfce/v1/empresa/" + kEmpresa + "/nfce";
const QString kChave = QStringLiteral("35240312345678000199550010000004561000004567");
const QByteArray kChaveBytes = kChave.toLatin1();

// The answer claims the NFC-e model so that the tests can show the NF-e client replacing it with
// its own model.
const QByteArray kNotaJson = R"({
    "RP": "456", "numeroNota": 456, "serie": "1", "_id": "nfe-1", "dataEmissao": "2024-03-01T14:30:00",
    "valorTotal": 1234.5, "nomeDestinatario": "Mercado Bom Preço", "numeroDocumentoDestinatario": "98765432000110",
    "situacao": "snAutorizada", "protocolo": "135240000000456",
    "chaveEletronica": "35240312345678000199550010000004561000004567", "modelo": "meNFCe"
})";

// Turns each note into "id:model" so that one list comparison checks both the order and the model
// forced on each note.
QStringList Modelos(const QList<TCarvontelModeloNotaEletronica> &ANotas)
{
    QStringList result;
    for (const TCarvontelModeloNotaEletronica &nota : ANotas)
        result << nota._id + QLatin1Char(':') + TEnumHelper<TCVModeloEmissao>::ToString(nota.modelo);
    return result;
}
} // namespace

class CarvontelClientNFeNotaFiscalTest : public ResourceClientFixture
{
protected:
    // By default the list routes of both models answer with an empty array, so any List succeeds
    // unless a test scripts something else.
    void SetUp() override
    {
        ResourceClientFixture::SetUp();
        // The NF-e notes go with the NF-e environment, whatever the others say.
        FClient.AmbienteNFe(TCVAmbiente::taProducao);
        FService.Script("GET", kN, TFakeAnswer::Json(200, "[]"));
        FService.Script("GET", kNFCe, TFakeAnswer::Json(200, "[]"));
    }

    // The targets of the requests that one List sends.
    QByteArrayList ListTargets(bool AAmbosModelos)
    {
        // Clearing first makes the result hold only this List's requests. Swallowing the exception
        // still returns the targets of a List that failed partway.
        FService.ClearRequests();
        try {
            Notas().List(AAmbosModelos);
        } catch (const Exception &) {
        }
        QByteArrayList targets;
        for (const TFakeRequest &request : Sent())
            targets << request.Target;
        return targets;
    }

    // Every call reaches the same client object, which is why filters and keys set in one
    // statement are still there for the next.
    TCarvontelClientNFeNotaFiscal &Notas() { return FClient.NFe().NotaFiscal(); }
};

TEST_F(CarvontelClientNFeNotaFiscalTest, EachOperationSendsItsRequest)
{
    TCarvontelModeloNotaFiscal notaFiscal;
    TCarvontelModeloEmail email;
    const TFakeAnswer nota = TFakeAnswer::Json(200, kNotaJson);
    const TFakeAnswer arquivo = FakeTextAnswer(200, "<xml/>", "application/xml");
    const QByteArray chave = kN + "/" + kChaveBytes;
    const QList<TEndpointCase> cases = {
        {"Enviar", [&] { Notas().Enviar(notaFiscal); }, "POST", kN, {{"app", ""}}, {}, nota},
        {"EnviarDevolucao", [&] { Notas().EnviarDevolucao(kChave, "Avaria", notaFiscal); }, "POST",
         chave + "/devolucao", {{"app", ""}}, {}, nota},
        {"EnviarCCe", [&] { Notas().EnviarCCe(kChave, "Corrige o endereço"); }, "POST", chave + "/cce", {{"app", ""}}},
        {"Cancelar", [&] { Notas().Cancelar(kChave, "Erro de digitação"); }, "DELETE",
         chave + "?justificativa=Erro%20de%20digita%C3%A7%C3%A3o", {}, {"app"}, nota},
        {"ConsultarChaveNFe", [&] { Notas().ConsultarChaveNFe(kChave); }, "GET", chave, {}, {"app"}, nota},
        {"ConsultarPorRP", [&] { Notas().ConsultarPorRP("456", "1"); }, "GET", kN + "/rp/456/serie/1", {}, {}, nota},
        {"ArquivoEnvLot", [&] { Notas().ArquivoEnvLot("456", "1"); }, "GET", kN + "/rp/456/serie/1",
         {{"Accept", "application/xml"}}, {}, arquivo},
        {"Danfe", [&] { Notas().Danfe(kChave); }, "GET", chave, {{"Accept", "application/pdf"}}, {},
         FakeTextAnswer(200, "%PDF-1.4", "application/pdf")},
        {"XmlDestinatario", [&] { Notas().XmlDestinatario(kChave); }, "GET", chave, {{"Accept", "application/xml"}}, {},
         arquivo},
        {"EnviarEmail", [&] { Notas().EnviarEmail(email); }, "POST", kN + "/email", {{"app", ""}}},
        {"EnviarEmail by key", [&] { Notas().EnviarEmail(kChave); }, "POST", kN + "/email", {{"app", ""}}},
        {"Integrar", [&] { Notas().AddChaveEletronica(kChave).Integrar(true); }, "POST",
         kN + "/integracao?integrado=true", {{"app", ""}}},
        {"List", [&] { Notas().List(false); }, "GET", kN, {}, {}, TFakeAnswer::Json(200, "[]")},
        {"NotasComErro", [&] { Notas().NotasComErro(); }, "GET",
         kN + "?situacao=snErro&dataEmissaoInicio=2024-02-05&dataEmissaoFim=2024-03-05", {}, {},
         TFakeAnswer::Json(200, "[]")},
    };
    // "taProducao" matches the NF-e environment chosen in SetUp.
    RunEndpoints(cases, "taProducao");

    // "app" carries the value set, for the object's life.
    Notas().App("frente-de-caixa");
    // These are the six cases that send an "app" header, and it is empty until App is called:
    // Enviar, EnviarDevolucao, EnviarCCe, both EnviarEmail forms and Integrar.
    for (const int i : {0, 1, 2, 9, 10, 11}) {
        TEndpointCase item = cases[i];
        item.Headers = {{"app", "frente-de-caixa"}};
        RunEndpoints({item}, "taProducao");
    }
}

TEST_F(CarvontelClientNFeNotaFiscalTest, RouteArgumentsStayOneSegment)
{
    const struct
    {
        std::function<void()> call;
        QByteArray target;
    } cases[] = {
        {[&] { Notas().ConsultarChaveNFe("12/34"); }, kN + "/12%2F34"},
        {[&] { Notas().ConsultarPorRP("1?x", "A B"); }, kN + "/rp/1%3Fx/serie/A%20B"},
        {[&] { Notas().EnviarCCe("a#b", "x"); }, kN + "/a%23b/cce"},
    };
    for (const auto &item : cases) {
        // Only the correction letter is a POST; the other two routes are lookups.
        FService.Script(item.target.contains("cce") ? "POST" : "GET", item.target, TFakeAnswer::Json(200, "{}"));
        FService.ClearRequests();
        item.call();
        // "/", "?", " " and "#" are percent-encoded, so each argument stays inside its own path
        // segment. For example, "12/34" becomes "12%2F34".
        EXPECT_EQ(LastSent().Target, item.target);
    }
}

TEST_F(CarvontelClientNFeNotaFiscalTest, BodiesOfTheSendingOperations)
{
    FService.Script("POST", kN, TFakeAnswer::Json(200, kNotaJson));
    TCarvontelModeloNotaFiscal notaFiscal;
    notaFiscal.RP = "456";
    notaFiscal.valorTotalNF = Currency::FromDouble(10);
    Notas().Enviar(notaFiscal);
    // The Enviar body is the whole note, so members left at their defaults are sent too.
    QJsonObject body = LastSent().Json();
    EXPECT_EQ(body.value("RP").toString(), "456");
    EXPECT_EQ(body.value("valorTotalNF").toDouble(), 10);
    // Every member goes, empty ones too.
    EXPECT_TRUE(body.contains("naturezaOperacao"));
    EXPECT_TRUE(body.contains("itens"));

    const QByteArray devolucao = kN + "/" + kChaveBytes + "/devolucao";
    FService.Script("POST", devolucao, TFakeAnswer::Json(200, kNotaJson));
    Notas().EnviarDevolucao(kChave, "Mercadoria avariada", notaFiscal);
    body = LastSent().Json();
    // The return body wraps the note, and only here are empty members dropped. numeroNota, never
    // set, is missing from it.
    EXPECT_EQ(body.keys(), QStringList({"motivo", "notaFiscal"}));
    EXPECT_EQ(body.value("motivo").toString(), "Mercadoria avariada");
    const QJsonObject semVazios = body.value("notaFiscal").toObject();
    EXPECT_EQ(semVazios.value("RP").toString(), "456");
    EXPECT_FALSE(semVazios.contains("naturezaOperacao"));
    EXPECT_FALSE(semVazios.contains("numeroNota"));

    const QByteArray email = kN + "/email";
    FService.Script("POST", email, TFakeAnswer::Json(204, ""));
    Notas().EnviarEmail(kChave);
    body = LastSent().Json();
    // Sending an email by key puts the one key into both arrays.
    EXPECT_EQ(body.value("chaveEletronica").toArray(), QJsonArray({kChave}));
    EXPECT_EQ(body.value("numeroNFSe").toArray(), QJsonArray({kChave}));
    // toString("absent") gives "absent" when the key is missing, so comparing with "" proves that
    // "assunto" is present as an empty string.
    EXPECT_EQ(body.value("assunto").toString("absent"), "");
}

TEST_F(CarvontelClientNFeNotaFiscalTest, TheCorrectionTextIsAJsonString)
{
    const QByteArray cce = kN + "/" + kChaveBytes + "/cce";
    FService.Script("POST", cce,
                    TFakeAnswer::Json(200, R"({"textoCorrecao":"x","protocolo":"P1","sequencial":2,"chaveEletronica":"?"})"));
    const struct
    {
        QString texto;
        QByteArray body;
    } cases[] = {
        {"Corrige o endereço", "{\"textoCorrecao\": \"Corrige o endere\xC3\xA7o\"}"},
        {R"(Onde se lê "A\B")", R"({"textoCorrecao": "Onde se l)" "\xC3\xAA" R"( \"A\\B\""})"},
        {"linha 1\nlinha 2", R"({"textoCorrecao": "linha 1\nlinha 2"})"},
    };
    for (const auto &item : cases) {
        const TCarvontelModeloCCe carta = Notas().EnviarCCe(kChave, item.texto);
        EXPECT_EQ(LastSent().Body, item.body);
        // Decoding the body gives back the original text for each case.
        EXPECT_EQ(LastSent().Json().value("textoCorrecao").toString(), item.texto);
        EXPECT_EQ(LastSent().Header("Content-Type"), "application/json");
        // The letter names the note it corrects, whatever the answer says.
        EXPECT_EQ(carta.chaveEletronica, kChave);
        EXPECT_EQ(carta.protocolo, "P1");
        EXPECT_EQ(carta.sequencial, 2);
    }
}

// Whatever model the answer states, every note read through the NF-e client comes back as meNFe,
// from a key lookup, a cancel, a list or the error list.
TEST_F(CarvontelClientNFeNotaFiscalTest, NotesComeBackAsNFe)
{
    const QByteArray chave = kN + "/" + kChaveBytes;
    FService.Script("GET", chave, TFakeAnswer::Json(200, kNotaJson));
    FService.Script("DELETE", chave, TFakeAnswer::Json(200, kNotaJson));
    FService.Script("GET", kN, TFakeAnswer::Json(200, QByteArray("[") + kNotaJson + R"(,{"_id":"nfe-2"}])"));
    const TCarvontelModeloNotaEletronica nota = Notas().ConsultarChaveNFe(kChave);
    EXPECT_EQ(nota._id, "nfe-1");
    EXPECT_EQ(nota.valorTotal, Currency::FromDouble(1234.5));
    EXPECT_EQ(nota.situacao, TCVSituacaoNota::snAutorizada);
    EXPECT_EQ(nota.modelo, TCVModeloEmissao::meNFe);
    EXPECT_EQ(Notas().Cancelar(kChave, "x").modelo, TCVModeloEmissao::meNFe);
    EXPECT_EQ(Modelos(Notas().List(false)), QStringList({"nfe-1:meNFe", "nfe-2:meNFe"}));
    EXPECT_EQ(Modelos(Notas().NotasComErro()), QStringList({"nfe-1:meNFe", "nfe-2:meNFe"}));

    FService.Script("GET", chave, TFakeAnswer::Json(404, R"({"message":"Nota não encontrada"})"));
    // A 404 answer surfaces as an EKTRestException carrying the service's "message".
    EXPECT_EQ(MessageOf<EKTRestException>([&] { Notas().ConsultarChaveNFe(kChave); }), "Nota não encontrada");
}

// The query order is fixed no matter how the setters are called. The situations drop the repeated
// snCancelada, keep the first order and are joined with an encoded comma.
TEST_F(CarvontelClientNFeNotaFiscalTest, ListSendsTheFiltersInOrderAndOnlyWhenSet)
{
    const TDateTime inicio = EncodeDateTime(2024, 3, 1, 8, 0, 0, 0);
    const struct
    {
        const char *name;
        std::function<void()> filtrar;
        QByteArray query;
    } cases[] = {
        {"nothing", [] {}, ""},
        {"every filter",
         [&] {
             Notas()
                 .AddSituacao(TCVSituacaoNota::snCancelada)
                 .Devolucao(true)
                 .Integrado(false)
                 .Id("nfe-1")
                 .DataCancelamentoFim(EncodeDate(2024, 3, 31))
                 .DataCancelamentoInicio(EncodeDate(2024, 3, 2))
                 .DataEmissaoFim(EncodeDate(2024, 3, 31))
                 .DataEmissaoInicio(inicio)
                 .AddSituacao(TCVSituacaoNota::snAutorizada)
                 .AddSituacao(TCVSituacaoNota::snCancelada);
         },
         "dataEmissaoInicio=2024-03-01&dataEmissaoFim=2024-03-31&dataCancelamentoInicio=2024-03-02&"
         "dataCancelamentoFim=2024-03-31&_id=nfe-1&integrado=false&devolucao=true&situacao=snCancelada%2CsnAutorizada"},
        {"return false", [&] { Notas().Devolucao(false); }, "devolucao=false"},
        {"blank id", [&] { Notas().Id("  "); }, ""},
        {"id with a blank", [&] { Notas().Id(" x"); }, "_id=%20x"},
        {"dates of 0 or less", [&] { Notas().DataEmissaoInicio(0).DataEmissaoFim(-2); }, ""},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.name);
        item.filtrar();
        // A time of day on the start date does not reach the query: 08:00 on 2024-03-01 goes out
        // as "2024-03-01".
        EXPECT_EQ(ListTargets(false), QByteArrayList({kN + (item.query.isEmpty() ? "" : "?" + item.query)}));
        // Sent once, then cleared.
        EXPECT_EQ(ListTargets(false), QByteArrayList({kN}));
    }
}

TEST_F(CarvontelClientNFeNotaFiscalTest, AFailedListStillClearsItsFilters)
{
    // The list fails with a 500, after five filters have been set.
    FService.Script("GET", kN, TFakeAnswer::Json(500, R"({"message":"Falha"})"));
    Notas().Devolucao(true).Integrado(true).Id("x").AddSituacao(TCVSituacaoNota::snErro).DataEmissaoInicio(EncodeDate(2024, 3, 1));
    EXPECT_EQ(MessageOf<EKTRestException>([&] { Notas().List(false); }), "Falha");
    FService.Script("GET", kN, TFakeAnswer::Json(200, "[]"));
    // None of the five filters survive the failed List.
    EXPECT_EQ(ListTargets(false), QByteArrayList({kN}));
}

TEST_F(CarvontelClientNFeNotaFiscalTest, BothModelsListTheNFCeNotesFirstWithTheSharedFilters)
{
    // The NFC-e answer claims meNFe for one note and no model for the other. Both come back as
    // meNFCe.
    FService.Script("GET", kNFCe, TFakeAnswer::Json(200, R"([{"_id":"nfce-1","modelo":"meNFe"},{"_id":"nfce-2"}])"));
    FService.Script("GET", kN, TFakeAnswer::Json(200, R"([{"_id":"nfe-1","modelo":"meNFCe"}])"));
    Notas()
        .DataEmissaoInicio(EncodeDate(2024, 3, 1))
        .Id("k")
        .Integrado(true)
        .Devolucao(false)
        .AddSituacao(TCVSituacaoNota::snAutorizada);
    FService.ClearRequests();
    // The NFC-e notes come first, then the NF-e notes.
    EXPECT_EQ(Modelos(Notas().List(true)), QStringList({"nfce-1:meNFCe", "nfce-2:meNFCe", "nfe-1:meNFe"}));
    QByteArrayList targets;
    for (const TFakeRequest &request : Sent())
        targets << request.Target;
    // The return filter is the NF-e's own.
    EXPECT_EQ(targets, QByteArrayList({kNFCe + "?dataEmissaoInicio=2024-03-01&_id=k&integrado=true&situacao=snAutorizada",
                                       kN + "?dataEmissaoInicio=2024-03-01&_id=k&integrado=true&devolucao=false&"
                                            "situacao=snAutorizada"}));
    EXPECT_EQ(Sent().first().Header("ambiente"), "taHomologacao");
    EXPECT_EQ(Sent().last().Header("ambiente"), "taProducao");
    // Both clients were cleared.
    EXPECT_EQ(ListTargets(true), QByteArrayList({kNFCe, kN}));
}

TEST_F(CarvontelClientNFeNotaFiscalTest, AnNFeOnlyListLeavesTheSharedFiltersWithTheNFCeClient)
{
    Notas().DataEmissaoInicio(EncodeDate(2024, 3, 1));
    // The NF-e-only List clears just the NF-e client's copy of the date filter.
    EXPECT_EQ(ListTargets(false), QByteArrayList({kN + "?dataEmissaoInicio=2024-03-01"}));
    // Still held by the NFC-e client until a List of both models sends them.
    EXPECT_EQ(ListTargets(true), QByteArrayList({kNFCe + "?dataEmissaoInicio=2024-03-01", kN}));
    EXPECT_EQ(ListTargets(true), QByteArrayList({kNFCe, kN}));
}

TEST_F(CarvontelClientNFeNotaFiscalTest, AFailedNFCeListSendsNoNFeRequest)
{
    // The NFC-e route fails first, while a return filter is set.
    FService.Script("GET", kNFCe, TFakeAnswer::Json(503, R"({"message":"NFC-e fora do ar"})"));
    Notas().Devolucao(true);
    EXPECT_EQ(MessageOf<EKTRestException>([&] { Notas().List(true); }), "NFC-e fora do ar");
    // Only the NFC-e request went out; its failure stops the List before the NF-e request.
    EXPECT_EQ(Sent().size(), 1);
    // The NF-e return filter is cleared even though its request was never sent.
    EXPECT_EQ(ListTargets(false), QByteArrayList({kN}));
}

// NotasComErro asks for situation snErro from one calendar month before now up to today. The
// fixture's default now gives 2024-02-05 to 2024-03-05.
TEST_F(CarvontelClientNFeNotaFiscalTest, NotasComErroAsksForTheLastMonthAndLeavesTheFilters)
{
    const struct
    {
        TDateTime agora;
        QByteArray query;
    } cases[] = {
        {EncodeDateTime(2024, 3, 15, 9, 0, 0, 0), "situacao=snErro&dataEmissaoInicio=2024-02-15&dataEmissaoFim=2024-03-15"},
        {EncodeDateTime(2024, 3, 31, 23, 59, 0, 0), "situacao=snErro&dataEmissaoInicio=2024-02-29&dataEmissaoFim=2024-03-31"},
        {EncodeDateTime(2024, 1, 10, 0, 0, 0, 0), "situacao=snErro&dataEmissaoInicio=2023-12-10&dataEmissaoFim=2024-01-10"},
    };
    Notas().Devolucao(true);
    for (const auto &item : cases) {
        FNow = item.agora;
        Notas().NotasComErro();
        EXPECT_EQ(LastSent().Query(), item.query);
    }
    // The error query uses its own filters, so the return filter set before the loop is still sent
    // by the next plain List.
    EXPECT_EQ(ListTargets(false), QByteArrayList({kN + "?devolucao=true"}));
}

TEST_F(CarvontelClientNFeNotaFiscalTest, IntegrarSendsTheCollectedKeysOnceAndForgetsThem)
{
    const QByteArray integracao = kN + "/integracao";
    FService.Script("POST", integracao, TFakeAnswer::Json(204, ""));
    // Nothing collected, nothing sent.
    Notas().Integrar(true);
    EXPECT_TRUE(Sent().isEmpty());

    Notas().AddChaveEletronica("K1").AddChaveEletronica("K2").AddChaveEletronica("K1");
    Notas().Integrar(false);
    EXPECT_EQ(LastSent().Query(), "integrado=false");
    // The repeated "K1" goes out once, and the keys keep the order they were added in.
    EXPECT_EQ(LastSent().Body, R"(["K1","K2"])");
    EXPECT_EQ(LastSent().Header("Content-Type"), "application/json");
    FService.ClearRequests();
    Notas().Integrar(true);
    // A successful Integrar forgets its keys, so a second call sends nothing.
    EXPECT_TRUE(Sent().isEmpty());

    // A failure forgets them too.
    FService.Script("POST", integracao, TFakeAnswer::Json(500, R"({"message":"Falha"})"));
    Notas().AddChaveEletronica("K3");
    EXPECT_EQ(MessageOf<EKTRestException>([&] { Notas().Integrar(true); }), "Falha");
    FService.ClearRequests();
    // The failed Integrar also dropped "K3".
    Notas().Integrar(true);
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(CarvontelClientNFeNotaFiscalTest, FilesComeFromTheAnswerBytes)
{
    const QByteArray xml = "<?xml version=\"1.0\"?>\r\n<nfeProc>\xC3\xA7</nfeProc>";
    const QByteArray chave = kN + "/" + kChaveBytes;
    FService.Script("GET", chave, FakeTextAnswer(200, xml, "application/xml"));
    const TPluginModeloArquivo arquivo = Notas().XmlDestinatario(kChave);
    // The content is the Base64 of the raw answer bytes, so the CRLF and the UTF-8 bytes come
    // through unchanged.
    EXPECT_EQ(arquivo.content, QString::fromLatin1(xml.toBase64()));
    EXPECT_EQ(arquivo.fileName, "");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString destino = dir.filePath("nota.xml");
    // Given a path, the raw answer bytes are written to that file.
    Notas().XmlDestinatario(kChave, destino);
    QFile file(destino);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), xml);

    FService.Script("GET", kN + "/rp/456/serie/1", FakeTextAnswer(200, "<enviNFe/>", "application/xml"));
    EXPECT_EQ(Notas().ArquivoEnvLot("456", "1").content, QString::fromLatin1(QByteArray("<enviNFe/>").toBase64()));
}

TEST_F(CarvontelClientNFeNotaFiscalTest, OlePacketsAreTheNotesDataPacket)
{
    // The packet of the NFC-e notes (whose fields that client's tests check one by one).
    const QList<TKTClientDataSetField> campos = TCarvontelClientNFCeNotaFiscal::PacoteNotas({}).Fields();
    // 16 is the field count of the NFC-e notes packet, which the NF-e packet must match.
    ASSERT_EQ(campos.size(), 16);
    // The empty answer scripted in SetUp still gives a packet with all the fields.
    const TKTClientDataSet vazio = Notas().ListOle();
    EXPECT_EQ(vazio.Fields(), campos);
    EXPECT_EQ(vazio.RecordCount(), 0);

    FService.Script("GET", kN, TFakeAnswer::Json(200, QByteArray("[") + kNotaJson + "]"));
    // ListOle is the NF-e list alone, with its filters.
    Notas().Devolucao(true);
    const TKTClientDataSet pacote = Notas().ListOle();
    // Two calls made two requests in all, so each ListOle sends only the NF-e request.
    EXPECT_EQ(Sent().size(), 2);
    EXPECT_EQ(LastSent().Query(), "devolucao=true");
    ASSERT_EQ(pacote.RecordCount(), 1);
    EXPECT_EQ(pacote.RowValue(0, pacote.FieldIndex("RP")), "456");
    EXPECT_EQ(pacote.RowValue(0, pacote.FieldIndex("nomeDestinatario")), "Mercado Bom Preço");
    EXPECT_EQ(pacote.RowValue(0, pacote.FieldIndex("valorTotal")).value<Currency>(), Currency::FromDouble(1234.5));
    // "integrado" is missing from the answer, so its cell holds an invalid QVariant.
    EXPECT_FALSE(pacote.RowValue(0, pacote.FieldIndex("integrado")).isValid());

    // The error packet uses the same query and date range as NotasComErro.
    EXPECT_EQ(Notas().NotasComErroOle().RecordCount(), 1);
    EXPECT_EQ(LastSent().Query(), "situacao=snErro&dataEmissaoInicio=2024-02-05&dataEmissaoFim=2024-03-05");
}

TEST_F(CarvontelClientNFeNotaFiscalTest, NoCompanySendsNothing)
{
    FClient.IdEmpresa("");
    const QList<std::function<void()>> calls = {
        [&] { Notas().ConsultarChaveNFe(kChave); },
        [&] { Notas().EnviarCCe(kChave, "x"); },
        [&] { Notas().Devolucao(true).List(false); },
        [&] { Notas().List(true); },
        [&] { Notas().AddChaveEletronica("K").Integrar(true); },
        [&] { Notas().NotasComErro(); },
    };
    // Every call fails with the no-company message, including the List of both models and
    // Integrar.
    for (const auto &call : calls)
        EXPECT_EQ(MessageOf<Exception>(call), kSemEmpresa);
    // No request reaches the service.
    EXPECT_TRUE(FService.Requests().isEmpty());
    FClient.IdEmpresa(QString::fromLatin1(kEmpresa));
    // The return filter set in the refused List is not left behind.
    EXPECT_EQ(ListTargets(false), QByteArrayList({kN}));
}
