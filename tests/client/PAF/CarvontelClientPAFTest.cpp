/*
 * Exercises the PAF client family against a scripted fake service, checking what each call sends
 * and what it makes of the answer. SetUp gives the NFC-e and NFS-e environments different values,
 * so the ambiente each operation sends shows which register it belongs to. Queries runs a list of
 * calls on the same clients and records the query string each one sent, swallowing REST errors;
 * with it the tests show that fluent filters go out once, in a fixed order, and are cleared by the
 * call that used them. Other tests cover route encoding, request bodies, answer parsing, error
 * messages and a missing company id.
 */
#include "tests/client/ResourceClientFixture.h"

#include "client/PAF/Carvontel.Client.PAF.Arquivo.h"
#include "client/PAF/Carvontel.Client.PAF.DAVD2.h"
#include "client/PAF/Carvontel.Client.PAF.DAVD3.h"
#include "client/PAF/Carvontel.Client.PAF.DAVD4.h"
#include "client/PAF/Carvontel.Client.PAF.Empresa.h"
#include "client/PAF/Carvontel.Client.PAF.EmpresaDesenvolvedora.h"
#include "client/PAF/Carvontel.Client.PAF.EstoqueE2.h"
#include "client/PAF/Carvontel.Client.PAF.MercadoriaP2.h"
#include "client/PAF/Carvontel.Client.PAF.NFCeContingenciaJ2.h"
#include "client/PAF/Carvontel.Client.PAF.NFCeEmitidaJ1.h"
#include "client/PAF/Carvontel.Client.PAF.PagamentoA2.h"
#include "client/PAF/Carvontel.Client.PAF.TotalizacaoArquivoZ9.h"
#include "client/PAF/Carvontel.Client.PAF.TotalizacaoVendasZ4.h"
#include "client/PAF/Carvontel.Client.PAF.h"

namespace
{
// Company-scoped prefix; the developer company's route is built without it.
const QByteArray kPAF = "/paf/v1/empresa/" + kEmpresa;

// Route of one register under the company prefix, e.g. Rota("davD2") is kPAF + "/davD2".
QByteArray Rota(const char *ARegistro)
{
    return kPAF + "/" + ARegistro;
}
} // namespace

class CarvontelClientPAFTest : public ResourceClientFixture
{
protected:
    void SetUp() override
    {
        ResourceClientFixture::SetUp();
        // Told apart by the environment each register sends.
        FClient.AmbienteNFCe(TCVAmbiente::taProducao).AmbienteNFSe(TCVAmbiente::taHomologacao);
    }

    TCarvontelClientPAF &PAF() { return FClient.PAF(); }

    // The query each call sends, the calls following one another on the same client; every answer
    // of the route is AAnswer.
    QByteArrayList Queries(const QByteArray &AMethod, const QByteArray &APath, const QList<std::function<void()>> &ACalls,
                           const TFakeAnswer &AAnswer = TFakeAnswer::Json(200, "[]"))
    {
        // One script serves every call in ACalls, so all of them get the same answer.
        FService.Script(AMethod, APath, AAnswer);
        QByteArrayList queries;
        for (const auto &call : ACalls) {
            // Cleared before each call so LastSent returns this call's request and not an earlier
            // one.
            FService.ClearRequests();
            // Error answers are swallowed so a failed call still yields its query; this is how
            // filters are shown to clear after a 500 or 404.
            try {
                call();
            } catch (const EKTRestException &) {
            }
            // The part after '?', empty when the call sent no filters.
            queries << LastSent().Query();
        }
        return queries;
    }
};

