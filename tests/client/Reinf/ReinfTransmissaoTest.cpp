/*
 * Tests the EFD-Reinf client's closing and reopening, transmission, transmitted-event and R1000
 * operations against the fixture's fake service. The first test sends every operation through
 * RunTable, which scripts a 200 answer on each route and checks the one request it produced. The
 * other tests script routes themselves with FService.Script and look at returned values or at
 * LastRequest, which works because the login, when one happens, goes out before the resource
 * request. Together they cover zero period members, answers that are not the expected JSON shape,
 * month validation, percent-encoding of arguments and the exceptions raised for service errors or
 * a missing company.
 */
#include "tests/client/Reinf/ReinfTestSupport.h"

#include "client/Reinf/Carvontel.Client.Reinf.FechamentoReaberturaR2000.h"
#include "client/Reinf/Carvontel.Client.Reinf.FechamentoReaberturaR4000.h"
#include "client/Reinf/Carvontel.Client.Reinf.Transmissao.h"
#include "client/Reinf/Carvontel.Client.Reinf.TransmissaoEvento.h"
#include "client/Reinf/Carvontel.Client.Reinf.TransmissaoR1000.h"
#include "platform/Exceptions.h"

namespace
{
// Route prefixes under the fixture's company; targets are compared byte for byte, so these must
// match what the client builds exactly.
const QByteArray kTransmissao = kReinf + "/transmissao";
const QByteArray kEvento = kReinf + "/transmissaoEvento";
const QByteArray kR1000 = kReinf + "/transmissaoR1000";

// Sets only ano and mes, so with both non-zero the body must parse to the same object as the
// table's periodo.
TCarvontelModeloReinfTransmissaoEnvio Envio(int AAno, int AMes)
{
    TCarvontelModeloReinfTransmissaoEnvio envio;
    envio.ano = AAno;
    envio.mes = AMes;
    return envio;
}
} // namespace

using ReinfTransmissaoTest = ReinfFixture;

