// The MD-e item-attachment and process clients, against the fake ZEQ service.
#include "tests/client/CarvontelResourceTestSupport.h"

#include "client/MDe/Carvontel.Client.MDe.NotaEletronicaAnexo.h"
#include "client/MDe/Carvontel.Client.MDe.Processo.h"
#include "client/MDe/Carvontel.Client.MDe.h"

#include <QFile>
#include <QTemporaryDir>

namespace
{
// The electronic key used in the attachment routes below; kAnexos embeds the same key and item
// number 3.
const QString kChave = QStringLiteral("35240312345678000190550010000012341000012345");
// The route expected for the attachments of item 3 of the note kChave under the company the client
// uses.
const QByteArray kAnexos = "/mde/v1/empresa/6f1c2b7e-empresa/notaEletronica/"
                           "35240312345678000190550010000012341000012345/itemNotaFiscal/3/anexo";
const QByteArray kProcessos = "/mde/v1/empresa/6f1c2b7e-empresa/processo";
// The size is given explicitly because the bytes include zeros, where the constructor taking only
// a char pointer would stop.
const QByteArray kZip = QByteArray("PK\x03\x04\x14\x00\x00\x00zip-bytes", 17);
// Two processes: the first with every field filled, the second with only id, tipo, situacao and
// mensagem.
const QByteArray kListaProcessos =
    R"([{"id":"p1","descricao":"Lote de março","tipo":"ptDownloadXML","situacao":"psConcluido",)"
    R"("dataSolicitacao":"2024-03-05T10:00:00","dataInicio":"2024-03-01T00:00:00","dataFim":"2024-03-31T00:00:00",)"
    R"("dataStatus":"2024-03-05T10:05:00","emailNotificacao":"fiscal@example.com","mensagem":"Pronto"},)"
    R"({"id":"p2","tipo":"ptEnvioEmail","situacao":"psErro","mensagem":"Falhou"}])";
} // namespace

class MDeAnexoProcessoTest : public CarvontelResourceFixture
{
protected:
    void SetUp() override
    {
        CarvontelResourceFixture::SetUp();
        // The two ambientes differ so that the header shows which one the MD-e family sends;
        // RunOperations expects taProducao, the MD-e value.
        FClient.AmbienteCarvontel(TCVAmbiente::taHomologacao).AmbienteMDe(TCVAmbiente::taProducao);
        const TFakeAnswer anexo = TFakeAnswer::Json(
            200,
            R"({"_id":"an-9","descricao":"Foto","formato":"jpg","data":"2024-03-05T10:00:00","content64":"AAEC"})");
        FService.Script("POST", kAnexos, anexo);
        FService.Script("PUT", kAnexos + "/an-9", TFakeAnswer::Json(200, "{}"));
        // This route answers Alterar on an attachment with an empty id, which targets the
        // collection route followed by a bare slash.
        FService.Script("PUT", kAnexos + "/", TFakeAnswer::Json(200, "{}"));
        FService.Script("GET", kAnexos + "/an-9", anexo);
        // Excluir gets 204 with an empty body.
        FService.Script("DELETE", kAnexos + "/an-9", TFakeAnswer::Json(204, ""));
        FService.Script("GET", kProcessos, TFakeAnswer::Json(200, kListaProcessos));
        FService.Script("POST", kProcessos, TFakeAnswer::Json(201, R"({"id":"p3"})"));
        FService.Script("GET", kProcessos + "/p1",
                        TFakeAnswer::Json(200, R"({"id":"p1","tipo":"ptDownloadXML","situacao":"psEmProcessamento"})"));
    }

    // Both accessors return references owned by FClient, so every call works on the same client
    // objects.
    TCarvontelClientMDeNotaEletronicaAnexo &Anexos() { return FClient.MDe().NotaEletronicaAnexo(); }
    TCarvontelClientMDeProcesso &Processos() { return FClient.MDe().Processo(); }

    // Only _id, descricao, formato and content64 are set; data stays unset, so it is left out of
    // the serialized body.
    static TCarvontelModeloAnexo NovoAnexo(const QString &AId)
    {
        TCarvontelModeloAnexo anexo;
        anexo._id = AId;
        anexo.descricao = "Foto";
        anexo.formato = "jpg";
        anexo.content64 = "AAEC";
        return anexo;
    }
};

