/*
 * Tests the base resource class through TProbeClient against the fake service. It covers the
 * headers a family request sends and their order, and the environment text each family uses. It
 * also covers when a login and an Authorization header happen, and how a failed answer becomes an
 * exception text. Other tests cover the order and format of the request, response and error
 * events, and the helpers for query values, environment texts, JSON models and streams. Each test
 * starts from the fixture's clean shared token, fixed clock and fixed host name, scripts answers,
 * calls the probe, and inspects recorded requests or events.
 */
#include "tests/client/CarvontelClientFixture.h"

#include "client/Carvontel.Modelo.Email.h"
#include "client/Carvontel.Modelo.Token.h"
#include "platform/Exceptions.h"
#include "rest/KTClient.Core.Exceptions.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace
{
// Exact texts of the Exception raised when the root client has no base address or no company id.
const QString kNoBaseUrl = QStringLiteral("BaseUrl não informado. Informe pelo método CarvontelClient.BaseUrl");
const QString kNoEmpresa = QStringLiteral("Id Empresa não informado. Informe pelo método CarvontelClient.IdEmpresa");

// Host is removed before header lists are compared, so only the remaining headers are checked for
// presence and order.
QByteArrayList WithoutHost(const QByteArrayList &ANames)
{
    QByteArrayList names = ANames;
    names.removeAll("Host");
    return names;
}

// The message of the exception that AAction raises, or "no exception".
template <class E>
QString MessageOf(const std::function<void()> &AAction)
{
    // Only E is caught; an exception of any other type escapes and fails the test instead of being
    // compared as text.
    try {
        AAction();
    } catch (const E &error) {
        return error.Message();
    }
    // The sentinel text makes an expectation fail with a readable value when the action raised
    // nothing.
    return QStringLiteral("no exception");
}
} // namespace

using CarvontelClientPadraoTest = CarvontelClientFixture;

TEST_F(CarvontelClientPadraoTest, FamilyRequestCarriesTheHeadersInOrderAndTheToken)
{
    FClient.VersaoSistema("2.1.0").NomeSistema("Carvontel_NFCe_Premise_Util.exe");
    FProbe.GetEmpresa(TFamily::NFCe, kEmpresaRoute);

    const QList<TFakeRequest> requests = FService.Requests();
    // Two requests: the login forced by the empty shared token, then the family request.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Path(), TFakeCarvontelService::AuthPath);
    const TFakeRequest &request = requests[1];
    EXPECT_EQ(request.Method, "GET");
    EXPECT_EQ(request.Target, kEmpresaPath);
    // Header order is fixed: the three content headers, then the three application headers, then
    // ambiente and Authorization last.
    EXPECT_EQ(WithoutHost(request.HeaderNames()),
              QByteArrayList({"Accept-Charset", "content-type", "Accept", "app_version", "app_name", "app_hostname",
                              "ambiente", "Authorization"}));
    EXPECT_EQ(request.Header("app_version"), "2.1.0");
    EXPECT_EQ(request.Header("app_name"), "Carvontel_NFCe_Premise_Util.exe");
    EXPECT_EQ(request.Header("app_hostname"), "CAIXA-01");
    // No environment was set, so the NFC-e family sends the homologation text.
    EXPECT_EQ(request.Header("ambiente"), "taHomologacao");
    EXPECT_EQ(request.Header("Authorization"), "Bearer token-1");
    EXPECT_EQ(request.Body, "");
}

TEST_F(CarvontelClientPadraoTest, EmptyApplicationHeadersAreLeftOut)
{
    // With COMPUTERNAME unset, app_hostname depends only on NomeDoComputador, which the last check
    // compares against.
    qunsetenv("COMPUTERNAME");
    // An empty name and an unset version are both left out rather than sent as empty headers.
    FClient.NomeSistema("");
    FProbe.Call(TFamily::None, "nfce/v1/ping");
    const QByteArrayList names = WithoutHost(FService.Requests().last().HeaderNames());
    EXPECT_FALSE(names.contains("app_version"));
    EXPECT_FALSE(names.contains("app_name"));
    // The host name of this machine, when it has one.
    EXPECT_EQ(names.contains("app_hostname"), !FClient.NomeDoComputador().isEmpty());
}