// RunTable sets the Carvontel environment to homologação and the Reinf one to produção, then
// expects "ambiente: taProducao" on every request, so the header follows the Reinf setting.
TEST_F(ReinfTransmissaoTest, EachOperationSendsItsRequest)
{
    // RunTable compares parsed JSON objects, so the member order written here need not match the
    // client's.
    const QByteArray periodo = R"({"mes": 3, "ano": 2024})";
    // Cases worth noting: Listar(2024, 2) ends on 2024-02-29 because 2024 is a leap year, and
    // Listar(2023, 12) ends on 12-31 of the same year. A zero TDateTime drops its query parameter,
    // so zero start with a real end gives only dataFim. A filial of only blanks sends no header,
    // while " 0001 " keeps its spaces as %20. Excluir(Envio(0, 3)) puts the 0 into the route
    // unchanged. Consultar by period sends periodoExato as true or false, and RunTable fails any
    // case that sends filialNumeroDocumento or periodoExato without listing it.
    RunTable({
        {"R2000.Consulta", [](auto &r) { r.FechamentoReaberturaR2000().Consulta(2024, 3); }, "GET",
         kReinf + "/fechamentoR2000/ano/2024/mes/3"},
        {"R2000.Fechamento", [](auto &r) { r.FechamentoReaberturaR2000().Fechamento(Envio(2024, 3)); }, "POST",
         kReinf + "/fechamentoR2000", "{}", {}, periodo},
        {"R2000.Fechamento (ano, mes)", [](auto &r) { r.FechamentoReaberturaR2000().Fechamento(2024, 3); }, "POST",
         kReinf + "/fechamentoR2000", "{}", {}, periodo},
        {"R2000.Reabertura", [](auto &r) { r.FechamentoReaberturaR2000().Reabertura(Envio(2024, 3)); }, "POST",
         kReinf + "/reaberturaR2000", "{}", {}, periodo},
        {"R2000.Reabertura (ano, mes)", [](auto &r) { r.FechamentoReaberturaR2000().Reabertura(2024, 3); }, "POST",
         kReinf + "/reaberturaR2000", "{}", {}, periodo},
        {"R4000.Consulta", [](auto &r) { r.FechamentoReaberturaR4000().Consulta(2023, 12); }, "GET",
         kReinf + "/fechamentoR4000/ano/2023/mes/12"},
        {"R4000.Fechamento", [](auto &r) { r.FechamentoReaberturaR4000().Fechamento(Envio(2024, 3)); }, "POST",
         kReinf + "/fechamentoR4000", "{}", {}, periodo},
        {"R4000.Fechamento (ano, mes)", [](auto &r) { r.FechamentoReaberturaR4000().Fechamento(2024, 3); }, "POST",
         kReinf + "/fechamentoR4000", "{}", {}, periodo},
        {"R4000.Reabertura", [](auto &r) { r.FechamentoReaberturaR4000().Reabertura(Envio(2024, 3)); }, "POST",
         kReinf + "/reaberturaR4000", "{}", {}, periodo},
        {"R4000.Reabertura (ano, mes)", [](auto &r) { r.FechamentoReaberturaR4000().Reabertura(2024, 3); }, "POST",
         kReinf + "/reaberturaR4000", "{}", {}, periodo},

        {"Transmissao.Consultar", [](auto &r) { r.Transmissao().Consultar("t-1"); }, "GET", kTransmissao + "/t-1"},
        {"Transmissao.LancamentosFederais", [](auto &r) { r.Transmissao().LancamentosFederais("t-1", "e-2"); },
         "GET", kTransmissao + "/t-1/transmissaoEvento/e-2/lancamentoFederal", "[]"},
        {"Transmissao.LancamentosPrevidenciarios",
         [](auto &r) { r.Transmissao().LancamentosPrevidenciarios("t-1", "e-2"); }, "GET",
         kTransmissao + "/t-1/transmissaoEvento/e-2/lancamentoPrevidenciario", "[]"},
        {"Transmissao.Listar (datas)",
         [](auto &r) { r.Transmissao().Listar(EncodeDate(2024, 1, 10), EncodeDate(2024, 2, 20)); }, "GET",
         kTransmissao + "?dataInicio=2024-01-10&dataFim=2024-02-20", "[]"},
        {"Transmissao.Listar (datas zero)", [](auto &r) { r.Transmissao().Listar(TDateTime(0), TDateTime(0)); },
         "GET", kTransmissao, "[]"},
        {"Transmissao.Listar (so fim)", [](auto &r) { r.Transmissao().Listar(TDateTime(0), EncodeDate(2024, 2, 20)); },
         "GET", kTransmissao + "?dataFim=2024-02-20", "[]"},
        {"Transmissao.Listar (ano, mes)", [](auto &r) { r.Transmissao().Listar(2024, 2); }, "GET",
         kTransmissao + "?dataInicio=2024-02-01&dataFim=2024-02-29", "[]"},
        {"Transmissao.Listar (dezembro)", [](auto &r) { r.Transmissao().Listar(2023, 12); }, "GET",
         kTransmissao + "?dataInicio=2023-12-01&dataFim=2023-12-31", "[]"},
        {"Transmissao.TransmitirPeriodo", [](auto &r) { r.Transmissao().TransmitirPeriodo(Envio(2024, 3), ""); },
         "POST", kTransmissao, "{}", {}, periodo},
        {"Transmissao.TransmitirPeriodo (filial)",
         [](auto &r) { r.Transmissao().TransmitirPeriodo(2024, 3, "11222333000181"); }, "POST", kTransmissao, "{}",
         {"filialNumeroDocumento: 11222333000181"}, periodo},
        {"Transmissao.TransmitirPeriodo (filial em branco)",
         [](auto &r) { r.Transmissao().TransmitirPeriodo(2024, 3, " \t "); }, "POST", kTransmissao, "{}", {},
         periodo},
        {"Transmissao.TransmitirPeriodo (filial entre brancos)",
         [](auto &r) { r.Transmissao().TransmitirPeriodo(2024, 3, " 0001 "); }, "POST", kTransmissao, "{}",
         {"filialNumeroDocumento: %200001%20"}, periodo},

        {"TransmissaoEvento.Consultar", [](auto &r) { r.TransmissaoEvento().Consultar("e-2"); }, "GET",
         kEvento + "/e-2"},
        {"TransmissaoEvento.Excluir", [](auto &r) { r.TransmissaoEvento().Excluir("e-2"); }, "DELETE",
         kEvento + "/e-2"},
        {"TransmissaoEvento.LancamentosFederais", [](auto &r) { r.TransmissaoEvento().LancamentosFederais("e-2"); },
         "GET", kEvento + "/e-2/lancamentoFederal", "[]"},
        {"TransmissaoEvento.LancamentosPrevidenciarios",
         [](auto &r) { r.TransmissaoEvento().LancamentosPrevidenciarios("e-2"); }, "GET",
         kEvento + "/e-2/lancamentoPrevidenciario", "[]"},

        {"R1000.Incluir", [](auto &r) { r.TransmissaoR1000().Incluir(Envio(2024, 3)); }, "POST", kR1000, "{}", {},
         periodo},
        {"R1000.Incluir (ano, mes)", [](auto &r) { r.TransmissaoR1000().Incluir(2024, 3); }, "POST", kR1000, "{}",
         {}, periodo},
        {"R1000.Consultar", [](auto &r) { r.TransmissaoR1000().Consultar("r-9"); }, "GET", kR1000 + "/r-9"},
        {"R1000.Consultar (periodo exato)", [](auto &r) { r.TransmissaoR1000().Consultar(2024, 3, true); }, "GET",
         kR1000 + "/ano/2024/mes/3", "{}", {"periodoExato: true"}},
        {"R1000.Consultar (periodo vigente)", [](auto &r) { r.TransmissaoR1000().Consultar(2024, 3, false); },
         "GET", kR1000 + "/ano/2024/mes/3", "{}", {"periodoExato: false"}},
        {"R1000.Excluir", [](auto &r) { r.TransmissaoR1000().Excluir(Envio(2024, 3)); }, "DELETE",
         kR1000 + "/ano/2024/mes/3"},
        {"R1000.Excluir (ano, mes)", [](auto &r) { r.TransmissaoR1000().Excluir(2024, 11); }, "DELETE",
         kR1000 + "/ano/2024/mes/11"},
        {"R1000.Excluir (periodo vazio)", [](auto &r) { r.TransmissaoR1000().Excluir(Envio(0, 3)); }, "DELETE",
         kR1000 + "/ano/0/mes/3"},
        {"R1000.Importar", [](auto &r) { r.TransmissaoR1000().Importar(); }, "POST", kR1000 + "/importacao"},
    });
}

