/*
 * Tests the Reinf client family against a scripted fake service. It covers that each child client
 * is made once, the route, method and body of every operation, how answers become models, optional
 * lists or nothing, and how failures surface. Route arguments and the company id are
 * percent-encoded as one path segment. Date filters on the entry clients last for one listing,
 * whatever its outcome. The last tests fill a TKTClientDataSet from the linked-entity list: the
 * client makes the fields when the dataset has none and otherwise matches the caller's fields by
 * name.
 */
#include "tests/client/Reinf/ReinfTestSupport.h"

#include "client/Reinf/Carvontel.Client.Reinf.EntidadeLigada.h"
#include "client/Reinf/Carvontel.Client.Reinf.InformeRendimento.h"
#include "client/Reinf/Carvontel.Client.Reinf.LancamentoFederal.h"
#include "client/Reinf/Carvontel.Client.Reinf.LancamentoPrevidenciario.h"
#include "client/Reinf/Carvontel.Client.Reinf.ResumoLancamentos.h"
#include "platform/Exceptions.h"
#include "rest/KTClient.DataSet.h"

namespace
{
// Routes of the five clients under the fixture's Reinf root.
const QByteArray kEntidades = kReinf + "/entidadeLigada";
const QByteArray kInformes = kReinf + "/informeRendimento";
const QByteArray kFederais = kReinf + "/lancamentoFederal";
const QByteArray kPrevidenciarios = kReinf + "/lancamentoPrevidenciario";
const QByteArray kResumo = kReinf + "/resumoLancamentos";

// Two linked entities. The first has both validity dates and is transmitted; the second has no
// dates and is in error, which shows how missing dates are filled.
const QByteArray kDuasEntidades = R"([
    {"nome": "Fundo Alfa", "numeroDocumento": "11222333000181", "validadeInicio": "2024-01-01T00:00:00",
     "validadeFim": "2024-12-31T00:00:00", "situacao": "stTransmitido"},
    {"nome": "Clube Beta", "numeroDocumento": "44555666000100", "situacao": "stErro"}
])";
} // namespace

using ReinfClientTest = ReinfFixture;

TEST_F(ReinfClientTest, FamilyMakesEachClientOnceAndTheRootClientKeepsTheFamily)
{
    // Reinf() and each child accessor return the same object every time.
    TCarvontelClientReinf &reinf = FClient.Reinf();
    EXPECT_EQ(&FClient.Reinf(), &reinf);
    EXPECT_EQ(&reinf.LancamentoFederal(), &reinf.LancamentoFederal());
    EXPECT_EQ(&reinf.EntidadeLigada(), &reinf.EntidadeLigada());
    EXPECT_EQ(&reinf.TransmissaoR1000(), &reinf.TransmissaoR1000());
    // Making clients sends nothing.
    EXPECT_TRUE(FService.Requests().isEmpty());

    // A family of its own, whose clients were never asked for, goes without a trace.
    {
        // A second family on the same root client makes its own children, and destroying it sends
        // no request.
        TCarvontelClientReinf other(&FClient);
        EXPECT_NE(&other.LancamentoPrevidenciario(), &reinf.LancamentoPrevidenciario());
    }
    EXPECT_TRUE(FService.Requests().isEmpty());
}