TEST_F(CarvontelClientPadraoTest, EachFamilySendsItsOwnEnvironment)
{
    struct Case
    {
        TFamily family;
        std::function<void(TCarvontelClient &)> production;
    };
    const Case cases[] = {
        {TFamily::NFCe, [](TCarvontelClient &c) { c.AmbienteNFCe(TCVAmbiente::taProducao); }},
        {TFamily::NFSe, [](TCarvontelClient &c) { c.AmbienteNFSe(TCVAmbiente::taProducao); }},
        {TFamily::MDe, [](TCarvontelClient &c) { c.AmbienteMDe(TCVAmbiente::taProducao); }},
        {TFamily::NFe, [](TCarvontelClient &c) { c.AmbienteNFe(TCVAmbiente::taProducao); }},
        {TFamily::Reinf, [](TCarvontelClient &c) { c.AmbienteReinf(TCVAmbiente::taProducao); }},
    };
    for (const Case &item : cases) {
        FService.Script("GET", "/x/v1/recurso", TFakeAnswer::Json(200, QByteArray("{}")));
        for (const Case &other : cases) {
            // AmbienteCarvontel sets every family back to homologation, so each inner round starts
            // with at most one other family set to production.
            FClient.AmbienteCarvontel(TCVAmbiente::taHomologacao);
            if (&other != &item)
                other.production(FClient);
            FProbe.Call(item.family, "x/v1/recurso");
            // Setting production on a different family never changes this family's header.
            EXPECT_EQ(FService.Requests().last().Header("ambiente"), "taHomologacao") << int(item.family);
        }
        FClient.AmbienteCarvontel(TCVAmbiente::taHomologacao);
        // This family's header turns to taProducao only when its own setting is changed.
        item.production(FClient);
        FProbe.Call(item.family, "x/v1/recurso");
        EXPECT_EQ(FService.Requests().last().Header("ambiente"), "taProducao") << int(item.family);
    }
    // One login serves every call of both loops, since the shared token stays valid on the fixed
    // clock.
    EXPECT_EQ(FService.Logins().size(), 1);
}

TEST_F(CarvontelClientPadraoTest, PlainRequestsAndPingsCarryNeitherEnvironmentNorToken)
{
    FService.Script("GET", "/carvontel_auth/v1/ping", TFakeAnswer::Json(200, QByteArray(R"({"status":"ok"})")));
    // Neither ping triggers a login, so only these two requests reach the service.
    FProbe.Ping("nfce");
    FProbe.PingAuth();

    const QList<TFakeRequest> requests = FService.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Target, "/nfce/v1/ping");
    EXPECT_EQ(requests[1].Target, "/carvontel_auth/v1/ping");
    for (const TFakeRequest &request : requests) {
        EXPECT_EQ(request.Method, "GET");
        EXPECT_FALSE(request.HasHeader("ambiente"));
        EXPECT_FALSE(request.HasHeader("Authorization"));
        EXPECT_EQ(request.Header("app_hostname"), "CAIXA-01");
    }
}

TEST_F(CarvontelClientPadraoTest, PingAuthGoesToTheAuthenticationAddress)
{
    TFakeCarvontelService auth;
    auth.Script("GET", "/carvontel_auth/v1/ping", TFakeAnswer::Json(200, QByteArray("{}")));
    // PingAuth follows AuthUrl, as the login does, and leaves the base service untouched.
    FClient.AuthUrl(auth.BaseUrl());
    FProbe.PingAuth();
    EXPECT_EQ(auth.Requests().size(), 1);
    EXPECT_TRUE(FService.Requests().isEmpty());
}

TEST_F(CarvontelClientPadraoTest, OnlyTheTokenKindAddsAnAuthorization)
{
    // Both atNone and atBasic leave out Authorization and skip the login, yet the environment
    // header is still sent.
    for (const TCVAuthType kind : {TCVAuthType::atNone, TCVAuthType::atBasic}) {
        FClient.AuthType(kind);
        FService.Script("GET", kEmpresaPath, TFakeAnswer::Json(200, QByteArray("{}")));
        FProbe.GetEmpresa(TFamily::NFCe, kEmpresaRoute);
        EXPECT_FALSE(FService.Requests().last().HasHeader("Authorization"));
        EXPECT_EQ(FService.Requests().last().Header("ambiente"), "taHomologacao");
    }
    EXPECT_TRUE(FService.Logins().isEmpty());
}

