// The MD-e query-history client, against the fake ZEQ service.
#include "tests/client/CarvontelResourceTestSupport.h"

#include "client/MDe/Carvontel.Client.MDe.HistoricoConsulta.h"
#include "client/MDe/Carvontel.Client.MDe.h"

namespace
{
// The history tests compare each request target with these two routes byte for byte. Both routes
// sit under the same company path and differ only in the last segment.
const QByteArray kControle = "/mde/v1/empresa/6f1c2b7e-empresa/controleConsultaDistribuicao";
const QByteArray kHistorico = "/mde/v1/empresa/6f1c2b7e-empresa/historicoDistribuicao";
// The two entries differ in id, tipo, status and motivo, so the model and grid checks can tell the
// rows apart. h1 is tcdNSUEspecifico with status 138, and h2 is tcdChaveEletronica with status
// 137.
const QByteArray kEntradas =
    R"([{"id":"h1","tipo":"tcdNSUEspecifico","data":"2024-03-04T08:15:00","valorConsultado":"000000000001234",)"
    R"("status":138,"motivo":"Documento localizado"},)"
    R"({"id":"h2","tipo":"tcdChaveEletronica","data":"2024-03-05T09:00:00","valorConsultado":"3524","status":137,)"
    R"("motivo":"Nenhum documento"}])";
} // namespace

class MDeHistoricoConsultaTest : public CarvontelResourceFixture
{
protected:
    void SetUp() override
    {
        CarvontelResourceFixture::SetUp();
        // The Carvontel environment is homologation and the MD-e environment is production. An
        // expected "taProducao" therefore shows that the request read the MD-e setting.
        FClient.AmbienteCarvontel(TCVAmbiente::taHomologacao).AmbienteMDe(TCVAmbiente::taProducao);
        FService.Script("GET", kHistorico, TFakeAnswer::Json(200, kEntradas));
        // ultimaConsultaErro is true in this answer, so a parser that left the flag at false would
        // fail AnswersBecomeModels.
        FService.Script("GET", kControle,
                        TFakeAnswer::Json(200,
                                          R"({"ultimoNSUConsultado":1234,"ultimoNSURetornado":1230,)"
                                          R"("ultimoNSUDisponivel":1300,"dataUltimaConsulta":"2024-03-05T09:00:00",)"
                                          R"("retornoUltimaConsulta":"137 - Nenhum documento",)"
                                          R"("ultimaConsultaErro":true})"));
    }

    // The tests call Client() again and again and get the same object each time. Filters set in
    // one call are still there for the next, which is what the reset tests depend on.
    TCarvontelClientMDeHistoricoConsulta &Client() { return FClient.MDe().HistoricoConsulta(); }

    // The query of the history request that the filters set by ASetup send.
    QByteArray QueryOf(const std::function<void(TCarvontelClientMDeHistoricoConsulta &)> &ASetup)
    {
        // Clearing first means OnlyRequest sees just the history request made below.
        FService.ClearRequests();
        ASetup(Client());
        // The history call uses up the filters. So two QueryOf calls with an empty setup show
        // whether the first call reset them.
        Client().HistoricoDistribuicao();
        return OnlyRequest().Query();
    }
};

TEST_F(MDeHistoricoConsultaTest, BothOperationsAreGetsOfTheFamily)
{
    auto &c = Client();
    // In a fresh fixture both operations send a GET with no query and an empty body.
    RunOperations(
        {{"ControleConsultaDistribuicao", [&] { c.ControleConsultaDistribuicao(); }, {"GET", kControle, {}, ""}},
         {"HistoricoDistribuicao", [&] { c.HistoricoDistribuicao(); }, {"GET", kHistorico, {}, ""}}},
        "taProducao");
}

