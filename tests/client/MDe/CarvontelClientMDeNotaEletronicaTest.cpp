// The MD-e received-note client, against the fake ZEQ service.
#include "tests/client/CarvontelResourceTestSupport.h"

#include "client/Carvontel.Utils.Shell.h"
#include "client/MDe/Carvontel.Client.MDe.NotaEletronica.h"
#include "client/MDe/Carvontel.Client.MDe.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

namespace
{
// The key is digits only, so it appears in kNotaPath without any percent-encoding.
const QString kChave = QStringLiteral("35240312345678000190550010000012341000012345");
const QByteArray kBase = "/mde/v1/empresa/6f1c2b7e-empresa/notaEletronica";
const QByteArray kNotaPath = kBase + "/35240312345678000190550010000012341000012345";
// The first note is a full record with modelo meNFCe, integrado true and a manifesto. The second
// is sparse: modelo meNFSe, no manifesto, and a nine-character serie. Later tests use these to
// show forced NF-e models, null integrado cells, default manifest text and cut strings.
const QByteArray kNotas =
    R"([{"RP":"RP-7","numeroNota":1234,"serie":"1","dataEmissao":"2024-03-04T08:15:00","valorTotal":1500.25,)"
    R"("nomeEmitente":"Fornecedor Ltda","numeroDocumentoEmitente":"12345678000190",)"
    R"("inscricaoEstadualEmitente":"110042490114","nomeDestinatario":"Loja",)"
    R"("numeroDocumentoDestinatario":"98765432000110",)"
    R"("emailDestinatario":"loja@example.com","protocolo":"135240000000001",)"
    R"("chaveEletronica":"35240312345678000190550010000012341000012345","situacao":"snAutorizada",)"
    R"("modelo":"meNFCe","integrado":true,"manifesto":{"tipo":"smCiencia"}},)"
    R"({"numeroNota":1235,"serie":"123456789","situacao":"snCancelada","modelo":"meNFSe"}])";
// The explicit length keeps the embedded zero bytes. Built from the char pointer alone, the array
// would stop at the first \x00.
const QByteArray kPdf = QByteArray("%PDF-1.4\n\x00\x01\x02 fim", 17);
// The text mixes CRLF and LF endings. That lets the tests show XMLContent dropping both while
// saved files keep the bytes unchanged.
const QByteArray kXml = "<nfeProc>\r\n  <NFe>1</NFe>\r\n</nfeProc>\n";
} // namespace

class MDeNotaEletronicaTest : public CarvontelResourceFixture
{
protected:
    void SetUp() override
    {
        CarvontelResourceFixture::SetUp();
        FClient.AmbienteCarvontel(TCVAmbiente::taHomologacao).AmbienteMDe(TCVAmbiente::taProducao);
        // The single-note GET and the devolucaoPedido POST share this answer. Its modelo is
        // meNFCe, which Consultar keeps.
        const TFakeAnswer nota =
            TFakeAnswer::Json(200, R"({"chaveEletronica":"35240312345678000190550010000012341000012345",)"
                                   R"("modelo":"meNFCe","numeroNota":1234})");
        FService.Script("GET", kBase, TFakeAnswer::Json(200, kNotas));
        FService.Script("GET", kNotaPath, nota);
        FService.Script("GET", kNotaPath + "/notaFiscal", TFakeAnswer::Json(200, R"({"numeroNota":1234,"serie":"1"})"));
        FService.Script("POST", kNotaPath + "/devolucaoPedido", nota);
        FService.Script("POST", kNotaPath + "/conferencia", TFakeAnswer::Json(200, "{}"));
        FService.Script("PATCH", kNotaPath + "/conferencia/status", TFakeAnswer::Json(200, "{}"));
        FService.Script("PATCH", kBase + "/integrado", TFakeAnswer::Json(200, "{}"));
        // The opener hook is replaced by a recorder that returns true. No real file is opened, and
        // FAbertos lists every path that would have been.
        SetAbrirArquivoFunction([this](const QString &AFileName) {
            FAbertos.append(AFileName);
            return true;
        });
    }