TEST_F(ReinfClientTest, EachOperationSendsItsRequest)
{
    TCarvontelModeloReinfEntidadeLigada entidade;
    entidade.nome = QStringLiteral("Fundo Alfa");
    entidade.numeroDocumento = QStringLiteral("11222333000181");
    TCarvontelModeloReinfInformeRendimento informe;
    informe.nome = QStringLiteral("Maria");
    informe.calendario = 2023;
    TCarvontelModeloReinfLancamentoFederal federal;
    federal.numeroDocumento = QStringLiteral("NF-10");
    TCarvontelModeloReinfLancamentoPrevidenciario previdenciario;
    previdenciario.numeroDocumento = QStringLiteral("NF-20");

    // Each row names the call, then the method and target it must send. Where a model is saved,
    // the last field is the JSON the request body must carry, so defaults never set on the model,
    // such as tipoLigacao or registro r4010, show up there. Zero dates go out as 1899-12-30, the
    // day TDateTime 0 stands for.
    RunTable({
        {"EntidadeLigada.Buscar", [](auto &r) { r.EntidadeLigada().Buscar("11222333000181"); }, "GET",
         kEntidades + "/11222333000181"},
        {"EntidadeLigada.Excluir", [](auto &r) { r.EntidadeLigada().Excluir("11222333000181"); }, "DELETE",
         kEntidades + "/11222333000181"},
        {"EntidadeLigada.Incluir", [&](auto &r) { r.EntidadeLigada().Incluir(entidade); }, "POST", kEntidades,
         "{}", {},
         R"({"nome": "Fundo Alfa", "numeroDocumento": "11222333000181", "tipoLigacao": "telFundoInvestimento",
             "situacao": "stEmAberto"})"},
        {"EntidadeLigada.Listar", [](auto &r) { r.EntidadeLigada().Listar(); }, "GET", kEntidades, "[]"},
        {"InformeRendimento.Gravar", [&](auto &r) { r.InformeRendimento().Gravar(informe); }, "POST", kInformes,
         "{}", {}, R"({"nome": "Maria", "calendario": 2023})"},
        {"InformeRendimento.Listar", [](auto &r) { r.InformeRendimento().Listar(); }, "GET", kInformes, "[]"},
        {"LancamentoFederal.Buscar", [](auto &r) { r.LancamentoFederal().Buscar("f-1"); }, "GET",
         kFederais + "/f-1"},
        {"LancamentoFederal.Excluir", [](auto &r) { r.LancamentoFederal().Excluir("f-1"); }, "DELETE",
         kFederais + "/f-1"},
        {"LancamentoFederal.Gravar", [&](auto &r) { r.LancamentoFederal().Gravar(federal); }, "POST", kFederais,
         "{}", {},
         R"({"registro": "r4010", "numeroDocumento": "NF-10", "indicativoParticipacao": "ipFundoInvestimento",
             "situacao": "stEmAberto", "integrado": false, "pessoaTipoDocumento": "tCNPJ"})"},
        {"LancamentoFederal.Listar", [](auto &r) { r.LancamentoFederal().Listar(); }, "GET", kFederais, "[]"},
        {"LancamentoFederal.Listar filtrado",
         [](auto &r) {
             // Both filters are set by chaining and go out start first, end second.
             r.LancamentoFederal().DataEmissaoInicio(EncodeDate(2024, 3, 1)).DataEmissaoFim(EncodeDate(2024, 3, 31));
             r.LancamentoFederal().Listar();
         },
         "GET", kFederais + "?dataEmissaoInicio=2024-03-01&dataEmissaoFim=2024-03-31", "[]"},
        {"LancamentoPrevidenciario.Buscar", [](auto &r) { r.LancamentoPrevidenciario().Buscar("p-1"); }, "GET",
         kPrevidenciarios + "/p-1"},
        {"LancamentoPrevidenciario.Excluir", [](auto &r) { r.LancamentoPrevidenciario().Excluir("p-1"); },
         "DELETE", kPrevidenciarios + "/p-1"},
        {"LancamentoPrevidenciario.Gravar", [&](auto &r) { r.LancamentoPrevidenciario().Gravar(previdenciario); },
         "POST", kPrevidenciarios, "{}", {},
         R"({"numeroDocumento": "NF-20", "pessoaTipoDocumento": "tCNPJ", "registro": "r1000", "tipoServico": "tsLimpeza",
             "indicativoCprb": "icNaoContribuinte", "indicativoObra": "ioNaoConstrucaoCivil", "situacao": "stEmAberto",
             "integrado": false})"},
        {"LancamentoPrevidenciario.Listar filtrado",
         [](auto &r) { r.LancamentoPrevidenciario().DataEmissaoFim(EncodeDate(2024, 4, 30)).Listar(); }, "GET",
         kPrevidenciarios + "?dataEmissaoFim=2024-04-30", "[]"},
        {"ResumoLancamentos.Listar",
         [](auto &r) { r.ResumoLancamentos().Listar(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31)); }, "GET",
         kResumo + "?dataApuracaoInicio=2024-01-01&dataApuracaoFim=2024-01-31", "[]"},
        {"ResumoLancamentos.Listar com datas zero", [](auto &r) { r.ResumoLancamentos().Listar(0, 0); }, "GET",
         kResumo + "?dataApuracaoInicio=1899-12-30&dataApuracaoFim=1899-12-30", "[]"},
    });
}