TEST_F(MDeAnexoProcessoTest, EachOperationSendsItsRequest)
{
    TCarvontelModeloAnexo novo = NovoAnexo("");
    const TCarvontelModeloAnexo existente = NovoAnexo("an-9");
    const TCarvontelModeloAnexo semId = NovoAnexo("");
    TCarvontelModeloProcesso processo;
    processo.descricao = "Envio";
    processo.tipo = TCVProcessoTipo::ptEnvioEmail;
    auto &a = Anexos();
    auto &p = Processos();
    // Bodies compare byte for byte, with keys in alphabetical order and unset fields left out. An
    // empty expected body means nothing was sent, and std::nullopt skips the body check. Listar(0,
    // 0) sends no query; a start of -1 drops dataInicio; the 12:00 time of the end date is cut to
    // 2024-03-31. Download asks for application/zip, and a repeated GerarProcesso adds a
    // reprocessar header after ambiente and before Authorization.
    const QList<TOperationCase> cases = {
        {"Inserir",
         [&] { a.Inserir(kChave, 3, novo); },
         {"POST", kAnexos, {}, R"({"content64":"AAEC","descricao":"Foto","formato":"jpg"})"}},
        {"Alterar",
         [&] { a.Alterar(kChave, 3, existente); },
         {"PUT", kAnexos + "/an-9", {}, R"({"_id":"an-9","content64":"AAEC","descricao":"Foto","formato":"jpg"})"}},
        {"Alterar without id", [&] { a.Alterar(kChave, 3, semId); }, {"PUT", kAnexos + "/", {}, std::nullopt}},
        {"Consultar attachment", [&] { a.Consultar(kChave, 3, "an-9"); }, {"GET", kAnexos + "/an-9", {}, ""}},
        {"Excluir", [&] { a.Excluir(kChave, 3, "an-9"); }, {"DELETE", kAnexos + "/an-9", {}, ""}},
        {"Listar open period", [&] { p.Listar(0, 0); }, {"GET", kProcessos, {}, ""}},
        {"Listar",
         [&] { p.Listar(EncodeDate(2024, 3, 1), EncodeDateTime(2024, 3, 31, 12, 0, 0, 0)); },
         {"GET", kProcessos + "?dataInicio=2024-03-01&dataFim=2024-03-31", {}, ""}},
        {"Listar end only",
         [&] { p.Listar(-1, EncodeDate(2024, 3, 31)); },
         {"GET", kProcessos + "?dataFim=2024-03-31", {}, ""}},
        {"Consultar process", [&] { p.Consultar("p1"); }, {"GET", kProcessos + "/p1", {}, ""}},
        {"Download", [&] { p.Download("p1"); }, {"GET", kProcessos + "/p1", {}, "", "application/zip"}},
        {"GerarProcesso", [&] { p.GerarProcesso(processo, false); }, {"POST", kProcessos, {}, std::nullopt}},
        {"GerarProcesso again",
         [&] { p.GerarProcesso(processo, true); },
         {"POST", kProcessos, {{"reprocessar", "true"}}, std::nullopt}},
        {"GerarLoteXML",
         [&] { p.GerarLoteXML(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31), false); },
         {"POST", kProcessos, {}, std::nullopt}},
    };
    // RunOperations clears the record before each case while the routes from SetUp keep serving.
    RunOperations(cases, "taProducao");
}