// Zero acts as "not set" for the period members of a body.
TEST_F(ReinfTransmissaoTest, PeriodMembersOfZeroAreLeftOutOfTheBody)
{
    FService.Script("POST", kReinf + "/fechamentoR2000", TFakeAnswer::Json(200, "{}"));
    Reinf().FechamentoReaberturaR2000().Fechamento(Envio(2024, 0));
    // With mes 0 only ano remains: Envio(2024, 0) gives {"ano": 2024}.
    EXPECT_EQ(LastRequest().Json(), QJsonObject({{"ano", 2024}}));
    Reinf().FechamentoReaberturaR2000().Fechamento(0, 0);
    // Both members zero leaves an empty object, not a body with zeros.
    EXPECT_EQ(LastRequest().Json(), QJsonObject());
}

// Closing operations return a value rather than an optional, so an unusable answer yields a
// default-constructed closing.
TEST_F(ReinfTransmissaoTest, ClosingIsNeverNil)
{
    FService.Script("GET", kReinf + "/fechamentoR2000/ano/2024/mes/3",
                    TFakeAnswer::Json(200, R"({"id": "fc-1", "sequencial": 2, "registro": "r2099",
                                              "situacao": "stTransmitido", "recibo": "R-77"})"));
    const TCarvontelModeloReinfFechamentoPeriodo fechamento = Reinf().FechamentoReaberturaR2000().Consulta(2024, 3);
    EXPECT_EQ(fechamento.id, "fc-1");
    EXPECT_EQ(fechamento.sequencial, 2);
    // The enum members are read from their names in the answer, "r2099" and "stTransmitido".
    EXPECT_EQ(fechamento.registro, TCVReinfRegistro::r2099);
    EXPECT_EQ(fechamento.situacao, TCVReinfSituacaoTransmissao::stTransmitido);
    EXPECT_EQ(fechamento.recibo, "R-77");

    // An empty body, a JSON array and an HTML page are each answered on all three R4000 routes;
    // none may throw, and each must give a closing equal to a default one.
    for (const TFakeAnswer &answer : {TFakeAnswer::Json(200, ""), TFakeAnswer::Json(200, "[]"),
                                      FakeTextAnswer(200, "<html/>", "text/html")}) {
        // Each pass rescripts the routes, so every call in that pass gets the current answer.
        FService.Script("GET", kReinf + "/fechamentoR4000/ano/2024/mes/3", answer);
        FService.Script("POST", kReinf + "/fechamentoR4000", answer);
        FService.Script("POST", kReinf + "/reaberturaR4000", answer);
        EXPECT_EQ(Reinf().FechamentoReaberturaR4000().Consulta(2024, 3), TCarvontelModeloReinfFechamentoPeriodo());
        EXPECT_EQ(Reinf().FechamentoReaberturaR4000().Fechamento(2024, 3), TCarvontelModeloReinfFechamentoPeriodo());
        EXPECT_EQ(Reinf().FechamentoReaberturaR4000().Reabertura(2024, 3), TCarvontelModeloReinfFechamentoPeriodo());
    }
}