TEST_F(ReinfClientTest, EntryFiltersServeOneListingWhateverItsOutcome)
{
    struct Case
    {
        const char *Name;
        QByteArray Path;
        std::function<void(TDateTime)> SetInicio;
        std::function<void()> Listar;
    };
    // Both entry clients keep their date filters from the setter until the next Listar.
    TCarvontelClientReinfLancamentoFederal &federal = Reinf().LancamentoFederal();
    TCarvontelClientReinfLancamentoPrevidenciario &previdenciario = Reinf().LancamentoPrevidenciario();
    const Case cases[] = {
        {"federal", kFederais, [&](TDateTime d) { federal.DataEmissaoInicio(d); }, [&] { federal.Listar(); }},
        {"previdenciario", kPrevidenciarios, [&](TDateTime d) { previdenciario.DataEmissaoInicio(d); },
         [&] { previdenciario.Listar(); }},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.Name);
        // Each family answers on its bare route, so the target shows whether a filter went along.
        FService.Script("GET", item.Path, TFakeAnswer::Json(200, "[]"));

        // Success: sent once, then gone.
        item.SetInicio(EncodeDate(2024, 3, 1));
        item.Listar();
        // The start date goes out as yyyy-MM-dd.
        EXPECT_EQ(LastRequest().Target, item.Path + "?dataEmissaoInicio=2024-03-01");
        item.Listar();
        EXPECT_EQ(LastRequest().Target, item.Path);

        // An error answer clears them too.
        FService.Script("GET", item.Path, TFakeAnswer::Json(500, R"({"message": "falhou"})"));
        item.SetInicio(EncodeDate(2024, 3, 1));
        // The 500 answer raises an EKTRestException carrying the service message, and the filter
        // is dropped all the same.
        EXPECT_EQ(MessageOf<EKTRestException>(item.Listar), "falhou");
        FService.Script("GET", item.Path, TFakeAnswer::Json(200, "[]"));
        item.Listar();
        EXPECT_EQ(LastRequest().Target, item.Path);

        // So does a failure before anything is sent.
        item.SetInicio(EncodeDate(2024, 3, 1));
        // An empty company id fails before any request, and the filter set just before is still
        // cleared.
        FClient.IdEmpresa("");
        EXPECT_EQ(MessageOf<Exception>(item.Listar),
                  "Id Empresa não informado. Informe pelo método CarvontelClient.IdEmpresa");
        // A company id is set again so that the next listing goes out, with no filter.
        FClient.IdEmpresa("6f1c2b7e-empresa");
        item.Listar();
        EXPECT_EQ(LastRequest().Target, item.Path);
    }
}

TEST_F(ReinfClientTest, AnswersBecomeModelsListsOrNothing)
{
    FService.Script("GET", kEntidades + "/11222333000181",
                    TFakeAnswer::Json(200, R"({"nome": "Fundo Alfa", "situacao": "stTransmitido"})"));
    // Buscar of a linked entity gives an optional model, and the situacao text maps to its enum
    // value.
    const auto entidade = Reinf().EntidadeLigada().Buscar("11222333000181");
    ASSERT_TRUE(entidade.has_value());
    EXPECT_EQ(entidade->nome, "Fundo Alfa");
    EXPECT_EQ(entidade->situacao, TCVReinfSituacaoTransmissao::stTransmitido);

    FService.Script("GET", kEntidades, TFakeAnswer::Json(200, kDuasEntidades));
    const auto entidades = Reinf().EntidadeLigada().Listar();
    ASSERT_TRUE(entidades.has_value());
    ASSERT_EQ(entidades->size(), 2);
    EXPECT_EQ(entidades->at(1).numeroDocumento, "44555666000100");
    // Date-time strings become TDateTime; 2024-12-31T00:00:00 equals the encoded date, with no
    // time part.
    EXPECT_EQ(entidades->at(0).validadeFim, EncodeDate(2024, 12, 31));

    FService.Script("GET", kFederais + "/f-1",
                    TFakeAnswer::Json(200, R"({"id": "f-1", "registro": "r4020", "valorBruto": 1500.25})"));
    // Buscar of an entry gives a plain model rather than an optional one, and the number 1500.25
    // becomes a Currency.
    const TCarvontelModeloReinfLancamentoFederal federal = Reinf().LancamentoFederal().Buscar("f-1");
    EXPECT_EQ(federal.id, "f-1");
    EXPECT_EQ(federal.registro, TCVReinfRegistro::r4020);
    EXPECT_EQ(federal.valorBruto, Currency::FromDouble(1500.25));

    FService.Script("GET", kResumo, TFakeAnswer::Json(200, R"([{"numeroDocumento": "1", "quantidade": 7}])"));
    // The resumo is an optional list, and quantidade is read as a number.
    const auto resumo = Reinf().ResumoLancamentos().Listar(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31));
    ASSERT_TRUE(resumo.has_value());
    ASSERT_EQ(resumo->size(), 1);
    EXPECT_EQ(resumo->first().quantidade, 7);
}