TEST_F(CarvontelClientPAFTest, TheFamilyMakesEachClientOnceOnFirstUse)
{
    // Each accessor returns the same object every time, so filters set through one reference are
    // seen by the next call.
    EXPECT_EQ(&FClient.PAF(), &FClient.PAF());
    EXPECT_EQ(&PAF().Arquivo(), &PAF().Arquivo());
    EXPECT_EQ(&PAF().Empresa(), &PAF().Empresa());
    EXPECT_EQ(&PAF().EmpresaDesenvolvedora(), &PAF().EmpresaDesenvolvedora());
    EXPECT_EQ(&PAF().DAVD2(), &PAF().DAVD2());
    EXPECT_EQ(&PAF().DAVD3(), &PAF().DAVD3());
    EXPECT_EQ(&PAF().DAVD4(), &PAF().DAVD4());
    EXPECT_EQ(&PAF().EstoqueE2(), &PAF().EstoqueE2());
    EXPECT_EQ(&PAF().PagamentoA2(), &PAF().PagamentoA2());
    EXPECT_EQ(&PAF().MercadoriaP2(), &PAF().MercadoriaP2());
    EXPECT_EQ(&PAF().NFCeEmitidaJ1(), &PAF().NFCeEmitidaJ1());
    EXPECT_EQ(&PAF().NFCeContingenciaJ2(), &PAF().NFCeContingenciaJ2());
    EXPECT_EQ(&PAF().TotalizacaoVendasZ4(), &PAF().TotalizacaoVendasZ4());
    EXPECT_EQ(&PAF().TotalizacaoArquivoZ9(), &PAF().TotalizacaoArquivoZ9());

    // A family of its own with only some clients made goes away cleanly.
    TCarvontelClientPAF familia(&FClient);
    familia.DAVD3().NumeroDAV("1");
    familia.Arquivo();
}