TEST_F(CarvontelClientPadraoTest, AnEmptyTokenAddsNoAuthorization)
{
    // The service answers the login with an empty token string.
    FService.Script("POST", TFakeCarvontelService::AuthPath, TFakeAnswer::Json(200, QByteArray(R"({"token":""})")));
    FService.Script("GET", kEmpresaPath, TFakeAnswer::Json(200, QByteArray("{}")));
    FProbe.GetEmpresa(TFamily::NFCe, kEmpresaRoute);
    FProbe.GetEmpresa(TFamily::NFCe, kEmpresaRoute);
    // An empty token gives no Authorization header at all rather than an empty bearer.
    EXPECT_FALSE(FService.Requests().last().HasHeader("Authorization"));
    // Held like any other token.
    EXPECT_EQ(FService.Logins().size(), 1);
}

TEST_F(CarvontelClientPadraoTest, MissingBaseUrlOrCompanyFailsBeforeAnythingIsSent)
{
    TCarvontelClient noBase;
    // This client has an AuthUrl and a company but no base address.
    noBase.IdEmpresa("x").AuthUrl(FService.BaseUrl());
    TProbeClient probeNoBase(&noBase);
    EXPECT_EQ(MessageOf<Exception>([&] { probeNoBase.GetEmpresa(TFamily::NFCe, kEmpresaRoute); }), kNoBaseUrl);
    EXPECT_EQ(MessageOf<Exception>([&] { probeNoBase.Ping("nfce"); }), kNoBaseUrl);
    // PingAuth fails for the missing base address too, even though the authentication address is
    // set.
    EXPECT_EQ(MessageOf<Exception>([&] { probeNoBase.PingAuth(); }), kNoBaseUrl);
    EXPECT_EQ(MessageOf<Exception>([&] { probeNoBase.BaseUrl(); }), kNoBaseUrl);
    // GetToken fails the same way, so no login is attempted without a base address.
    EXPECT_EQ(MessageOf<Exception>([&] { noBase.GetToken(); }), kNoBaseUrl);

    FClient.IdEmpresa("");
    EXPECT_EQ(MessageOf<Exception>([&] { FProbe.GetEmpresa(TFamily::NFCe, kEmpresaRoute); }), kNoEmpresa);
    // A company id of only spaces counts as missing.
    FClient.IdEmpresa("  ");
    EXPECT_EQ(MessageOf<Exception>([&] { FProbe.IdEmpresa(); }), kNoEmpresa);

    // Every failure above happens before any request, a login included, is sent.
    EXPECT_TRUE(FService.Requests().isEmpty());
    EXPECT_FALSE(TCarvontelClientAuth::SharedToken());
}

TEST_F(CarvontelClientPadraoTest, AuthBaseUrlFallsBackToTheBaseAddress)
{
    // Without AuthUrl, authentication uses the base address.
    EXPECT_EQ(FProbe.AuthBaseUrl(), FService.BaseUrl());
    FClient.AuthUrl("http://auth.example/");
    EXPECT_EQ(FProbe.AuthBaseUrl(), "http://auth.example/");
}