    void TearDown() override
    {
        // The hook captures this. It is cleared before the base teardown so that no later call can
        // reach this fixture once it is destroyed.
        SetAbrirArquivoFunction({});
        CarvontelResourceFixture::TearDown();
    }

    TCarvontelClientMDeNotaEletronica &Client() { return FClient.MDe().NotaEletronica(); }

    QByteArray ListQueryOf(const std::function<void(TCarvontelClientMDeNotaEletronica &)> &ASetup)
    {
        FService.ClearRequests();
        ASetup(Client());
        // List uses up the list filters. Calling ListQueryOf twice with an empty setup shows
        // whether they were reset.
        Client().List();
        return OnlyRequest().Query();
    }

    // The document of one note answered as raw bytes of the given type.
    void AnswerDocument(const QByteArray &ABytes, const QByteArray &AType)
    {
        // This overwrites the JSON answer SetUp gave the single-note route. The operation cases
        // show that PDF and XmlDestinatario share this route with Consultar and differ only in the
        // media type they ask for.
        FService.Script("GET", kNotaPath, FakeTextAnswer(200, ABytes, AType));
    }

    // Paths handed to the opener hook, in call order.
    QStringList FAbertos;
};

TEST_F(MDeNotaEletronicaTest, EachOperationSendsItsRequest)
{
    auto &c = Client();
    // Only the key is set here. The conference body itself is checked in
    // ConferenceIsBuiltFromTheNoteOrTheFiscalNote.
    TCarvontelModeloNotaEletronicaConferencia conferencia;
    conferencia.chaveEletronica = kChave;
    // The status update body puts observacao before status and is compared byte for byte.
    const QList<TOperationCase> cases = {
        {"List", [&] { c.List(); }, {"GET", kBase, {}, ""}},
        {"Consultar", [&] { c.Consultar(kChave); }, {"GET", kNotaPath, {}, ""}},
        {"NotaFiscal", [&] { c.NotaFiscal(kChave); }, {"GET", kNotaPath + "/notaFiscal", {}, ""}},
        {"PDF", [&] { c.PDF(kChave); }, {"GET", kNotaPath, {}, "", "application/pdf"}},
        {"XmlDestinatario", [&] { c.XmlDestinatario(kChave); }, {"GET", kNotaPath, {}, "", "application/xml"}},
        {"PedidoDevolucao", [&] { c.PedidoDevolucao(kChave); }, {"POST", kNotaPath + "/devolucaoPedido", {}, ""}},
        {"Conferencia", [&] { c.Conferencia(conferencia); }, {"POST", kNotaPath + "/conferencia", {}, std::nullopt}},
        {"AtualizarStatusConferencia",
         [&] { c.AtualizarStatusConferencia(kChave, TCVStatusConferencia::scAprovado, "Tudo certo"); },
         {"PATCH", kNotaPath + "/conferencia/status", {}, R"({"observacao":"Tudo certo","status":"scAprovado"})"}},
        {"Integrar",
         [&] {
             // "A" is added twice but sent once, and the keys keep the order they were first
             // added. The app value travels percent-encoded as ERP%20Loja.
             c.App("ERP Loja").AddChaveEletronica("A").AddChaveEletronica("B").AddChaveEletronica("A").Integrar(true);
         },
         {"PATCH",
          kBase + "/integrado",
          {{"app", "ERP%20Loja"}},
          R"({"integrado":true,"chavesEletronicas":["A","B"]})"}},
        {"Integrar keeps the app",
         [&] { c.AddChaveEletronica("C").Integrar(false); },
         {"PATCH", kBase + "/integrado", {{"app", "ERP%20Loja"}}, R"({"integrado":false,"chavesEletronicas":["C"]})"}},
    };
    // "taProducao" is the MD-e environment from SetUp, not the Carvontel one.
    RunOperations(cases, "taProducao");
}