TEST_F(MDeHistoricoConsultaTest, FiltersBecomeTheQueryInTheirOrder)
{
    using C = TCarvontelClientMDeHistoricoConsulta;
    const TDateTime inicio = EncodeDate(2024, 3, 1);
    // The end date has a time of 23:59, but the expected query holds only 2024-03-31, so only the
    // date part is sent.
    const TDateTime fim = EncodeDateTime(2024, 3, 31, 23, 59, 0, 0);
    struct Case
    {
        const char *name;
        std::function<void(C &)> setup;
        QByteArray query;
    };
    // Zero and negative dates send nothing. A value of only spaces and tabs is dropped, but "
    // 1234" keeps its leading space as %20. Status -1 is sent while 0 is not, so zero counts as
    // unset. Page and Limit never reach this query.
    const Case cases[] = {
        {"none", [](C &) {}, ""},
        {"period", [&](C &c) { c.DataInicio(inicio).DataFim(fim); }, "dataInicio=2024-03-01&dataFim=2024-03-31"},
        {"zero and negative dates", [](C &c) { c.DataInicio(0).DataFim(-3); }, ""},
        {"blank value", [](C &c) { c.Valor(" \t "); }, ""},
        {"value kept untrimmed", [](C &c) { c.Valor(" 1234"); }, "valorConsultado=%201234"},
        {"negative status", [](C &c) { c.Status(-1); }, "status=-1"},
        {"zero status", [](C &c) { c.Status(0); }, ""},
        {"one type twice",
         [](C &c) {
             // Adding the same type twice yields a single tipo entry, not
             // "tcdUltimoNSU,tcdUltimoNSU".
             c.AddTipo(TCVTipoConsultaDistribuicao::tcdUltimoNSU).AddTipo(TCVTipoConsultaDistribuicao::tcdUltimoNSU);
         },
         "tipo=tcdUltimoNSU"},
        {"paging is not sent", [](C &c) { c.Page(3).Limit(20); }, ""},
        {"everything",
         [&](C &c) {
             // The setters are called in a scrambled order, yet the query keeps a fixed order:
             // dataInicio, dataFim, valorConsultado, status, tipo. The types are joined in the
             // order added, with the comma encoded as %2C.
             c.AddTipo(TCVTipoConsultaDistribuicao::tcdChaveEletronica)
                 .Status(138)
                 .Valor("3524 0312")
                 .AddTipo(TCVTipoConsultaDistribuicao::tcdUltimoNSU)
                 .DataFim(fim)
                 .DataInicio(inicio);
         },
         "dataInicio=2024-03-01&dataFim=2024-03-31&valorConsultado=3524%200312&status=138"
         "&tipo=tcdChaveEletronica%2CtcdUltimoNSU"},
    };
    // The cases share one client. A case with an empty query therefore also shows that the
    // previous case's filters did not carry over.
    for (const Case &item : cases)
        EXPECT_EQ(QueryOf(item.setup), item.query) << item.name;
}

TEST_F(MDeHistoricoConsultaTest, FiltersAreResetAfterSuccessAndFailureButNotByTheControlRecord)
{
    auto setAll = [&] {
        Client()
            .DataInicio(EncodeDate(2024, 3, 1))
            .Status(137)
            .Valor("x")
            .AddTipo(TCVTipoConsultaDistribuicao::tcdNSUEspecifico);
    };
    // dataFim is absent because setAll sets only the start date.
    const QByteArray all = "dataInicio=2024-03-01&valorConsultado=x&status=137&tipo=tcdNSUEspecifico";

    // The control record neither sends nor resets them.
    setAll();
    // The control record sits between setting the filters and the history call. The first history
    // query still carries them all and the second is empty, so only the history call clears them.
    Client().ControleConsultaDistribuicao();
    EXPECT_EQ(QueryOf([](auto &) {}), all);
    EXPECT_EQ(QueryOf([](auto &) {}), "");

    // A failed history request resets them too.
    setAll();
    FService.Script("GET", kHistorico, TFakeAnswer::Json(400, R"({"message":"Período inválido"})"));
    // The error text comes from the "message" field of the 400 body.
    EXPECT_EQ(MessageOf<EKTRestException>([&] { Client().HistoricoDistribuicao(); }), "Período inválido");
    // The route is scripted back to success so the history call inside QueryOf can finish. Its
    // empty query proves that the failed call reset the filters.
    FService.Script("GET", kHistorico, TFakeAnswer::Json(200, "[]"));
    EXPECT_EQ(QueryOf([](auto &) {}), "");

    // And so does a missing company, which sends nothing.
    setAll();
    FClient.IdEmpresa("");
    // The check passes as long as some exception is thrown, whatever its text.
    EXPECT_NE(MessageOf<Exception>([&] { Client().HistoricoDistribuicao(); }), "no exception");
    // The company is restored so that the next history call can send its request.
    FClient.IdEmpresa(QString::fromLatin1(kEmpresa));
    EXPECT_EQ(QueryOf([](auto &) {}), "");
}