TEST_F(ReinfClientTest, AnswersWithoutTheExpectedJson)
{
    // No JSON object: nothing for a linked entity, a new empty model for an entry.
    for (const QByteArray &body : {QByteArray(""), QByteArray("[]"), QByteArray("<html/>")}) {
        SCOPED_TRACE(body.toStdString());
        // The HTML body is answered with a text content type, while the empty and array bodies
        // come as JSON answers.
        const TFakeAnswer answer = body.startsWith('<') ? FakeTextAnswer(200, body, "text/html")
                                                        : TFakeAnswer::Json(200, body);
        FService.Script("GET", kEntidades + "/1", answer);
        FService.Script("DELETE", kEntidades + "/1", answer);
        FService.Script("GET", kFederais + "/1", answer);
        FService.Script("GET", kPrevidenciarios + "/1", answer);
        // Both Buscar and Excluir of a linked entity return an optional, and here both are empty.
        EXPECT_FALSE(Reinf().EntidadeLigada().Buscar("1").has_value());
        EXPECT_FALSE(Reinf().EntidadeLigada().Excluir("1").has_value());
        // Entries give a default model instead, whose registro is r4010.
        EXPECT_EQ(Reinf().LancamentoFederal().Buscar("1"), TCarvontelModeloReinfLancamentoFederal());
        EXPECT_EQ(Reinf().LancamentoFederal().Buscar("1").registro, TCVReinfRegistro::r4010);
        EXPECT_EQ(Reinf().LancamentoPrevidenciario().Buscar("1"), TCarvontelModeloReinfLancamentoPrevidenciario());
    }

    // Every list: nothing when the answer is not a JSON array, an empty list for "[]".
    const QList<std::pair<QByteArray, std::function<bool()>>> lists = {
        {kEntidades, [this] { return Reinf().EntidadeLigada().Listar().has_value(); }},
        {kInformes, [this] { return Reinf().InformeRendimento().Listar().has_value(); }},
        {kFederais, [this] { return Reinf().LancamentoFederal().Listar().has_value(); }},
        {kPrevidenciarios, [this] { return Reinf().LancamentoPrevidenciario().Listar().has_value(); }},
        {kResumo, [this] { return Reinf().ResumoLancamentos().Listar(1, 2).has_value(); }},
    };
    for (const auto &[path, listar] : lists) {
        SCOPED_TRACE(path.toStdString());
        // An object is not a list, even one that holds a list.
        FService.Script("GET", path, TFakeAnswer::Json(200, R"({"itens": []})"));
        EXPECT_FALSE(listar());
        // A 204 with an empty body also gives nothing, not an empty list.
        FService.Script("GET", path, TFakeAnswer::Json(204, ""));
        EXPECT_FALSE(listar());
        FService.Script("GET", path, TFakeAnswer::Json(200, "[]"));
        EXPECT_TRUE(listar());
    }
    FService.Script("GET", kInformes, TFakeAnswer::Json(200, "[]"));
    // An answer of [] gives a present but empty list.
    EXPECT_TRUE(Reinf().InformeRendimento().Listar()->isEmpty());
}