TEST_F(CarvontelClientPadraoTest, ErrorAnswersCarryTheServiceMessage)
{
    struct Case
    {
        TFakeAnswer answer;
        QString message;
    };
    // How the text is chosen: a string messageInfo wins whatever the key order, and otherwise a
    // string message is used. The number 42 becomes "42", and a non-string messageInfo or message
    // gives an empty text. A body with neither key, or one that is not JSON, becomes code, reason
    // phrase, colon and body, e.g. 503 with an empty body gives "503 Service Unavailable: ".
    const Case cases[] = {
        {TFakeAnswer::Json(400, QByteArray(R"({"message":"Nota inválida","messageInfo":"Chave não encontrada"})")),
         "Chave não encontrada"},
        {TFakeAnswer::Json(400, QByteArray(R"({"messageInfo":"Só info","message":"Geral"})")), "Só info"},
        {TFakeAnswer::Json(404, QByteArray(R"({"message":"Nota não encontrada"})")), "Nota não encontrada"},
        {TFakeAnswer::Json(422, QByteArray(R"({"message":{"campo":"x"}})")), ""},
        {TFakeAnswer::Json(409, QByteArray(R"({"message":"A","messageInfo":["x"]})")), ""},
        {TFakeAnswer::Json(400, QByteArray(R"({"message":42})")), "42"},
        {TFakeAnswer::Json(400, QByteArray(R"({"erro":"x"})")), R"(400 Bad Request: {"erro":"x"})"},
        {FakeTextAnswer(500, "<html>Falha</html>", "text/html"), "500 Internal Server Error: <html>Falha</html>"},
        {FakeTextAnswer(503, "", "text/plain"), "503 Service Unavailable: "},
    };
    FProbe.GetEmpresa(TFamily::NFCe, kEmpresaRoute); // logs in (a 404 from the unscripted route)
    for (const Case &item : cases) {
        FService.Script("GET", "/erro", item.answer);
        try {
            FProbe.Call(TFamily::NFCe, "erro");
            ADD_FAILURE() << "no exception for " << item.answer.Body.toStdString();
        } catch (const EKTRestException &error) {
            EXPECT_EQ(error.Message(), item.message) << item.answer.Body.toStdString();
            // In every case StatusCode is the HTTP status, whichever text was chosen.
            EXPECT_EQ(error.StatusCode(), item.answer.Status);
        }
    }
}

TEST_F(CarvontelClientPadraoTest, AnErrorCallsTheEventThenLogsThenRaises)
{
    RecordEvents();
    FService.Script("POST", "/nfce/v1/recurso",
                    TFakeAnswer::Json(400, QByteArray(R"({"message":"Geral","messageInfo":"Detalhe"})")));
    FService.Script("GET", "/nfce/v1/ok", TFakeAnswer::Json(200, QByteArray(R"({"ok":true})")));
    FProbe.Call(TFamily::NFCe, "nfce/v1/ok");
    // The answer of the successful call, kept to compare with after the failure.
    const std::shared_ptr<IKTClientResponse> before = FProbe.Response();
    FEvents.clear();

    int status = 0;
    try {
        FProbe.Post(TFamily::NFCe, "nfce/v1/recurso", R"({"numero":1})");
    } catch (const EKTRestException &error) {
        status = error.StatusCode();
        EXPECT_EQ(error.Message(), "Detalhe");
    }
    EXPECT_EQ(status, 400);
    // Order of events: the request body, then the error event with the chosen text, then the
    // response line. Bodies are reindented with four spaces per level.
    EXPECT_EQ(FEvents, QStringList({"request: {\n    \"numero\": 1\n}", "error: Detalhe",
                                    "response: Code: 400\r\nResposta: {\n    \"message\": \"Geral\",\n"
                                    "    \"messageInfo\": \"Detalhe\"\n}"}));
    // The failed call leaves the previous answer in place.
    EXPECT_EQ(FProbe.Response(), before);
}

TEST_F(CarvontelClientPadraoTest, AnErrorWithAnHtmlBodyIsLoggedWithItsCodeAlone)
{
    RecordEvents();
    FService.Script("GET", "/nfce/v1/html", FakeTextAnswer(502, "<html>Bad gateway</html>", "text/html"));
    EXPECT_THROW(FProbe.Call(TFamily::None, "nfce/v1/html"), EKTRestException);
    // A non-JSON error body appears in the error text, but the response line shows only the code.
    EXPECT_EQ(FEvents, QStringList({"error: 502 Bad Gateway: <html>Bad gateway</html>", "response: Code: 502"}));
}