TEST_F(CarvontelClientPAFTest, EachOperationSendsItsRequestWithTheEnvironmentOfItsRegister)
{
    // Default-built models, since only routes, methods and headers are checked here.
    TCarvontelModeloPAFDAVD2 d2;
    TCarvontelModeloPAFDAVD3 d3;
    TCarvontelModeloPAFDAVD4 d4;
    TCarvontelModeloPAFEstoqueE2 e2;
    TCarvontelModeloPAFMercadoriaP2 p2;
    TCarvontelModeloPAFArquivo arquivo;
    // The file's tipo and dates become the download route segments taNFCe/2024-01-01/2024-01-31.
    arquivo.tipo = TCVTipoArquivoPAF::taNFCe;
    arquivo.dataInicio = EncodeDate(2024, 1, 1);
    arquivo.dataFim = EncodeDate(2024, 1, 31);
    // Has a time of day, yet the routes and queries below carry only 2024-03-05.
    const TDateTime dia = EncodeDateTime(2024, 3, 5, 14, 30, 0, 0);
    // List operations are given an empty array to parse.
    const TFakeAnswer lista = TFakeAnswer::Json(200, "[]");

    // Registers of the NFC-e environment.
    RunEndpoints(
        {
            {"Empresa.Buscar", [&] { PAF().Empresa().Buscar(); }, "GET", kPAF},
            {"EmpresaDesenvolvedora.Buscar", [&] { PAF().EmpresaDesenvolvedora().Buscar(); }, "GET",
             "/paf/v1/empresaDesenvolvedora"},
            {"D2.Salvar", [&] { PAF().DAVD2().Salvar(d2); }, "POST", Rota("davD2")},
            {"D2.Buscar", [&] { PAF().DAVD2().Buscar("000123"); }, "GET", Rota("davD2") + "/000123"},
            {"D2.Listar", [&] { PAF().DAVD2().Listar(dia, EncodeDate(2024, 3, 6)); }, "GET",
             Rota("davD2") + "?dataDAVInicio=2024-03-05&dataDAVFim=2024-03-06", {}, {}, lista},
            {"D3.Salvar", [&] { PAF().DAVD3().Salvar(d3); }, "POST", Rota("davD3")},
            {"D3.Buscar", [&] { PAF().DAVD3().Buscar("000123", "item-7"); }, "GET", Rota("davD3") + "/000123/item-7"},
            {"D3.Listar", [&] { PAF().DAVD3().Listar(); }, "GET", Rota("davD3"), {}, {}, lista},
            {"D4.Salvar", [&] { PAF().DAVD4().Salvar(d4); }, "POST", Rota("davD4")},
            {"D4.Buscar", [&] { PAF().DAVD4().Buscar("000123", "item-7"); }, "GET", Rota("davD4") + "/000123/item-7"},
            {"D4.Listar", [&] { PAF().DAVD4().Listar(); }, "GET", Rota("davD4"), {}, {}, lista},
            {"E2.Salvar", [&] { PAF().EstoqueE2().Salvar(e2); }, "POST", Rota("estoqueE2")},
            {"E2.Buscar", [&] { PAF().EstoqueE2().Buscar("prod-1", dia); }, "GET",
             Rota("estoqueE2") + "/prod-1/2024-03-05"},
            {"E2.Listar", [&] { PAF().EstoqueE2().Listar(dia); }, "GET", Rota("estoqueE2") + "?dataEstoque=2024-03-05",
             {}, {}, lista},
            {"P2.Salvar", [&] { PAF().MercadoriaP2().Salvar(p2); }, "POST", Rota("mercadoriaP2")},
            {"P2.Buscar", [&] { PAF().MercadoriaP2().Buscar("prod-1"); }, "GET", Rota("mercadoriaP2") + "/prod-1"},
            {"P2.Listar", [&] { PAF().MercadoriaP2().Listar(); }, "GET", Rota("mercadoriaP2"), {}, {}, lista},
            {"Arquivo.Listar", [&] { PAF().Arquivo().Listar(); }, "GET", Rota("arquivo"), {}, {}, lista},
            {"Arquivo.Gerar", [&] { PAF().Arquivo().Gerar(arquivo, true); }, "POST", Rota("arquivo"),
             {{"reprocessar", "true"}}},
            {"Arquivo.Download", [&] { PAF().Arquivo().Download(arquivo); }, "GET",
             Rota("arquivo") + "/taNFCe/2024-01-01/2024-01-31", {{"Accept", "text/plain"}}, {},
             FakeTextAnswer(200, "PAF", "text/plain")},
        },
        "taProducao");

    // Registers of the NFS-e environment.
    RunEndpoints(
        {
            {"A2.Listar", [&] { PAF().PagamentoA2().Listar(); }, "GET", Rota("pagamentoA2"), {}, {}, lista},
            {"J1.Listar", [&] { PAF().NFCeEmitidaJ1().Listar(); }, "GET", Rota("nfceEmitidaJ1"), {}, {}, lista},
            {"J2.Listar", [&] { PAF().NFCeContingenciaJ2().Listar(); }, "GET", Rota("nfceContingenciaJ2"), {}, {},
             lista},
            {"Z4.Listar", [&] { PAF().TotalizacaoVendasZ4().Listar(); }, "GET", Rota("totalizacaoVendasZ4"), {}, {},
             lista},
            {"Z9.Buscar", [&] { PAF().TotalizacaoArquivoZ9().Buscar(); }, "GET",
             Rota("totalizacaoArquivoZ9") + "?dataEmissaoInicio=1899-12-30&dataEmissaoFim=1899-12-30"},
        },
        "taHomologacao");
}