TEST_F(ReinfClientTest, SavingTakesTheIdOfTheAnswer)
{
    struct Case
    {
        const char *Body;
        QString Id; // the id the model ends with, starting from "antigo"
    };
    // A string id is taken as is and a number as its digits. An object without an id, or with a
    // null id, clears it, and a body that is not an object leaves it unchanged.
    const Case cases[] = {
        {R"({"id": "novo-7"})", "novo-7"},
        {R"({"id": 7})", "7"},
        {"{}", ""},
        {R"({"id": null})", ""},
        {"", "antigo"},
        {R"(["novo-7"])", "antigo"},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.Body);
        FService.Script("POST", kInformes, TFakeAnswer::Json(201, item.Body));
        FService.Script("POST", kFederais, TFakeAnswer::Json(201, item.Body));
        FService.Script("POST", kPrevidenciarios, TFakeAnswer::Json(201, item.Body));

        TCarvontelModeloReinfInformeRendimento informe;
        informe.id = QStringLiteral("antigo");
        informe.nome = QStringLiteral("Maria");
        Reinf().InformeRendimento().Gravar(informe);
        EXPECT_EQ(informe.id, item.Id);
        // Only the id changes; the model's other fields keep their values.
        EXPECT_EQ(informe.nome, "Maria");

        TCarvontelModeloReinfLancamentoFederal federal;
        federal.id = QStringLiteral("antigo");
        Reinf().LancamentoFederal().Gravar(federal);
        EXPECT_EQ(federal.id, item.Id);

        TCarvontelModeloReinfLancamentoPrevidenciario previdenciario;
        previdenciario.id = QStringLiteral("antigo");
        Reinf().LancamentoPrevidenciario().Gravar(previdenciario);
        EXPECT_EQ(previdenciario.id, item.Id);
    }
}

TEST_F(ReinfClientTest, IncluirFillsTheEntityFromTheAnswer)
{
    TCarvontelModeloReinfEntidadeLigada entidade;
    entidade.nome = QStringLiteral("Fundo Alfa");
    entidade.numeroDocumento = QStringLiteral("11222333000181");

    FService.Script("POST", kEntidades,
                    TFakeAnswer::Json(201, R"({"situacao": "stEmProcessamento", "protocoloInclusao": "P-1"})"));
    // Fields present in the answer overwrite the entity's, while absent ones, such as nome, stay.
    Reinf().EntidadeLigada().Incluir(entidade);
    EXPECT_EQ(entidade.nome, "Fundo Alfa");
    EXPECT_EQ(entidade.situacao, TCVReinfSituacaoTransmissao::stEmProcessamento);
    EXPECT_EQ(entidade.protocoloInclusao, "P-1");

    const TCarvontelModeloReinfEntidadeLigada antes = entidade;
    FService.Script("POST", kEntidades, TFakeAnswer::Json(204, ""));
    Reinf().EntidadeLigada().Incluir(entidade);
    // A 204 without a body leaves the entity exactly as it was.
    EXPECT_EQ(entidade, antes);
}

TEST_F(ReinfClientTest, ArgumentsStayOneSegmentOfTheRoute)
{
    FService.Script("GET", kEntidades + "/12%2F34%205%3Fx%23y", TFakeAnswer::Json(200, "{}"));
    FService.Script("DELETE", kFederais + "/..%2Foutro", TFakeAnswer::Json(200, "{}"));
    FService.Script("GET", kPrevidenciarios + "/a-b_c.d~e", TFakeAnswer::Json(200, "{}"));
    FService.Script("GET", "/reinf/v1/empresa/empresa%2Fx/lancamentoFederal/1", TFakeAnswer::Json(200, "{}"));

    Reinf().EntidadeLigada().Buscar(QStringLiteral("12/34 5?x#y"));
    // Slash, space, question mark and hash become %2F, %20, %3F and %23, so the id stays one
    // segment and adds no query or fragment.
    EXPECT_EQ(LastRequest().Target, kEntidades + "/12%2F34%205%3Fx%23y");
    Reinf().LancamentoFederal().Excluir(QStringLiteral("../outro"));
    // The dots stay but the slash is encoded, so ../ cannot climb out of the route.
    EXPECT_EQ(LastRequest().Target, kFederais + "/..%2Foutro");
    // Ordinary ids go byte for byte.
    Reinf().LancamentoPrevidenciario().Buscar(QStringLiteral("a-b_c.d~e"));
    EXPECT_EQ(LastRequest().Target, kPrevidenciarios + "/a-b_c.d~e");
    // The company id is encoded the same way inside the Reinf root.
    FClient.IdEmpresa(QStringLiteral("empresa/x"));
    Reinf().LancamentoFederal().Buscar(QStringLiteral("1"));
    EXPECT_EQ(LastRequest().Target, "/reinf/v1/empresa/empresa%2Fx/lancamentoFederal/1");
}