TEST_F(MDeNotaEletronicaTest, ListFiltersBecomeTheQueryInTheirOrder)
{
    using C = TCarvontelClientMDeNotaEletronica;
    struct Case
    {
        const char *name;
        std::function<void(C &)> setup;
        QByteArray query;
    };
    const Case cases[] = {
        {"none", [](C &) {}, ""},
        {"dates",
         [](C &c) {
             // The dates are set in reverse order, yet the query runs emission, conference, then
             // devolution, each with its start before its end. The 23:59:59 end keeps only its
             // date.
             c.DataDevolucaoFim(EncodeDate(2024, 3, 6))
                 .DataDevolucaoInicio(EncodeDate(2024, 3, 5))
                 .DataConferenciaFim(EncodeDate(2024, 3, 4))
                 .DataConferenciaInicio(EncodeDate(2024, 3, 3))
                 .DataEmissaoFim(EncodeDateTime(2024, 3, 2, 23, 59, 59, 0))
                 .DataEmissaoInicio(EncodeDate(2024, 3, 1));
         },
         "dataEmissaoInicio=2024-03-01&dataEmissaoFim=2024-03-02&dataConferenciaInicio=2024-03-03"
         "&dataConferenciaFim=2024-03-04&dataDevolucaoInicio=2024-03-05&dataDevolucaoFim=2024-03-06"},
        {"zero and negative dates", [](C &c) { c.DataEmissaoInicio(0).DataConferenciaFim(-1); }, ""},
        {"issuer", [](C &c) { c.NumeroDocumentoEmitente("12345678000190").NomeEmitente(" Fornecedor & Cia"); },
         "nomeEmitente=%20Fornecedor%20%26%20Cia&numeroDocumentoEmitente=12345678000190"},
        {"blank issuer", [](C &c) { c.NomeEmitente("  ").NumeroDocumentoEmitente("\t"); }, ""},
        {"integrado false", [](C &c) { c.Integrado(false); }, "integrado=false"},
        {"integrado true", [](C &c) { c.Integrado(true); }, "integrado=true"},
        {"situations",
         [](C &c) {
             // The duplicate snAutorizada is dropped. The three lists go out as situacao,
             // devolucaoSituacao, then manifestoTipo, each comma-joined in the order added.
             c.AddSituacaoManifesto(TCVSituacaoManifesto::smCiencia)
                 .AddSituacao(TCVSituacaoNota::snAutorizada)
                 .AddSituacaoDevolucao(TCVSituacaoDevolucao::sdRegistrado)
                 .AddSituacao(TCVSituacaoNota::snAutorizada)
                 .AddSituacao(TCVSituacaoNota::snCancelada)
                 .AddSituacaoManifesto(TCVSituacaoManifesto::smConfirmacao);
         },
         "situacao=snAutorizada%2CsnCancelada&devolucaoSituacao=sdRegistrado&manifestoTipo=smCiencia%2CsmConfirmacao"},
        {"everything",
         [](C &c) {
             // The query order puts dataEmissaoInicio first, then nomeEmitente, integrado and
             // situacao.
             c.AddSituacao(TCVSituacaoNota::snAutorizada)
                 .Integrado(true)
                 .NomeEmitente("F")
                 .DataEmissaoInicio(EncodeDate(2024, 1, 2));
         },
         "dataEmissaoInicio=2024-01-02&nomeEmitente=F&integrado=true&situacao=snAutorizada"},
    };
    for (const Case &item : cases)
        EXPECT_EQ(ListQueryOf(item.setup), item.query) << item.name;
}