TEST_F(CarvontelClientPAFTest, ListFiltersAreSentInOrderAndClearedByTheCall)
{
    // Its 08:00 time is dropped in the query, which carries 2024-02-01.
    const TDateTime inicio = EncodeDateTime(2024, 2, 1, 8, 0, 0, 0);
    const TDateTime fim = EncodeDate(2024, 2, 29);
    struct Case
    {
        const char *name;
        QByteArray path;
        std::function<void()> filtrar;
        std::function<void()> listar;
        QByteArray query;
    };
    // Setters are called in scrambled order, yet each register sends its own fixed order: D3 sends
    // numeroDAV, _id, then the two dates. Values are percent-encoded (" x" as %20x, "a&b" as
    // a%26b), fpNull and a note number of 0 are left out, and 12.5 stays 12.5.
    const Case cases[] = {
        {"D3", Rota("davD3"),
         [&] { PAF().DAVD3().DataInclusaoItemFim(fim)._Id(" x").DataInclusaoItemInicio(inicio).NumeroDAV("12"); },
         [&] { PAF().DAVD3().Listar(); },
         "numeroDAV=12&_id=%20x&dataInclusaoItemInicio=2024-02-01&dataInclusaoItemFim=2024-02-29"},
        {"D3 number alone", Rota("davD3"), [&] { PAF().DAVD3().NumeroDAV("12"); },
         [&] { PAF().DAVD3().Listar(); }, "numeroDAV=12"},
        {"D4", Rota("davD4"),
         [&] { PAF().DAVD4().DataAlteracaoInicio(inicio).DataAlteracaoFim(fim).NumeroDAV("7")._Id("a&b"); },
         [&] { PAF().DAVD4().Listar(); },
         "numeroDAV=7&_id=a%26b&dataAlteracaoInicio=2024-02-01&dataAlteracaoFim=2024-02-29"},
        {"A2", Rota("pagamentoA2"),
         [&] { PAF().PagamentoA2().MeioPagamento(TCVFormaPagamento::fpPIX).DataFim(fim).DataInicio(inicio); },
         [&] { PAF().PagamentoA2().Listar(); }, "dataInicio=2024-02-01&dataFim=2024-02-29&meioPagamento=fpPIX"},
        {"A2 without a means of payment", Rota("pagamentoA2"),
         [&] { PAF().PagamentoA2().MeioPagamento(TCVFormaPagamento::fpNull).DataInicio(inicio); },
         [&] { PAF().PagamentoA2().Listar(); }, "dataInicio=2024-02-01"},
        {"J1", Rota("nfceEmitidaJ1"),
         [&] {
             PAF().NFCeEmitidaJ1().NumeroNota(123).ChaveEletronica("3524").Serie("1").DataEmissaoFim(fim)
                 .DataEmissaoInicio(inicio);
         },
         [&] { PAF().NFCeEmitidaJ1().Listar(); },
         "dataEmissaoInicio=2024-02-01&dataEmissaoFim=2024-02-29&serie=1&chaveEletronica=3524&numeroNota=123"},
        {"J1 number 0", Rota("nfceEmitidaJ1"), [&] { PAF().NFCeEmitidaJ1().NumeroNota(0).Serie("2"); },
         [&] { PAF().NFCeEmitidaJ1().Listar(); }, "serie=2"},
        {"J2 fractional number", Rota("nfceContingenciaJ2"),
         [&] { PAF().NFCeContingenciaJ2().NumeroNota(12.5).DataEmissaoInicio(inicio); },
         [&] { PAF().NFCeContingenciaJ2().Listar(); }, "dataEmissaoInicio=2024-02-01&numeroNota=12.5"},
        {"Z4", Rota("totalizacaoVendasZ4"),
         [&] { PAF().TotalizacaoVendasZ4().DataEmissaoFim(fim).DataEmissaoInicio(inicio); },
         [&] { PAF().TotalizacaoVendasZ4().Listar(); }, "dataEmissaoInicio=2024-02-01&dataEmissaoFim=2024-02-29"},
        {"Arquivo", Rota("arquivo"),
         [&] { PAF().Arquivo().Tipo(TCVTipoArquivoPAF::taBlocoZ).DataFim(fim).DataInicio(inicio); },
         [&] { PAF().Arquivo().Listar(); }, "dataInicio=2024-02-01&dataFim=2024-02-29&tipo=taBlocoZ"},
        {"Arquivo type alone", Rota("arquivo"), [&] { PAF().Arquivo().Tipo(TCVTipoArquivoPAF::taBlocoZ); },
         [&] { PAF().Arquivo().Listar(); }, "tipo=taBlocoZ"},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        // Sent once, then gone; the same after an error answer.
        for (const TFakeAnswer &answer :
             {TFakeAnswer::Json(200, "[]"), TFakeAnswer::Json(500, R"({"message":"Falha"})")}) {
            item.filtrar();
            // Two listings in a row: the first carries the filters and the second sends an empty
            // query, showing the call cleared them even when it failed.
            EXPECT_EQ(Queries("GET", item.path, {item.listar, item.listar}, answer), QByteArrayList({item.query, ""}));
        }
    }
}