TEST_F(ReinfClientTest, ErrorsAreTheServiceOwn)
{
    RecordEvents();
    FService.Script("GET", kEntidades + "/1",
                    TFakeAnswer::Json(404, R"({"message": "x", "messageInfo": "Entidade não encontrada"})"));
    // The text of the error is taken from messageInfo in preference to message.
    EXPECT_EQ(MessageOf<EKTRestException>([this] { Reinf().EntidadeLigada().Buscar("1"); }),
              "Entidade não encontrada");
    // The same text reaches the recorded events, prefixed by error:.
    EXPECT_TRUE(FEvents.contains("error: Entidade não encontrada"));

    // Without a company id nothing goes out, not even the login.
    FService.ClearRequests();
    // A company id made only of spaces counts as none.
    FClient.IdEmpresa("  ");
    EXPECT_EQ(MessageOf<Exception>([this] { Reinf().InformeRendimento().Listar(); }),
              "Id Empresa não informado. Informe pelo método CarvontelClient.IdEmpresa");
    TCarvontelModeloReinfInformeRendimento informe;
    EXPECT_EQ(MessageOf<Exception>([&] { Reinf().InformeRendimento().Gravar(informe); }),
              "Id Empresa não informado. Informe pelo método CarvontelClient.IdEmpresa");
    // Both the listing and the saving failed before reaching the service.
    EXPECT_TRUE(FService.Requests().isEmpty());
}

TEST_F(ReinfClientTest, LinkedEntitiesIntoAnEmptyDataSet)
{
    FService.Script("GET", kEntidades, TFakeAnswer::Json(200, kDuasEntidades));
    TKTClientDataSet cds;
    // The dataset has no fields, so Listar makes one per model field.
    Reinf().EntidadeLigada().Listar(cds);

    // Text fields get size 100 and date-times size 0, in the order of the model.
    const QList<TKTClientDataSetField> fields = {
        {"nome", TKTFieldType::ftString, 100},
        {"numeroDocumento", TKTFieldType::ftString, 100},
        {"validadeInicio", TKTFieldType::ftDateTime, 0},
        {"validadeFim", TKTFieldType::ftDateTime, 0},
        {"situacao", TKTFieldType::ftString, 100},
    };
    EXPECT_EQ(cds.Fields(), fields);
    ASSERT_EQ(cds.RecordCount(), 2);
    EXPECT_EQ(cds.RowValue(0, 0).toString(), "Fundo Alfa");
    EXPECT_EQ(cds.RowValue(0, 1).toString(), "11222333000181");
    EXPECT_EQ(cds.RowValue(0, 2).value<TDateTime>(), EncodeDate(2024, 1, 1));
    EXPECT_EQ(cds.RowValue(0, 3).value<TDateTime>(), EncodeDate(2024, 12, 31));
    // The situacao shows as text: stTransmitido as TRANSMITIDO and stErro as ERRO.
    EXPECT_EQ(cds.RowValue(0, 4).toString(), "TRANSMITIDO");
    EXPECT_EQ(cds.RowValue(1, 0).toString(), "Clube Beta");
    // The second entity has no dates, so both of its date fields hold TDateTime 0.
    EXPECT_EQ(cds.RowValue(1, 2).value<TDateTime>(), TDateTime(0));
    EXPECT_EQ(cds.RowValue(1, 4).toString(), "ERRO");
}