TEST_F(MDeNotaEletronicaTest, ListResetsItsFiltersAfterSuccessAndFailureAndLeavesTheRest)
{
    auto setAll = [&] {
        Client()
            .DataEmissaoInicio(EncodeDate(2024, 3, 1))
            .Integrado(false)
            .NomeEmitente("F")
            .AddSituacao(TCVSituacaoNota::snAutorizada)
            .AddSituacaoDevolucao(TCVSituacaoDevolucao::sdSemDevolucao)
            .AddSituacaoManifesto(TCVSituacaoManifesto::smSemManifesto);
    };
    setAll();
    // The first List carries every filter and the second sends none.
    EXPECT_NE(ListQueryOf([](auto &) {}), "");
    EXPECT_EQ(ListQueryOf([](auto &) {}), "");

    setAll();
    // App and a key are set before the failing List so the test can check afterwards that they
    // survive it.
    Client().App("ERP").AddChaveEletronica("K1");
    // This error text comes from "messageInfo", since this body has no "message" field.
    FService.Script("GET", kBase, TFakeAnswer::Json(400, R"({"messageInfo":"Filtro inválido"})"));
    EXPECT_EQ(MessageOf<EKTRestException>([&] { Client().List(); }), "Filtro inválido");
    FService.Script("GET", kBase, TFakeAnswer::Json(200, "[]"));
    // The failed List reset the filters just as a successful one does.
    EXPECT_EQ(ListQueryOf([](auto &) {}), "");

    // The app and the collected keys are not list filters.
    FService.ClearRequests();
    // Two List calls later, Integrar still sends app "ERP" and the collected key K1.
    Client().Integrar(true);
    const TFakeRequest integrar = OnlyRequest();
    EXPECT_EQ(integrar.Header("app"), "ERP");
    EXPECT_EQ(integrar.Body, R"({"integrado":true,"chavesEletronicas":["K1"]})");
}

TEST_F(MDeNotaEletronicaTest, AnswersBecomeModels)
{
    // Every listed note is an NF-e, whatever the answer says.
    const QList<TCarvontelModeloNotaEletronica> notas = Client().List();
    ASSERT_EQ(notas.size(), 2);
    // The answer says meNFCe for the first note and meNFSe for the second, yet both come back as
    // meNFe.
    EXPECT_EQ(notas[0].modelo, TCVModeloEmissao::meNFe);
    EXPECT_EQ(notas[1].modelo, TCVModeloEmissao::meNFe);
    EXPECT_EQ(notas[0].chaveEletronica, kChave);
    EXPECT_EQ(notas[0].manifesto.tipo, TCVSituacaoManifesto::smCiencia);
    EXPECT_EQ(notas[1].situacao, TCVSituacaoNota::snCancelada);

    // A note read alone keeps its kind.
    EXPECT_EQ(Client().Consultar(kChave).modelo, TCVModeloEmissao::meNFCe);
    // PedidoDevolucao parses the same note answer as Consultar.
    EXPECT_EQ(Client().PedidoDevolucao(kChave).numeroNota, 1234);

    // The fiscal note carries the key asked for, though the answer lacks it.
    const TCarvontelModeloNotaFiscal fiscal = Client().NotaFiscal(kChave);
    // The fiscal note answer has no key, so the key comes from the argument.
    EXPECT_EQ(fiscal.chaveEletronica, kChave);
    EXPECT_EQ(fiscal.numeroNota, 1234);
}

TEST_F(MDeNotaEletronicaTest, DocumentsAreTheAnswerBytes)
{
    AnswerDocument(kPdf, "application/pdf");
    const TPluginModeloArquivo pdf = Client().PDF(kChave);
    // The content is the Base64 of the raw bytes, zero bytes included. With no path given,
    // fileName stays empty.
    EXPECT_EQ(pdf.content, QString::fromLatin1(kPdf.toBase64()));
    EXPECT_TRUE(pdf.fileName.isEmpty());

    AnswerDocument("", "application/pdf");
    // An empty body gives empty content, not an error.
    EXPECT_TRUE(Client().PDF(kChave).content.isEmpty());

    AnswerDocument(kXml, "application/xml");
    EXPECT_EQ(Client().XmlDestinatario(kChave).content, QString::fromLatin1(kXml.toBase64()));
    // Both CR and LF are removed while the spaces stay. So "<nfeProc>\r\n  <NFe>" becomes
    // "<nfeProc>  <NFe>".
    EXPECT_EQ(Client().XMLContent(kChave), "<nfeProc>  <NFe>1</NFe></nfeProc>");
}