TEST_F(CarvontelClientPAFTest, Z9SendsBothDatesAlwaysAndClearsThem)
{
    const QByteArray path = Rota("totalizacaoArquivoZ9");
    auto &z9 = PAF().TotalizacaoArquivoZ9();
    // The 10:00 time is dropped; the start goes as 2024-01-01.
    z9.DataEmissaoInicio(EncodeDateTime(2024, 1, 1, 10, 0, 0, 0));
    // Buscar always sends both dates; an unset one goes as 1899-12-30, and after each Buscar both
    // are reset, so the second call sends two of them.
    EXPECT_EQ(Queries("GET", path, {[&] { z9.DataEmissaoFim(EncodeDate(2024, 1, 31)).Buscar(); }, [&] { z9.Buscar(); }},
                      TFakeAnswer::Json(200, "{}")),
              QByteArrayList({"dataEmissaoInicio=2024-01-01&dataEmissaoFim=2024-01-31",
                              "dataEmissaoInicio=1899-12-30&dataEmissaoFim=1899-12-30"}));
    // With only a start and a 404 answer, the end goes as 1899-12-30 and the start is still
    // cleared for the next call.
    z9.DataEmissaoInicio(EncodeDate(2024, 1, 1));
    EXPECT_EQ(Queries("GET", path, {[&] { z9.Buscar(); }, [&] { z9.Buscar(); }}, TFakeAnswer::Json(404, "{}")),
              QByteArrayList({"dataEmissaoInicio=2024-01-01&dataEmissaoFim=1899-12-30",
                              "dataEmissaoInicio=1899-12-30&dataEmissaoFim=1899-12-30"}));
}

TEST_F(CarvontelClientPAFTest, ArgumentListsAreSentWhateverTheirValue)
{
    const TDateTime dia = EncodeDate(2024, 3, 5);
    auto &d2 = PAF().DAVD2();
    auto &e2 = PAF().EstoqueE2();
    // Listar's date arguments are always sent, a zero as 1899-12-30, unlike optional filters,
    // which are left out when unset.
    EXPECT_EQ(Queries("GET", Rota("davD2"),
                      {[&] { d2.Listar(dia, 0); }, [&] { d2.Listar(0, dia); }, [&] { d2.Listar(0, 0); }}),
              QByteArrayList({"dataDAVInicio=2024-03-05&dataDAVFim=2024-03-05",
                              "dataDAVInicio=1899-12-30&dataDAVFim=2024-03-05",
                              "dataDAVInicio=1899-12-30&dataDAVFim=1899-12-30"}));
    EXPECT_EQ(Queries("GET", Rota("estoqueE2"), {[&] { e2.Listar(0); }}), QByteArrayList({"dataEstoque=1899-12-30"}));
    // Buscar puts a zero date into the route the same way.
    FService.Script("GET", Rota("estoqueE2") + "/prod-1/1899-12-30", TFakeAnswer::Json(200, "{}"));
    e2.Buscar("prod-1", 0);
    EXPECT_EQ(LastSent().Target, Rota("estoqueE2") + "/prod-1/1899-12-30");
}

TEST_F(CarvontelClientPAFTest, RouteArgumentsStayOneSegment)
{
    // Each argument is percent-encoded as a single path segment: '/', '?', '=' and '#' cannot
    // change the route or add a query, ".." stays inside its segment, an empty argument leaves an
    // empty segment and non-ASCII text goes as UTF-8 bytes.
    const struct
    {
        std::function<void()> call;
        QByteArray target;
    } cases[] = {
        {[&] { PAF().DAVD2().Buscar("12/34"); }, Rota("davD2") + "/12%2F34"},
        {[&] { PAF().DAVD3().Buscar("1?x=2", "a#b"); }, Rota("davD3") + "/1%3Fx%3D2/a%23b"},
        {[&] { PAF().DAVD4().Buscar("", "id"); }, Rota("davD4") + "//id"},
        {[&] { PAF().MercadoriaP2().Buscar("../empresa"); }, Rota("mercadoriaP2") + "/..%2Fempresa"},
        {[&] { PAF().EstoqueE2().Buscar("ç é", EncodeDate(2024, 1, 2)); },
         Rota("estoqueE2") + "/%C3%A7%20%C3%A9/2024-01-02"},
    };
    for (const auto &item : cases) {
        FService.Script("GET", item.target, TFakeAnswer::Json(200, "{}"));
        FService.ClearRequests();
        item.call();
        // The target is compared raw, encoding included.
        EXPECT_EQ(LastSent().Target, item.target);
    }
}