TEST_F(MDeAnexoProcessoTest, InserirKeepsTheIdTheServiceGave)
{
    TCarvontelModeloAnexo anexo = NovoAnexo("");
    // Inserir copies the id from the service's answer into the object passed in.
    Anexos().Inserir(kChave, 3, anexo);
    EXPECT_EQ(anexo._id, "an-9");
    EXPECT_EQ(anexo.descricao, "Foto");

    // An answer without an id leaves the attachment as it was.
    FService.Script("POST", kAnexos, TFakeAnswer::Json(201, R"({"ok":true})"));
    // "local" stands out from an empty id, so the check shows that the field was left untouched.
    TCarvontelModeloAnexo outro = NovoAnexo("local");
    Anexos().Inserir(kChave, 3, outro);
    EXPECT_EQ(outro._id, "local");
    // An answer with status 204 and an empty body also leaves the id untouched.
    FService.Script("POST", kAnexos, TFakeAnswer::Json(204, ""));
    Anexos().Inserir(kChave, 3, outro);
    EXPECT_EQ(outro._id, "local");

    // Consultar parses data into a TDateTime; GetStream decodes content64 from Base64, so AAEC
    // gives the three bytes 0, 1 and 2.
    const TCarvontelModeloAnexo lido = Anexos().Consultar(kChave, 3, "an-9");
    EXPECT_EQ(lido._id, "an-9");
    EXPECT_EQ(lido.data, EncodeDateTime(2024, 3, 5, 10, 0, 0, 0));
    EXPECT_EQ(lido.GetStream(), QByteArray("\x00\x01\x02", 3));
}

TEST_F(MDeAnexoProcessoTest, KeysAndIdsAreEncodedInTheRoute)
{
    // Each path segment is percent-encoded: a slash becomes %2F, # becomes %23 and ? becomes %3F,
    // while the item number -1 is written as it stands.
    const QByteArray route = "/mde/v1/empresa/6f1c2b7e-empresa/notaEletronica/x%2Fy/itemNotaFiscal/-1/anexo/a%23b";
    FService.Script("DELETE", route, TFakeAnswer::Json(204, ""));
    FService.Script("GET", kProcessos + "/p%3F1", TFakeAnswer::Json(200, "{}"));
    Anexos().Excluir("x/y", -1, "a#b");
    Processos().Consultar("p?1");
    // Sent() leaves logins out, so only the two operations remain.
    const QList<TFakeRequest> requests = Sent();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Target, route);
    EXPECT_EQ(requests[1].Target, kProcessos + "/p%3F1");
}

TEST_F(MDeAnexoProcessoTest, ProcessesAreReadAndStarted)
{
    // tipo and situacao arrive as identifiers in the JSON and are read back as enumeration values.
    const QList<TCarvontelModeloProcesso> processos = Processos().Listar(0, 0);
    ASSERT_EQ(processos.size(), 2);
    EXPECT_EQ(processos[0].situacao, TCVProcessoSituacao::psConcluido);
    EXPECT_EQ(processos[1].tipo, TCVProcessoTipo::ptEnvioEmail);
    EXPECT_EQ(Processos().Consultar("p1").situacao, TCVProcessoSituacao::psEmProcessamento);

    FService.ClearRequests();
    // With reprocessing requested, the reprocessar header carries "true".
    Processos().GerarLoteXML(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31), true);
    const TFakeRequest request = OnlyRequest();
    EXPECT_EQ(request.Header("reprocessar"), "true");
    // The body carries tipo ptDownloadXML and the two dates; startsWith allows any time part after
    // the date.
    const QJsonObject body = request.Json();
    EXPECT_EQ(body.value("tipo").toString(), "ptDownloadXML");
    EXPECT_TRUE(body.value("dataInicio").toString().startsWith("2024-03-01"));
    EXPECT_TRUE(body.value("dataFim").toString().startsWith("2024-03-31"));
    // Nothing else was set, so nothing else but the initial state goes out.
    EXPECT_FALSE(body.contains("id"));
    EXPECT_FALSE(body.contains("dataSolicitacao"));
    EXPECT_FALSE(body.contains("emailNotificacao"));
}

TEST_F(MDeAnexoProcessoTest, DownloadGivesTheArchiveBytes)
{
    // FakeTextAnswer serves raw bytes with the given content type instead of JSON.
    FService.Script("GET", kProcessos + "/p1", FakeTextAnswer(200, kZip, "application/zip"));
    EXPECT_EQ(Processos().Download("p1"), kZip);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString destino = dir.filePath("lote.zip");
    // This overload writes the downloaded bytes to the file at destino.
    Processos().Downalod("p1", destino);
    QFile file(destino);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kZip);

    // On a 404 the message of the raised EKTRestException is taken from the body's "message"
    // field, and the target file is not created.
    FService.Script("GET", kProcessos + "/p1", TFakeAnswer::Json(404, R"({"message":"Processo não encontrado"})"));
    EXPECT_EQ(MessageOf<EKTRestException>([&] { Processos().Downalod("p1", dir.filePath("outro.zip")); }),
              "Processo não encontrado");
    EXPECT_FALSE(QFile::exists(dir.filePath("outro.zip")));
}