// Operations that return one object give std::nullopt unless the answer is a JSON object.
TEST_F(ReinfTransmissaoTest, ObjectsOrNothing)
{
    FService.Script("GET", kTransmissao + "/t-1",
                    TFakeAnswer::Json(200, R"({"id": "t-1", "situacaoR2010": "stEmProcessamento",
                                              "eventosR2010": [{"idEvento": "e-1"}, {"idEvento": "e-2"}]})"));
    const auto transmissao = Reinf().Transmissao().Consultar("t-1");
    ASSERT_TRUE(transmissao.has_value());
    EXPECT_EQ(transmissao->id, "t-1");
    // With situacaoR2010 "stEmProcessamento" in the answer, R2010EmProcessamento must report true.
    EXPECT_TRUE(transmissao->R2010EmProcessamento());
    ASSERT_EQ(transmissao->eventosR2010.size(), 2);
    EXPECT_EQ(transmissao->eventosR2010.at(1).idEvento, "e-2");

    FService.Script("DELETE", kEvento + "/e-2",
                    TFakeAnswer::Json(200, R"({"idEvento": "e-2", "situacao": "stEmExclusao"})"));
    const auto evento = Reinf().TransmissaoEvento().Excluir("e-2");
    ASSERT_TRUE(evento.has_value());
    EXPECT_EQ(evento->situacao, TCVReinfSituacaoTransmissao::stEmExclusao);

    FService.Script("POST", kR1000 + "/importacao",
                    TFakeAnswer::Json(200, R"({"id": "r-9", "classificacaoTributaria": "ctEmpresaDecreto5_436_2005"})"));
    const auto r1000 = Reinf().TransmissaoR1000().Importar();
    ASSERT_TRUE(r1000.has_value());
    EXPECT_EQ(r1000->classificacaoTributaria, TCVReinfClassificacaoTributariaTabela08::ctEmpresaDecreto5_436_2005);

    // Without a JSON object every one of them gives nothing.
    const QList<std::pair<std::pair<QByteArray, QByteArray>, std::function<bool()>>> objects = {
        {{"GET", kTransmissao + "/t-1"}, [this] { return Reinf().Transmissao().Consultar("t-1").has_value(); }},
        {{"POST", kTransmissao}, [this] { return Reinf().Transmissao().TransmitirPeriodo(2024, 3, "").has_value(); }},
        {{"GET", kEvento + "/e-2"}, [this] { return Reinf().TransmissaoEvento().Consultar("e-2").has_value(); }},
        {{"DELETE", kEvento + "/e-2"}, [this] { return Reinf().TransmissaoEvento().Excluir("e-2").has_value(); }},
        {{"POST", kR1000}, [this] { return Reinf().TransmissaoR1000().Incluir(2024, 3).has_value(); }},
        {{"GET", kR1000 + "/r-9"}, [this] { return Reinf().TransmissaoR1000().Consultar("r-9").has_value(); }},
        {{"GET", kR1000 + "/ano/2024/mes/3"},
         [this] { return Reinf().TransmissaoR1000().Consultar(2024, 3, true).has_value(); }},
        {{"DELETE", kR1000 + "/ano/2024/mes/3"},
         [this] { return Reinf().TransmissaoR1000().Excluir(2024, 3).has_value(); }},
        {{"POST", kR1000 + "/importacao"}, [this] { return Reinf().TransmissaoR1000().Importar().has_value(); }},
    };
    // For each route, a 204 with no body and a 200 holding an array both give nothing, while even
    // an empty object gives a value. Rescripting a route changes the answer the next call gets.
    for (const auto &[route, call] : objects) {
        SCOPED_TRACE((route.first + " " + route.second).toStdString());
        FService.Script(route.first, route.second, TFakeAnswer::Json(204, ""));
        EXPECT_FALSE(call());
        FService.Script(route.first, route.second, TFakeAnswer::Json(200, "[{}]"));
        EXPECT_FALSE(call());
        FService.Script(route.first, route.second, TFakeAnswer::Json(200, "{}"));
        EXPECT_TRUE(call());
    }
}