TEST_F(CarvontelClientPadraoTest, AnswersAreLoggedAsTheirCodeAndTheirJson)
{
    RecordEvents();
    struct Case
    {
        TFakeAnswer answer;
        QString line;
    };
    // Keys keep the order they were sent in, z before a, nested four spaces per level. A 204 is
    // logged by its code alone even with a body, as are a PDF body and an empty JSON body.
    const Case cases[] = {
        {TFakeAnswer::Json(200, QByteArray(R"({"z":1,"a":{"b":[true]}})")),
         "response: Code: 200\r\nResposta: {\n    \"z\": 1,\n    \"a\": {\n        \"b\": [\n            true\n"
         "        ]\n    }\n}"},
        {TFakeAnswer::Json(201, QByteArray(R"([{"id":"1"}])")),
         "response: Code: 201\r\nResposta: [\n    {\n        \"id\": \"1\"\n    }\n]"},
        {TFakeAnswer::Json(204, QByteArray(R"({"ignored":true})")), "response: Code: 204"},
        {FakeTextAnswer(200, "%PDF-1.4 ...", "application/pdf"), "response: Code: 200"},
        {FakeTextAnswer(200, "", "application/json"), "response: Code: 200"},
    };
    for (const Case &item : cases) {
        FService.Script("GET", "/report/v1/x", item.answer);
        FEvents.clear();
        // Events are cleared before each call, so exactly one response line is expected per case.
        FProbe.Call(TFamily::None, "report/v1/x");
        EXPECT_EQ(FEvents, QStringList({item.line})) << item.answer.Body.toStdString();
    }
}

TEST_F(CarvontelClientPadraoTest, RequestBodiesAreLoggedOnlyWhenTheyAreJson)
{
    RecordEvents();
    FService.Script("POST", "/nfce/v1/x", TFakeAnswer::Json(204, QByteArray()));
    // A JSON object or array body gives a pretty-printed request line, with ç kept as is; an XML
    // or blank body gives no request line.
    const struct
    {
        QString body;
        QStringList requestLines;
    } cases[] = {
        {R"({"b":"ç","a":[]})", {"request: {\n    \"b\": \"ç\",\n    \"a\": []\n}"}},
        {R"([1,2])", {"request: [\n    1,\n    2\n]"}},
        {"<xml/>", {}},
        {"   ", {}},
    };
    for (const auto &item : cases) {
        FEvents.clear();
        FProbe.Post(TFamily::None, "nfce/v1/x", item.body);
        QStringList requestLines = FEvents.filter(QRegularExpression("^request: "));
        EXPECT_EQ(requestLines, item.requestLines) << item.body.toStdString();
        // The response line is written whatever the request body was.
        EXPECT_EQ(FEvents.last(), "response: Code: 204");
    }
}

TEST_F(CarvontelClientPadraoTest, AFailingLogEventDoesNotChangeTheOutcome)
{
    // Both handlers throw, one a standard exception and one the library's Exception, and the call
    // must still finish as usual.
    FClient.OnRequest([](const QString &) { throw std::runtime_error("request log broke"); })
        .OnResponse([](const QString &) { throw Exception("response log broke"); });
    FService.Script("POST", "/nfce/v1/x", TFakeAnswer::Json(200, QByteArray(R"({"ok":1})")));
    FProbe.Post(TFamily::None, "nfce/v1/x", R"({"a":1})");
    EXPECT_EQ(FProbe.Response()->StatusCode(), 200);

    FService.Script("GET", "/nfce/v1/y", TFakeAnswer::Json(404, QByteArray(R"({"message":"Não há"})")));
    // An error answer still raises the service message, not the handler's exception.
    EXPECT_EQ(MessageOf<EKTRestException>([&] { FProbe.Call(TFamily::None, "nfce/v1/y"); }), "Não há");
}

TEST_F(CarvontelClientPadraoTest, TransportFailuresPassThroughWithoutEvents)
{
    RecordEvents();
    // The connection to the port from FreePort is expected to fail; the 5000 ms timeout bounds the
    // wait.
    FClient.BaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(testsupport::TRawHttpServer::FreePort())).Timeout(5000);
    EXPECT_THROW(FProbe.Call(TFamily::None, "nfce/v1/ping"), EKTRestExceptionTransport);
    // A transport failure raises no request, response or error event and sets no response.
    EXPECT_TRUE(FEvents.isEmpty());
    EXPECT_FALSE(FProbe.Response());
}

TEST_F(CarvontelClientPadraoTest, SettingsAreReadWhenEachRequestIsBuilt)
{
    FService.Script("GET", "/a/v1/ping", TFakeAnswer::Json(200, QByteArray("{}")));
    FService.Script("GET", "/nfce/v1/empresa/outra/nfce", TFakeAnswer::Json(200, QByteArray("{}")));
    FProbe.Call(TFamily::None, "a/v1/ping");
    // 120000 ms is the timeout when none was set.
    EXPECT_EQ(FProbe.CurrentRequest()->TimeOut(), 120000);
    // Both changes, made after the probe was built, show up in the next request: the 3000 ms
    // timeout and the route for the new company.
    FClient.Timeout(3000).IdEmpresa("outra");
    FProbe.GetEmpresa(TFamily::NFCe, kEmpresaRoute);
    EXPECT_EQ(FProbe.CurrentRequest()->TimeOut(), 3000);
    EXPECT_EQ(FService.Requests().last().Target, "/nfce/v1/empresa/outra/nfce");
}