TEST_F(MDeNotaEletronicaTest, SavedDocumentsAndOpeningThePdf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file that cannot be opened reads as "<missing>", so it fails the comparison instead of
    // matching an empty answer.
    auto contents = [](const QString &AFileName) {
        QFile file(AFileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };

    AnswerDocument(kPdf, "application/pdf");
    const QString aberto = dir.filePath("danfe.pdf");
    // With the open flag set, the file is saved and its path is handed to the opener hook.
    Client().PDF(kChave, aberto, true);
    EXPECT_EQ(contents(aberto), kPdf);
    EXPECT_EQ(FAbertos, QStringList({aberto}));

    const QString fechado = dir.filePath("so-salvo.pdf");
    // With the flag clear, the file is saved but the hook is not called, so the count stays at 1.
    Client().PDF(kChave, fechado, false);
    EXPECT_EQ(contents(fechado), kPdf);
    EXPECT_EQ(FAbertos.size(), 1);

    // A file that cannot be written is reported and nothing is opened.
    EXPECT_NE(MessageOf<Exception>([&] { Client().PDF(kChave, dir.filePath("nao/existe/danfe.pdf"), true); }),
              "no exception");
    // The write into a missing directory threw, and the opener was never reached.
    EXPECT_EQ(FAbertos.size(), 1);

    AnswerDocument(kXml, "application/xml");
    const QString xml = dir.filePath("nota.xml");
    // XmlDestinatario with a path returns the stripped text, while the file keeps the original
    // bytes, CRLF included.
    EXPECT_EQ(Client().XmlDestinatario(kChave, xml), "<nfeProc>  <NFe>1</NFe></nfeProc>");
    EXPECT_EQ(contents(xml), kXml);
}

TEST_F(MDeNotaEletronicaTest, ConferenceIsBuiltFromTheNoteOrTheFiscalNote)
{
    TCarvontelModeloItemNota primeiro;
    primeiro.numeroItem = 1;
    primeiro.conferencia.quantidadeConferida = Currency::FromDouble(2.5);
    primeiro.conferencia.unidadeConferida = "CX";
    primeiro.conferencia.dataValidade = EncodeDate(2025, 1, 31);
    primeiro.conferencia.observacao = "Lote 7";
    // diferenca is set only to prove that it is left out of the posted item.
    primeiro.conferencia.diferenca = Currency::FromDouble(1); // not part of what is posted
    TCarvontelModeloItemNota segundo;
    segundo.numeroItem = 2;
    segundo.conferencia.quantidadeConferida = Currency::FromDouble(10);
    // The second item has no validity date, so dataValidade must be absent from it rather than
    // sent empty.
    segundo.conferencia.unidadeConferida = "UN";

    auto expectBody = [&](const QString &AObservacao) {
        const TFakeRequest request = OnlyRequest();
        EXPECT_EQ(request.Target, kNotaPath + "/conferencia");
        const QJsonObject body = request.Json();
        EXPECT_EQ(body.value("chaveEletronica").toString(), kChave);
        EXPECT_EQ(body.value("observacao").toString(), AObservacao);
        const QJsonArray itens = body.value("itens").toArray();
        ASSERT_EQ(itens.size(), 2);
        const QJsonObject um = itens[0].toObject();
        EXPECT_EQ(um.value("numeroItem").toInt(), 1);
        EXPECT_EQ(um.value("quantidadeConferida").toDouble(), 2.5);
        EXPECT_EQ(um.value("unidadeConferida").toString(), "CX");
        // Only the date prefix is checked, so the format of the time part is not pinned.
        EXPECT_TRUE(um.value("dataValidade").toString().startsWith("2025-01-31"));
        EXPECT_EQ(um.value("observacao").toString(), "Lote 7");
        EXPECT_FALSE(um.contains("diferenca"));
        const QJsonObject dois = itens[1].toObject();
        EXPECT_EQ(dois.value("numeroItem").toInt(), 2);
        EXPECT_EQ(dois.value("quantidadeConferida").toDouble(), 10);
        EXPECT_FALSE(dois.contains("dataValidade"));
    };

    TCarvontelModeloNotaEletronica nota;
    nota.chaveEletronica = kChave;
    nota.conferencia.observacao = "Conferida na doca";
    nota.itens = {primeiro, segundo};
    FService.ClearRequests();
    // For a note, the top-level observacao comes from nota.conferencia.observacao.
    Client().Conferencia(nota);
    expectBody("Conferida na doca");

    TCarvontelModeloNotaFiscal fiscal;
    fiscal.chaveEletronica = kChave;
    fiscal.itens = {primeiro, segundo};
    FService.ClearRequests();
    // For a fiscal note, the observacao is the argument.
    Client().Conferencia(fiscal, "Conferência parcial");
    expectBody("Conferência parcial");
}

TEST_F(MDeNotaEletronicaTest, IntegrarSendsOnlyCollectedKeysAndAlwaysEmptiesTheList)
{
    // Nothing collected: nothing sent.
    FService.ClearRequests();
    Client().Integrar(true);
    // With no keys collected, Integrar sends no request at all.
    EXPECT_TRUE(Sent().isEmpty());

    // Without App the header goes out empty.
    Client().AddChaveEletronica(kChave);
    Client().Integrar(false);
    const TFakeRequest request = OnlyRequest();
    // App was never set on this fixture's client, yet the app header is still sent, with an empty
    // value.
    EXPECT_TRUE(request.HasHeader("app"));
    EXPECT_EQ(request.Header("app"), "");

    // A failed call still consumes the keys.
    FService.Script("PATCH", kBase + "/integrado", TFakeAnswer::Json(500, R"({"message":"Indisponível"})"));
    Client().AddChaveEletronica("A").AddChaveEletronica("B");
    // The 500 body's "message" becomes the exception text.
    EXPECT_EQ(MessageOf<EKTRestException>([&] { Client().Integrar(true); }), "Indisponível");
    FService.ClearRequests();
    Client().Integrar(true);
    // Keys A and B were used up by the failed call, so the next Integrar has nothing to send.
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(MDeNotaEletronicaTest, KeysAreEncodedInTheRoute)
{
    // The space, slash and question mark are percent-encoded, so the key stays a single path
    // segment.
    FService.Script("GET", kBase + "/a%20b%2Fc%3F", TFakeAnswer::Json(200, "{}"));
    FService.Script("PATCH", kBase + "/a%20b%2Fc%3F/conferencia/status", TFakeAnswer::Json(200, "{}"));
    Client().Consultar("a b/c?");
    Client().AtualizarStatusConferencia("a b/c?", TCVStatusConferencia::scRejeitado, "Diz \"não\"");
    const QList<TFakeRequest> requests = Sent();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Target, kBase + "/a%20b%2Fc%3F");
    EXPECT_EQ(requests[1].Target, kBase + "/a%20b%2Fc%3F/conferencia/status");
    // The quotes in the observation survive the JSON body and read back unchanged.
    EXPECT_EQ(requests[1].Json().value("observacao").toString(), "Diz \"não\"");
}

TEST_F(MDeNotaEletronicaTest, OleGivesTheReceivedNoteGrid)
{
    const TKTClientDataSet dataSet = Client().ListOle();
    // numeroNota is a float column and valorTotal is currency. The string columns have fixed
    // sizes, such as 5 for serie.
    const QList<TKTClientDataSetField> fields = {
        {"RP", TKTFieldType::ftString, 10},
        {"numeroNota", TKTFieldType::ftFloat, 0},
        {"serie", TKTFieldType::ftString, 5},
        {"dataEmissao", TKTFieldType::ftDateTime, 0},
        {"valorTotal", TKTFieldType::ftCurrency, 0},
        {"nomeEmitente", TKTFieldType::ftString, 255},
        {"numeroDocumentoEmitente", TKTFieldType::ftString, 20},
        {"inscricaoEstadualEmitente", TKTFieldType::ftString, 255},
        {"nomeDestinatario", TKTFieldType::ftString, 255},
        {"numeroDocumentoDestinatario", TKTFieldType::ftString, 20},
        {"emailDestinatario", TKTFieldType::ftString, 255},
        {"protocolo", TKTFieldType::ftString, 100},
        {"chaveEletronica", TKTFieldType::ftString, 50},
        {"integrado", TKTFieldType::ftBoolean, 0},
        {"situacao", TKTFieldType::ftString, 50},
        {"situacaoManifesto", TKTFieldType::ftString, 50},
    };
    EXPECT_EQ(dataSet.Fields(), fields);
    ASSERT_EQ(dataSet.RecordCount(), 2);
    // The expected values follow the field order. integrado is an empty QVariant, which stands for
    // null.
    const QVariantList first = {"RP-7",
                                1234.0,
                                "1",
                                QVariant::fromValue(EncodeDateTime(2024, 3, 4, 8, 15, 0, 0)),
                                QVariant::fromValue(Currency::FromDouble(1500.25)),
                                "Fornecedor Ltda",
                                "12345678000190",
                                "110042490114",
                                "Loja",
                                "98765432000110",
                                "loja@example.com",
                                "135240000000001",
                                kChave,
                                QVariant(),
                                "snAutorizada",
                                "smCiencia"};
    // Each expected value goes through the grid's own ConvertValue for its column type, so the
    // comparison matches how the grid stores it.
    for (int field = 0; field < fields.size(); ++field)
        EXPECT_EQ(dataSet.RowValue(0, field), TKTClientDataSet::ConvertValue(fields[field].DataType, first[field]))
            << fields[field].Name.toStdString();
    // Null although the answer says the note is integrated.
    EXPECT_FALSE(dataSet.RowValue(0, 13).isValid());
    EXPECT_EQ(dataSet.RowValue(1, 14).toString(), "snCancelada");
    // Text longer than its field is cut to the field's size, as the grid's string fields keep it.
    EXPECT_EQ(dataSet.RowValue(1, 2).toString(), "12345");
    // The second note has no manifesto, and its cell reads smSemManifesto.
    EXPECT_EQ(dataSet.RowValue(1, 15).toString(), "smSemManifesto");

    FService.Script("GET", kBase, TFakeAnswer::Json(200, "[]"));
    // The empty grid keeps the full column layout.
    const TKTClientDataSet empty = Client().ListOle();
    EXPECT_EQ(empty.Fields(), fields);
    EXPECT_EQ(empty.RecordCount(), 0);
}

TEST_F(MDeNotaEletronicaTest, WithoutADesktopTheSavedPdfIsLeftAlone)
{
    // The tests run in a console application: the desktop is not asked, and saving still works.
    SetAbrirArquivoFunction({});
    EXPECT_FALSE(AbrirArquivo(QStringLiteral("danfe.pdf")));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AnswerDocument(kPdf, "application/pdf");
    const QString destino = dir.filePath("danfe.pdf");
    // Saving still happens with the open flag set.
    Client().PDF(kChave, destino, true);
    EXPECT_TRUE(QFile::exists(destino));
    // FAbertos stays empty because the recording hook was removed.
    EXPECT_TRUE(FAbertos.isEmpty());
}