TEST_F(MDeHistoricoConsultaTest, AnswersBecomeModels)
{
    const TCarvontelModeloControleConsultaDistribuicaoDFe controle = Client().ControleConsultaDistribuicao();
    EXPECT_EQ(controle.ultimoNSUConsultado, 1234);
    EXPECT_EQ(controle.ultimoNSURetornado, 1230);
    EXPECT_EQ(controle.ultimoNSUDisponivel, 1300);
    // The ISO text "2024-03-05T09:00:00" becomes a TDateTime. retornoUltimaConsulta stays as the
    // raw "137 - Nenhum documento" text.
    EXPECT_EQ(controle.dataUltimaConsulta, EncodeDateTime(2024, 3, 5, 9, 0, 0, 0));
    EXPECT_EQ(controle.retornoUltimaConsulta, "137 - Nenhum documento");
    EXPECT_TRUE(controle.ultimaConsultaErro);

    const QList<TCarvontelModeloHistoricoDistribuicao> historico = Client().HistoricoDistribuicao();
    // ASSERT stops the test before the indexing below if the list size is wrong.
    ASSERT_EQ(historico.size(), 2);
    EXPECT_EQ(historico[0].id, "h1");
    EXPECT_EQ(historico[0].tipo, TCVTipoConsultaDistribuicao::tcdNSUEspecifico);
    EXPECT_EQ(historico[1].tipo, TCVTipoConsultaDistribuicao::tcdChaveEletronica);
    EXPECT_EQ(historico[1].status, 137);

    FService.Script("GET", kHistorico, TFakeAnswer::Json(200, "[]"));
    // An empty JSON array gives an empty list, not an error.
    EXPECT_TRUE(Client().HistoricoDistribuicao().isEmpty());
}

TEST_F(MDeHistoricoConsultaTest, OleGivesTheHistoryGrid)
{
    // Filters apply to the Ole variant as well, as the status=138 query shows.
    Client().Status(138);
    const TKTClientDataSet dataSet = Client().HistoricoDistribuicaoOle();
    EXPECT_EQ(OnlyRequest().Query(), "status=138");

    // The grid names its first column "Id" while the JSON key is "id". Text columns have fixed
    // sizes, and data and status have typed columns with size 0.
    const QList<TKTClientDataSetField> fields = {
        {"Id", TKTFieldType::ftString, 100},    {"tipo", TKTFieldType::ftString, 100},
        {"data", TKTFieldType::ftDateTime, 0},  {"valorConsultado", TKTFieldType::ftString, 100},
        {"status", TKTFieldType::ftInteger, 0}, {"motivo", TKTFieldType::ftString, 255},
    };
    EXPECT_EQ(dataSet.Fields(), fields);
    ASSERT_EQ(dataSet.RecordCount(), 2);
    EXPECT_EQ(dataSet.RowValue(0, 0).toString(), "h1");
    EXPECT_EQ(dataSet.RowValue(0, 1).toString(), "tcdNSUEspecifico");
    EXPECT_EQ(dataSet.RowValue(0, 2).value<TDateTime>(), EncodeDateTime(2024, 3, 4, 8, 15, 0, 0));
    EXPECT_EQ(dataSet.RowValue(0, 3).toString(), "000000000001234");
    EXPECT_EQ(dataSet.RowValue(0, 4).toLongLong(), 138);
    EXPECT_EQ(dataSet.RowValue(1, 5).toString(), "Nenhum documento");

    FService.Script("GET", kHistorico, TFakeAnswer::Json(200, "[]"));
    // An empty answer still gives the full column layout, just with no records.
    const TKTClientDataSet empty = Client().HistoricoDistribuicaoOle();
    EXPECT_EQ(empty.Fields(), fields);
    EXPECT_EQ(empty.RecordCount(), 0);
}