TEST_F(CarvontelClientPAFTest, SalvarSendsTheModelWithEveryMember)
{
    FService.Script("POST", Rota("davD4"), TFakeAnswer::Json(201, "{}"));
    TCarvontelModeloPAFDAVD4 d4;
    d4.numeroDAV = "000123";
    d4.dataAlteracao = EncodeDateTime(2024, 3, 5, 9, 15, 0, 0);
    // Currency is sent as a JSON number and reads back as 10.5.
    d4.valorUnitario = Currency::FromDouble(10.5);
    // Enumerations are sent by name, as "taExclusao".
    d4.tipoAlteracao = TCVTipoAlteracao::taExclusao;
    PAF().DAVD4().Salvar(d4);
    const TFakeRequest request = LastSent();
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    const QJsonObject body = request.Json();
    EXPECT_EQ(body.value("numeroDAV").toString(), "000123");
    // The date goes as ISO text with no zone suffix.
    EXPECT_EQ(body.value("dataAlteracao").toString(), "2024-03-05T09:15:00");
    EXPECT_EQ(body.value("valorUnitario").toDouble(), 10.5);
    EXPECT_EQ(body.value("tipoAlteracao").toString(), "taExclusao");
    // Empty members go too; the write-only time of day does not.
    EXPECT_EQ(body.value("_id").toString("absent"), "");
    EXPECT_EQ(body.value("quantidade").toDouble(-1), 0);
    EXPECT_EQ(body.value("indicadorCancelamento").toBool(true), false);
    EXPECT_FALSE(body.contains("horaAlteracao"));
}

TEST_F(CarvontelClientPAFTest, AnswersBecomeModelsAndLists)
{
    FService.Script("GET", Rota("davD2") + "/000123",
                    TFakeAnswer::Json(200, R"({"numeroDAV":"000123","dataDAV":"2024-03-05T10:00:00","valorTotal":99.9})"));
    // Buscar parses one object into a model; the JSON number becomes Currency.
    const TCarvontelModeloPAFDAVD2 d2 = PAF().DAVD2().Buscar("000123");
    EXPECT_EQ(d2.numeroDAV, "000123");
    EXPECT_EQ(d2.dataDAV, EncodeDateTime(2024, 3, 5, 10, 0, 0, 0));
    EXPECT_EQ(d2.valorTotal, Currency::FromDouble(99.9));

    // Here horaAlteracao is in hh:mm:ss form, still joined to dataAlteracao; the packet test uses
    // the hhmmss form.
    FService.Script("GET", Rota("davD4"),
                    TFakeAnswer::Json(200, R"([{"_id":"a","dataAlteracao":"2024-03-05T00:00:00","horaAlteracao":"14:30:15",
                                                "tipoAlteracao":"taAlteracao"},{"_id":"b"}])"));
    const QList<TCarvontelModeloPAFDAVD4> d4 = PAF().DAVD4().Listar();
    ASSERT_EQ(d4.size(), 2);
    EXPECT_EQ(d4[0]._id, "a");
    EXPECT_EQ(d4[0].dataAlteracao, EncodeDateTime(2024, 3, 5, 14, 30, 15, 0));
    EXPECT_EQ(d4[0].tipoAlteracao, TCVTipoAlteracao::taAlteracao);
    EXPECT_EQ(d4[1]._id, "b");
    // An element with no tipoAlteracao gets taInclusao.
    EXPECT_EQ(d4[1].tipoAlteracao, TCVTipoAlteracao::taInclusao);

    FService.Script("GET", "/paf/v1/empresaDesenvolvedora",
                    TFakeAnswer::Json(200, R"({"cnpj":"11222333000144","versaoPAF":"2.0"})"));
    const TCarvontelModeloPAFEmpresaDesenvolvedora dev = PAF().EmpresaDesenvolvedora().Buscar();
    EXPECT_EQ(dev.cnpj, "11222333000144");
    EXPECT_EQ(dev.versaoPAF, "2.0");

    // A list route that answers something other than an array.
    FService.Script("GET", Rota("mercadoriaP2"), TFakeAnswer::Json(200, R"({"_id":"x"})"));
    EXPECT_THROW(PAF().MercadoriaP2().Listar(), EInvalidCast);
}