TEST_F(CarvontelClientPadraoTest, ProxySettingsSendTheRequestThroughTheProxy)
{
    // The fake service plays the proxy: a request through a proxy names the whole address.
    FClient.BaseUrl("http://zeq.invalid/")
        .AuthType(TCVAuthType::atNone)
        .ProxyHost("127.0.0.1")
        .ProxyPort(FService.Port())
        .ProxyUsername("operador")
        .ProxyPassword("s3nha");
    // Through a proxy the request names the whole address, so the answer is scripted on the
    // absolute URL. A .invalid host never resolves, so only the proxy can deliver it. atNone keeps
    // a login out of the proxied traffic.
    FService.Script("GET", "http://zeq.invalid/nfce/v1/ping", TFakeAnswer::Json(200, QByteArray("{}")));
    FProbe.Ping("nfce");
    const TFakeRequest request = FService.Requests().last();
    EXPECT_EQ(request.Target, "http://zeq.invalid/nfce/v1/ping");
    // Proxy credentials go as Basic with the Base64 of user:password.
    EXPECT_EQ(request.Header("Proxy-Authorization"), "Basic " + QByteArray("operador:s3nha").toBase64());
}

TEST_F(CarvontelClientPadraoTest, QueryDatesAndValuesAreSentOnlyWithAValue)
{
    struct Case
    {
        std::function<void(const std::shared_ptr<IKTClientRequest> &)> add;
        QByteArray query;
    };
    // Dates go as yyyy-MM-dd with the time dropped, and zero or negative dates are left out. Empty
    // or whitespace-only values are left out. A non-blank value keeps its spaces, encoded as %20,
    // and commas become %2C.
    const Case cases[] = {
        {[](const auto &r) { TProbeClient::AddQueryDate(r, "dataInicio", EncodeDate(2024, 3, 5)); },
         "dataInicio=2024-03-05"},
        {[](const auto &r) { TProbeClient::AddQueryDate(r, "dataFim", EncodeDateTime(2024, 12, 31, 23, 59, 59, 0)); },
         "dataFim=2024-12-31"},
        {[](const auto &r) { TProbeClient::AddQueryDate(r, "data", 0.0); }, ""},
        {[](const auto &r) { TProbeClient::AddQueryDate(r, "data", -1.5); }, ""},
        {[](const auto &r) { TProbeClient::AddQueryValue(r, "serie", "1"); }, "serie=1"},
        {[](const auto &r) { TProbeClient::AddQueryValue(r, "serie", " \t "); }, ""},
        {[](const auto &r) { TProbeClient::AddQueryValue(r, "serie", ""); }, ""},
        {[](const auto &r) { TProbeClient::AddQueryValue(r, "nome", " a "); }, "nome=%20a%20"},
        {[](const auto &r) { TProbeClient::AddQueryValue(r, "situacao", "snAutorizada,snCancelada"); },
         "situacao=snAutorizada%2CsnCancelada"},
    };
    FService.Script("GET", "/q", TFakeAnswer::Json(200, QByteArray("{}")));
    for (const Case &item : cases) {
        // A fresh request per case, so no query item carries over from the previous case.
        const std::shared_ptr<IKTClientRequest> request = FProbe.Build(TFamily::None);
        request->Resource("q");
        item.add(request);
        FProbe.Execute();
        EXPECT_EQ(FService.Requests().last().Query(), item.query);
    }
}