TEST_F(MDeAnexoProcessoTest, ListarIntoADataSetReplacesItWithTheProcessGrid)
{
    // The data set starts with other fields and one record, to show that Listar replaces both the
    // layout and the records.
    TKTClientDataSet dataSet;
    dataSet.AddField("Antigo", TKTFieldType::ftInteger).AddField("Outro", TKTFieldType::ftString, 5);
    dataSet.AppendRecord({1, "x"});
    Processos().Listar(0, 0, dataSet);

    const QList<TKTClientDataSetField> fields = {
        {"Id", TKTFieldType::ftString, 50},
        {"Descricao", TKTFieldType::ftString, 150},
        {"Tipo", TKTFieldType::ftString, 50},
        {"DataSolicitacao", TKTFieldType::ftDateTime, 0},
        {"DataInicio", TKTFieldType::ftDateTime, 0},
        {"DataFim", TKTFieldType::ftDateTime, 0},
        {"DataStatus", TKTFieldType::ftDateTime, 0},
        {"Situacao", TKTFieldType::ftString, 50},
        {"EmailNotificacao", TKTFieldType::ftString, 100},
        {"Mensagem", TKTFieldType::ftString, 1000},
    };
    // Field order, types and sizes are fixed; date fields have size 0.
    EXPECT_EQ(dataSet.Fields(), fields);
    ASSERT_EQ(dataSet.RecordCount(), 2);
    // After filling, the cursor stands on the first record.
    EXPECT_EQ(dataSet.RecNo(), 0);
    EXPECT_EQ(dataSet.AsString("Id"), "p1");
    EXPECT_EQ(dataSet.AsString("Descricao"), "Lote de março");
    // Kind and state in their display texts, not their identifiers.
    EXPECT_EQ(dataSet.AsString("Tipo"), "Download XML");
    EXPECT_EQ(dataSet.AsString("Situacao"), "Concluído");
    EXPECT_EQ(dataSet.Value("DataSolicitacao").value<TDateTime>(), EncodeDateTime(2024, 3, 5, 10, 0, 0, 0));
    EXPECT_EQ(dataSet.Value("DataStatus").value<TDateTime>(), EncodeDateTime(2024, 3, 5, 10, 5, 0, 0));
    EXPECT_EQ(dataSet.AsString("EmailNotificacao"), "fiscal@example.com");
    EXPECT_EQ(dataSet.AsString("Mensagem"), "Pronto");
    // RowValue takes row and column indices: row 1 is p2, column 2 is Tipo and column 7 is
    // Situacao in the field list above.
    EXPECT_EQ(dataSet.RowValue(1, 2).toString(), "Envio de Email");
    EXPECT_EQ(dataSet.RowValue(1, 7).toString(), "Erro");

    // An empty list keeps the process layout and leaves no records.
    FService.Script("GET", kProcessos, TFakeAnswer::Json(200, "[]"));
    Processos().Listar(0, 0, dataSet);
    EXPECT_EQ(dataSet.Fields(), fields);
    EXPECT_EQ(dataSet.RecordCount(), 0);
}

TEST_F(MDeAnexoProcessoTest, MissingCompanySendsNothing)
{
    // The shared token is reset and the record cleared, so any operation would first need a login
    // and every request would show up in the record.
    TCarvontelClientAuth::ResetSharedToken();
    FService.ClearRequests();
    // With an empty company id every operation must be refused with kSemEmpresa before sending
    // anything, even those that need no other arguments.
    FClient.IdEmpresa("");
    TCarvontelModeloAnexo anexo = NovoAnexo("");
    EXPECT_EQ(MessageOf<Exception>([&] { Anexos().Inserir(kChave, 3, anexo); }), kSemEmpresa);
    EXPECT_EQ(MessageOf<Exception>([&] { Processos().Listar(0, 0); }), kSemEmpresa);
    EXPECT_EQ(MessageOf<Exception>([&] { Processos().GerarLoteXML(0, 0, true); }), kSemEmpresa);
    EXPECT_TRUE(FService.Requests().isEmpty());
}