// List operations give std::nullopt unless the answer is a JSON array, and an empty array is a
// value.
TEST_F(ReinfTransmissaoTest, ListsOrNothing)
{
    FService.Script("GET", kEvento + "/e-2/lancamentoFederal",
                    TFakeAnswer::Json(200, R"([{"id": "f-1", "dependentes": [{"numeroDocumento": "123"}]},
                                              {"id": "f-2"}])"));
    const auto federais = Reinf().TransmissaoEvento().LancamentosFederais("e-2");
    ASSERT_TRUE(federais.has_value());
    ASSERT_EQ(federais->size(), 2);
    // The nested dependentes array of the first entry is read into its own list.
    EXPECT_EQ(federais->at(0).dependentes.size(), 1);
    EXPECT_EQ(federais->at(1).id, "f-2");

    // Each call turns the optional list into an optional size, so nothing and an empty list stay
    // distinct: std::nullopt versus 0. The Listar route is scripted without its query because
    // scripts are matched on the path alone.
    const QList<std::pair<QByteArray, std::function<std::optional<qsizetype>()>>> lists = {
        {kTransmissao,
         [this]() -> std::optional<qsizetype> {
             const auto list = Reinf().Transmissao().Listar(2024, 3);
             return list ? std::optional<qsizetype>(list->size()) : std::nullopt;
         }},
        {kTransmissao + "/t-1/transmissaoEvento/e-2/lancamentoFederal",
         [this]() -> std::optional<qsizetype> {
             const auto list = Reinf().Transmissao().LancamentosFederais("t-1", "e-2");
             return list ? std::optional<qsizetype>(list->size()) : std::nullopt;
         }},
        {kTransmissao + "/t-1/transmissaoEvento/e-2/lancamentoPrevidenciario",
         [this]() -> std::optional<qsizetype> {
             const auto list = Reinf().Transmissao().LancamentosPrevidenciarios("t-1", "e-2");
             return list ? std::optional<qsizetype>(list->size()) : std::nullopt;
         }},
        {kEvento + "/e-2/lancamentoFederal",
         [this]() -> std::optional<qsizetype> {
             const auto list = Reinf().TransmissaoEvento().LancamentosFederais("e-2");
             return list ? std::optional<qsizetype>(list->size()) : std::nullopt;
         }},
        {kEvento + "/e-2/lancamentoPrevidenciario",
         [this]() -> std::optional<qsizetype> {
             const auto list = Reinf().TransmissaoEvento().LancamentosPrevidenciarios("e-2");
             return list ? std::optional<qsizetype>(list->size()) : std::nullopt;
         }},
    };
    for (const auto &[path, call] : lists) {
        SCOPED_TRACE(path.toStdString());
        // A JSON object where a list is expected gives nothing, like a 204.
        FService.Script("GET", path, TFakeAnswer::Json(200, "{}"));
        EXPECT_EQ(call(), std::nullopt);
        FService.Script("GET", path, TFakeAnswer::Json(204, ""));
        EXPECT_EQ(call(), std::nullopt);
        FService.Script("GET", path, TFakeAnswer::Json(200, "[]"));
        // An empty array gives an empty list, not nothing.
        EXPECT_EQ(call(), std::optional<qsizetype>(0));
        FService.Script("GET", path, TFakeAnswer::Json(200, "[{}, {}, {}]"));
        EXPECT_EQ(call(), std::optional<qsizetype>(3));
    }
}