TEST_F(CarvontelClientPadraoTest, EnvironmentTexts)
{
    EXPECT_EQ(TProbeClient::AmbienteToText(TCVAmbiente::taProducao), "taProducao");
    EXPECT_EQ(TProbeClient::AmbienteToText(TCVAmbiente::taHomologacao), "taHomologacao");
    // An integer cast into the enum reads as taHomologacao as well.
    EXPECT_EQ(TProbeClient::AmbienteToText(static_cast<TCVAmbiente>(7)), "taHomologacao");
    // AmbienteCarvontel sets every family; the later NFe setting overrides just that family.
    FClient.AmbienteCarvontel(TCVAmbiente::taHomologacao).AmbienteNFe(TCVAmbiente::taProducao);
    EXPECT_EQ(FProbe.AmbienteNFeText(), "taProducao");
    EXPECT_EQ(FProbe.AmbienteNFCeText(), "taHomologacao");
    EXPECT_EQ(FProbe.AmbienteNFSeText(), "taHomologacao");
    EXPECT_EQ(FProbe.AmbienteMDeText(), "taHomologacao");
    EXPECT_EQ(FProbe.AmbienteReinfText(), "taHomologacao");
}

TEST_F(CarvontelClientPadraoTest, AnswersBecomeModelsAndModelsBecomeJson)
{
    FService.Script("GET", "/lista",
                    TFakeAnswer::Json(200, QByteArray(R"([{"nome":"Ana","email":"ana@x"},{"nome":"Rui"}])")));
    FProbe.Call(TFamily::None, "lista");
    const QList<TCarvontelModeloEmailDestinatario> lista =
        TProbeClient::JsonToList<TCarvontelModeloEmailDestinatario>(FProbe.Response()->GetJSONArray());
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0].nome, "Ana");
    EXPECT_EQ(lista[0].email, "ana@x");
    EXPECT_EQ(lista[1].nome, "Rui");
    // An answer that is not an array where a list is expected.
    EXPECT_THROW(TProbeClient::JsonToList<TCarvontelModeloEmailDestinatario>(std::optional<QJsonArray>()),
                 EInvalidCast);

    // A missing object gives a default-constructed model, whereas a missing array throws.
    const TCarvontelModeloToken vazio = TProbeClient::JsonToObject<TCarvontelModeloToken>(std::nullopt);
    EXPECT_EQ(vazio, TCarvontelModeloToken());
    const TCarvontelModeloToken cheio =
        TProbeClient::JsonToObject<TCarvontelModeloToken>(QJsonObject{{"token", "abc"}});
    EXPECT_EQ(cheio.token, "abc");

    TCarvontelModeloEmailDestinatario item;
    item.nome = "José";
    EXPECT_EQ(TProbeClient::ObjectToJsonObject(item), QJsonObject({{"nome", "José"}}));
    EXPECT_EQ(TProbeClient::ObjectToJsonString(item), R"({"nome":"José","email":""})");
    EXPECT_EQ(TProbeClient::ListToJsonString(QList<TCarvontelModeloEmailDestinatario>{item}),
              R"([{"nome":"Jos\u00E9"}])");
    EXPECT_EQ(TProbeClient::ListToJsonArray(QList<TCarvontelModeloEmailDestinatario>{item, item}).size(), 2);

    TCarvontelModeloEmailDestinatario filled;
    // FillObject writes the given members into an existing model.
    TProbeClient::FillObject(QJsonObject{{"email", "a@b"}}, filled);
    EXPECT_EQ(filled.email, "a@b");
}

TEST_F(CarvontelClientPadraoTest, StreamsBecomeFileModels)
{
    QBuffer buffer;
    buffer.setData("abc");
    buffer.open(QIODevice::ReadOnly);
    // The stream's bytes go into content as Base64, so "abc" becomes "YWJj", and the file name
    // stays empty.
    const TPluginModeloArquivo arquivo = TProbeClient::StreamToArquivo(&buffer);
    EXPECT_EQ(arquivo.content, "YWJj");
    EXPECT_EQ(arquivo.fileName, "");
    // A null stream gives empty content rather than an error.
    EXPECT_EQ(TProbeClient::StreamToArquivo(nullptr).content, "");
}

TEST_F(CarvontelClientPadraoTest, AClientAsJsonIsAnEmptyObject)
{
    // The probe client serialises as an empty object.
    EXPECT_EQ(FProbe.ToJSONObject(), QJsonObject());
    EXPECT_EQ(FProbe.ToJSONString(), "{}");
    // Reading JSON into the client, even from a null object, must pass without throwing.
    FProbe.FromJSONString(R"({"x":1})");
    FProbe.FromJSONObject(nullptr);
}