TEST_F(CarvontelClientPAFTest, ErrorAnswersCarryTheServiceMessage)
{
    // Starts capturing FEvents so the error event can be checked below.
    RecordEvents();
    FService.Script("GET", Rota("davD2") + "/9", TFakeAnswer::Json(404, R"({"message":"DAV não encontrado"})"));
    try {
        PAF().DAVD2().Buscar("9");
        ADD_FAILURE() << "no exception";
    } catch (const EKTRestException &error) {
        EXPECT_EQ(error.StatusCode(), 404);
        EXPECT_EQ(error.Message(), "DAV não encontrado");
    }
    // The failure is also reported as an event carrying the service message.
    EXPECT_TRUE(FEvents.contains("error: DAV não encontrado"));
}

TEST_F(CarvontelClientPAFTest, WithoutACompanyNothingIsSentAndFiltersAreStillCleared)
{
    FService.Script("GET", "/paf/v1/empresaDesenvolvedora", TFakeAnswer::Json(200, "{}"));
    // With an empty company id every company-scoped call fails with kSemEmpresa before any request
    // is sent.
    FClient.IdEmpresa("");
    // Several calls chain a filter before the failing operation, to show the filters are dropped
    // anyway.
    const QList<std::function<void()>> calls = {
        [&] { PAF().Empresa().Buscar(); },
        [&] { PAF().DAVD2().Buscar("1"); },
        [&] { PAF().DAVD3().NumeroDAV("1").Listar(); },
        [&] { PAF().EstoqueE2().Listar(1); },
        [&] { PAF().MercadoriaP2().Salvar({}); },
        [&] { PAF().NFCeEmitidaJ1().Serie("1").Listar(); },
        [&] { PAF().TotalizacaoArquivoZ9().DataEmissaoInicio(1).Buscar(); },
        [&] { PAF().Arquivo().Tipo(TCVTipoArquivoPAF::taNFCe).Listar(); },
    };
    for (const auto &call : calls)
        EXPECT_EQ(MessageOf<Exception>(call), kSemEmpresa);
    EXPECT_TRUE(FService.Requests().isEmpty());

    // The developer company needs none.
    PAF().EmpresaDesenvolvedora().Buscar();
    EXPECT_EQ(LastSent().Target, "/paf/v1/empresaDesenvolvedora");
    EXPECT_EQ(LastSent().Header("ambiente"), "taProducao");

    // The filters given before the failures are gone.
    FClient.IdEmpresa(QString::fromLatin1(kEmpresa));
    EXPECT_EQ(Queries("GET", Rota("davD3"), {[&] { PAF().DAVD3().Listar(); }}), QByteArrayList({""}));
    EXPECT_EQ(Queries("GET", Rota("nfceEmitidaJ1"), {[&] { PAF().NFCeEmitidaJ1().Listar(); }}), QByteArrayList({""}));
    EXPECT_EQ(Queries("GET", Rota("arquivo"), {[&] { PAF().Arquivo().Listar(); }}), QByteArrayList({""}));
    EXPECT_EQ(Queries("GET", Rota("totalizacaoArquivoZ9"), {[&] { PAF().TotalizacaoArquivoZ9().Buscar(); }},
                      TFakeAnswer::Json(200, "{}")),
              QByteArrayList({"dataEmissaoInicio=1899-12-30&dataEmissaoFim=1899-12-30"}));
}