TEST_F(ReinfClientTest, LinkedEntitiesIntoADataSetThatHasFields)
{
    // The caller's own layout: other order, a wider name, an extra field; nothing is added.
    TKTClientDataSet cds;
    // The fields are out of model order, nome is wider than 100, numeroDocumento is limited to 14,
    // and extra is unknown to the model.
    cds.AddField("situacao", TKTFieldType::ftString, 20)
        .AddField("extra", TKTFieldType::ftInteger)
        .AddField("nome", TKTFieldType::ftString, 300)
        .AddField("numeroDocumento", TKTFieldType::ftString, 14)
        .AddField("validadeInicio", TKTFieldType::ftDateTime)
        .AddField("validadeFim", TKTFieldType::ftDateTime);
    // One row is already there, filled by position as situacao, extra and nome.
    cds.AppendRecord({"EMABERTO", 1, "antes"});
    const QList<TKTClientDataSetField> fields = cds.Fields();

    const QString longo = QString(150, u'n');
    FService.Script("GET", kEntidades,
                    TFakeAnswer::Json(200, QByteArray(R"([{"nome": ")") + longo.toUtf8()
                                               + R"(", "numeroDocumento": "11222333000181999"}])"));
    // Rows are appended by field name, and the existing row stays first.
    Reinf().EntidadeLigada().Listar(cds);
    EXPECT_EQ(cds.Fields(), fields);
    ASSERT_EQ(cds.RecordCount(), 2);
    EXPECT_EQ(cds.RowValue(0, 2).toString(), "antes");
    // The answer had no situacao, so the model's default shows as EMABERTO.
    EXPECT_EQ(cds.RowValue(1, 0).toString(), "EMABERTO");
    // extra has no model value and stays null.
    EXPECT_FALSE(cds.RowValue(1, 1).isValid());
    // The 150-character name fits the caller's 300, beyond the 100 the client would pick; the
    // 17-character numeroDocumento is then cut to 14.
    EXPECT_EQ(cds.RowValue(1, 2).toString(), longo);
    // A text field holds no more than its size.
    EXPECT_EQ(cds.RowValue(1, 3).toString(), "11222333000181");

    // A dataset made by the client itself, filled again: rows only.
    TKTClientDataSet nova;
    FService.Script("GET", kEntidades, TFakeAnswer::Json(200, kDuasEntidades));
    Reinf().EntidadeLigada().Listar(nova);
    Reinf().EntidadeLigada().Listar(nova);
    // The second fill found the client's own fields and only added rows, so the 5 fields hold 2 +
    // 2 records.
    EXPECT_EQ(nova.FieldCount(), 5);
    EXPECT_EQ(nova.RecordCount(), 4);
}

TEST_F(ReinfClientTest, LinkedEntitiesDataSetOnFailureAndWithoutAList)
{
    TKTClientDataSet cds;
    FService.Script("GET", kEntidades, TFakeAnswer::Json(500, R"({"message": "fora do ar"})"));
    // The request failed before any field was made, so the dataset is left without fields.
    EXPECT_EQ(MessageOf<EKTRestException>([&] { Reinf().EntidadeLigada().Listar(cds); }), "fora do ar");
    EXPECT_EQ(cds.FieldCount(), 0);

    // No array: the fields, no rows.
    FService.Script("GET", kEntidades, TFakeAnswer::Json(200, "{}"));
    Reinf().EntidadeLigada().Listar(cds);
    // An answer that is not a list still gives the five fields, but no rows.
    EXPECT_EQ(cds.FieldCount(), 5);
    EXPECT_EQ(cds.RecordCount(), 0);

    // A dataset that lacks a field is left as it was.
    TKTClientDataSet parcial;
    parcial.AddField("nome", TKTFieldType::ftString, 100);
    FService.Script("GET", kEntidades, TFakeAnswer::Json(200, kDuasEntidades));
    // A missing field raises EArgumentException before any row is added.
    EXPECT_THROW(Reinf().EntidadeLigada().Listar(parcial), EArgumentException);
    EXPECT_EQ(parcial.RecordCount(), 0);

    // A row that cannot be filled is taken back.
    TKTClientDataSet tipado;
    tipado.AddField("nome", TKTFieldType::ftString, 100)
        .AddField("numeroDocumento", TKTFieldType::ftInteger)
        .AddField("validadeInicio", TKTFieldType::ftDateTime)
        .AddField("validadeFim", TKTFieldType::ftDateTime)
        .AddField("situacao", TKTFieldType::ftString, 100);
    FService.Script("GET", kEntidades,
                    TFakeAnswer::Json(200, R"([{"nome": "a", "numeroDocumento": "1"},
                                              {"nome": "b", "numeroDocumento": "x"}])"));
    // The first row converts 1 to an integer. x fails with EConvertError and its half-filled row
    // is removed, so only the first row remains.
    EXPECT_THROW(Reinf().EntidadeLigada().Listar(tipado), EConvertError);
    ASSERT_EQ(tipado.RecordCount(), 1);
    EXPECT_EQ(tipado.RowValue(0, 0).toString(), "a");
}