TEST_F(ReinfTransmissaoTest, AMonthThatIsNoDateFailsBeforeAnything)
{
    // Each pair is just past a valid value: month 0 or 13, year 0 or 10000.
    for (const auto &[ano, mes] : {std::pair{2024, 13}, std::pair{2024, 0}, std::pair{0, 5}, std::pair{10000, 1}}) {
        SCOPED_TRACE(testing::Message() << ano << "-" << mes);
        // Listar(ano, mes) builds the first and last day of the month, and a pair that is no date
        // raises EConvertError.
        EXPECT_THROW(Reinf().Transmissao().Listar(ano, mes), EConvertError);
    }
    // Not even the login went out.
    EXPECT_TRUE(FService.Requests().isEmpty());
}

// Identifiers are percent-encoded, so "/", "?", "#" and spaces cannot add a segment, start a query
// or start a fragment.
TEST_F(ReinfTransmissaoTest, ArgumentsStayOneSegmentOfTheRoute)
{
    // Routes are scripted in encoded form because the fake matches the path as the client sends
    // it.
    const QByteArray evento = kTransmissao + "/t%2F1/transmissaoEvento/e%3F2/lancamentoFederal";
    FService.Script("GET", evento, TFakeAnswer::Json(200, "[]"));
    FService.Script("GET", kEvento + "/a%20b", TFakeAnswer::Json(200, "{}"));
    FService.Script("GET", kR1000 + "/%23r", TFakeAnswer::Json(200, "{}"));

    // "t/1" becomes t%2F1 and "e?2" becomes e%3F2.
    Reinf().Transmissao().LancamentosFederais("t/1", "e?2");
    EXPECT_EQ(LastRequest().Target, evento);
    Reinf().TransmissaoEvento().Consultar("a b");
    EXPECT_EQ(LastRequest().Target, kEvento + "/a%20b");
    Reinf().TransmissaoR1000().Consultar("#r");
    EXPECT_EQ(LastRequest().Target, kR1000 + "/%23r");
}

// Service errors surface as EKTRestException, and a missing company fails before anything is sent.
TEST_F(ReinfTransmissaoTest, ErrorsAreTheServiceOwn)
{
    // With a JSON error body, the exception's Message is exactly the service's "message" member.
    FService.Script("POST", kTransmissao, TFakeAnswer::Json(422, R"({"message": "Período já transmitido"})"));
    EXPECT_EQ(MessageOf<EKTRestException>([this] { Reinf().Transmissao().TransmitirPeriodo(2024, 3, ""); }),
              "Período já transmitido");

    FService.Script("GET", kR1000 + "/ano/2024/mes/3",
                    FakeTextAnswer(502, "<html>Bad Gateway</html>", "text/html"));
    // try and ADD_FAILURE are used instead of MessageOf because the status code must be checked as
    // well.
    try {
        Reinf().TransmissaoR1000().Consultar(2024, 3, true);
        ADD_FAILURE() << "no exception";
    } catch (const EKTRestException &error) {
        EXPECT_EQ(error.StatusCode(), 502);
        // With a non-JSON error body, the text of the body still reaches the message.
        EXPECT_TRUE(error.Message().contains("Bad Gateway"));
    }

    // Cleared so that the final check counts only what the two calls below send.
    FService.ClearRequests();
    // An empty IdEmpresa makes every company route fail with the same message.
    FClient.IdEmpresa("");
    EXPECT_EQ(MessageOf<Exception>([this] { Reinf().FechamentoReaberturaR4000().Fechamento(2024, 3); }),
              "Id Empresa não informado. Informe pelo método CarvontelClient.IdEmpresa");
    EXPECT_EQ(MessageOf<Exception>([this] { Reinf().TransmissaoR1000().Importar(); }),
              "Id Empresa não informado. Informe pelo método CarvontelClient.IdEmpresa");
    // Neither call reached the service, not even for a login.
    EXPECT_TRUE(FService.Requests().isEmpty());
}
