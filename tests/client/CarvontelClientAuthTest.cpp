/*
 * Covers how the root client logs in and keeps its token. It checks the exact login body and
 * headers and the JSON quoting of user and password. It checks a 240-minute life counted from the
 * clock reading taken at login, and one token shared by every root client of the process. It also
 * checks what a refused login does. The fixture clock returns FNow, so tests move time by
 * assigning it, and the fake service answers successive logins with token-1, token-2 and so on.
 */
#include "tests/client/CarvontelClientFixture.h"

#include "rest/KTClient.Core.Exceptions.h"

#include <QJsonDocument>

namespace
{
// Exact bytes of a login with the default client id and secret: username and password go as empty
// strings rather than being left out.
const QByteArray kDefaultLoginBody =
    R"({"clientId": "3C7E05D2-8B4A-4F19-A6C3-71D0E9B5F246", "clientSecret": "A41F6C08-D25E-4B73-8E90-5C2D7F1A63B9", )"
    R"("username": "", "password": ""})";
} // namespace

class CarvontelClientAuthTest : public CarvontelClientFixture
{
protected:
    // A family request, returning the bearer it carried.
    QByteArray CallAt(TDateTime AWhen)
    {
        // Token expiry is judged by the fixture clock, which returns FNow, so moving FNow first
        // decides whether this call logs in again.
        FNow = AWhen;
        FProbe.GetEmpresa(TFamily::NFCe, kEmpresaRoute);
        // The last request is always the family request; any login it needed went before it.
        return FService.Requests().last().Header("Authorization");
    }
};

TEST_F(CarvontelClientAuthTest, TheFirstRequestLogsInWithTheExactBody)
{
    FClient.NomeSistema("util.exe");
    FProbe.GetEmpresa(TFamily::NFCe, kEmpresaRoute);

    const QList<TFakeRequest> logins = FService.Logins();
    ASSERT_EQ(logins.size(), 1);
    const TFakeRequest &login = logins.first();
    EXPECT_EQ(login.Method, "POST");
    EXPECT_EQ(login.Target, "/carvontel_auth/v1/authenticate");
    // Compared byte for byte, so key order and the space after each colon and comma are part of
    // what the service receives.
    EXPECT_EQ(login.Body, kDefaultLoginBody);
    EXPECT_EQ(login.Header("content-type"), "application/json");
    // The login is a plain request: application headers, no environment, no token.
    EXPECT_EQ(login.Header("app_name"), "util.exe");
    EXPECT_EQ(login.Header("app_hostname"), "CAIXA-01");
    EXPECT_FALSE(login.HasHeader("ambiente"));
    EXPECT_FALSE(login.HasHeader("Authorization"));
    EXPECT_EQ(FService.Requests().last().Header("Authorization"), "Bearer token-1");
}

TEST_F(CarvontelClientAuthTest, UserAndPasswordAreQuotedAsJsonRequires)
{
    struct Case
    {
        QString username;
        QString password;
        QByteArray body;
    };
    const Case cases[] = {
        {"operador", "s3nha", R"("username": "operador", "password": "s3nha"})"},
        {"José Conceição", "ç ã €", "\"username\": \"Jos\xC3\xA9 Concei\xC3\xA7\xC3\xA3o\", \"password\": \"\xC3\xA7 \xC3\xA3 \xE2\x82\xAC\"}"},
        {R"(o"brien)", R"(a\b"c)", R"("username": "o\"brien", "password": "a\\b\"c"})"},
        {"tab\there", "line\nbreak", R"("username": "tab\there", "password": "line\nbreak"})"},
    };
    for (const Case &item : cases) {
        // Each case needs its own login, so the shared token is dropped and the log cleared,
        // making Logins().value(0) this case's login.
        TCarvontelClientAuth::ResetSharedToken();
        FService.ClearRequests();
        FClient.Auth().Username(item.username).Password(item.password);
        FProbe.GetEmpresa(TFamily::NFCe, kEmpresaRoute);

        const TFakeRequest login = FService.Logins().value(0);
        EXPECT_TRUE(login.Body.endsWith(item.body)) << login.Body.toStdString();
        QJsonParseError error{};
        const QJsonObject json = QJsonDocument::fromJson(login.Body, &error).object();
        // Parsing the body back proves it is valid JSON and that both values round trip unchanged.
        EXPECT_EQ(error.error, QJsonParseError::NoError) << login.Body.toStdString();
        EXPECT_EQ(json.value("username").toString(), item.username);
        EXPECT_EQ(json.value("password").toString(), item.password);
        EXPECT_EQ(json.value("clientId").toString(), "3C7E05D2-8B4A-4F19-A6C3-71D0E9B5F246");
    }
}

TEST_F(CarvontelClientAuthTest, ClientIdAndSecretCanBeReplaced)
{
    // Each setter returns the same auth object, which is what lets the calls chain.
    EXPECT_EQ(&FClient.Auth().ClientId("id-2").ClientSecret("segredo-2"), &FClient.Auth());
    FClient.Auth().Login();
    EXPECT_EQ(FService.Logins().value(0).Body,
              R"({"clientId": "id-2", "clientSecret": "segredo-2", "username": "", "password": ""})");
}

TEST_F(CarvontelClientAuthTest, TheTokenLivesFor240MinutesFromTheLogin)
{
    const TDateTime start = FNow;
    EXPECT_EQ(CallAt(start), "Bearer token-1");
    EXPECT_EQ(CallAt(IncMinute(start, 10)), "Bearer token-1");
    // One second before minute 240 the first token is still used.
    EXPECT_EQ(CallAt(IncSecond(IncMinute(start, 239), 59)), "Bearer token-1");
    EXPECT_EQ(FService.Logins().size(), 1);

    // At exactly 240 minutes the token counts as expired and a second login runs.
    EXPECT_EQ(CallAt(IncMinute(start, 240)), "Bearer token-2");
    EXPECT_EQ(FService.Logins().size(), 2);
    // The new token's life starts at minute 240, so at minute 300 it is still valid and no third
    // login happens.
    EXPECT_EQ(CallAt(IncMinute(start, 300)), "Bearer token-2");
    EXPECT_EQ(FService.Logins().size(), 2);

    const std::optional<TCarvontelModeloToken> token = TCarvontelClientAuth::SharedToken();
    ASSERT_TRUE(token);
    EXPECT_EQ(token->token, "token-2");
    // The service's own dates (long past) count for nothing.
    EXPECT_EQ(token->creationDate, IncMinute(start, 240));
    EXPECT_EQ(token->expirationDate, IncMinute(start, 480));
}

TEST_F(CarvontelClientAuthTest, TheLifeCountsFromTheStartOfASlowLogin)
{
    const TDateTime start = FNow;
    // The clock jumps 3 minutes once the login has read it: the answer came late.
    int readings = 0;
    // The first reading is the one the login takes before sending; every later reading is three
    // minutes on.
    SetNowFunction([&] { return ++readings == 1 ? start : IncMinute(start, 3); });
    FProbe.GetEmpresa(TFamily::NFCe, kEmpresaRoute);
    const std::optional<TCarvontelModeloToken> token = TCarvontelClientAuth::SharedToken();
    ASSERT_TRUE(token);
    EXPECT_EQ(token->creationDate, start);
    EXPECT_EQ(token->expirationDate, IncMinute(start, 240));
}

TEST_F(CarvontelClientAuthTest, OneTokenForEveryRootClientOfTheProcess)
{
    FProbe.GetEmpresa(TFamily::NFCe, kEmpresaRoute);
    TFakeCarvontelService other;
    other.Script("GET", "/outra/v1/x", TFakeAnswer::Json(200, QByteArray("{}")));
    // A second root client at another fake service, with no AuthUrl and no login of its own.
    TCarvontelClient second;
    second.BaseUrl(other.BaseUrl());
    TProbeClient probe(&second);
    probe.Call(TFamily::NFSe, "outra/v1/x");
    // The token from the first client is held for the whole process, so the second client never
    // logs in.
    EXPECT_TRUE(other.Logins().isEmpty());
    EXPECT_EQ(other.Requests().last().Header("Authorization"), "Bearer token-1");
    EXPECT_EQ(second.GetToken(), "token-1");

    TCarvontelClientAuth::ResetSharedToken();
    // After the reset, the second client logs in at its own service, since it has no AuthUrl.
    probe.Call(TFamily::NFSe, "outra/v1/x");
    EXPECT_EQ(other.Logins().size(), 1);
}

TEST_F(CarvontelClientAuthTest, LoginGoesToTheAuthenticationAddress)
{
    TFakeCarvontelService auth;
    FClient.AuthUrl(auth.BaseUrl());
    FProbe.GetEmpresa(TFamily::NFCe, kEmpresaRoute);
    EXPECT_EQ(auth.Logins().size(), 1);
    EXPECT_TRUE(FService.Logins().isEmpty());
    EXPECT_EQ(FService.Requests().last().Header("Authorization"), "Bearer token-1");
}

TEST_F(CarvontelClientAuthTest, LoginLeavesTheSharedTokenAlone)
{
    const TCarvontelModeloToken first = FClient.Auth().Login();
    const TCarvontelModeloToken second = FClient.Auth().Login();
    EXPECT_EQ(first.token, "token-1");
    EXPECT_EQ(second.token, "token-2");
    EXPECT_EQ(first.expirationDate, IncMinute(FNow, 240));
    EXPECT_EQ(FService.Logins().size(), 2);
    // Explicit Login calls return fresh tokens but store none of them as the shared token.
    EXPECT_FALSE(TCarvontelClientAuth::SharedToken());

    // GetToken finds no shared token, so it logs in again and stores token-3.
    EXPECT_EQ(FClient.GetToken(), "token-3");
    FClient.Auth().Login();
    // The explicit Login just before, which got token-4, left the stored token-3 in place.
    EXPECT_EQ(TCarvontelClientAuth::SharedToken()->token, "token-3");
}

TEST_F(CarvontelClientAuthTest, ARefusedLoginRaisesTheServiceMessageAndKeepsNoToken)
{
    RecordEvents();
    // Two answers in turn: the first login is refused and the retry gets a token.
    FService.Script("POST", TFakeCarvontelService::AuthPath,
                    {TFakeAnswer::Json(401, QByteArray(R"({"message":"Não autorizado","messageInfo":"Senha inválida"})")),
                     TFakeAnswer::Json(200, QByteArray(R"({"token":"novo"})"))});
    try {
        FProbe.GetEmpresa(TFamily::NFCe, kEmpresaRoute);
        ADD_FAILURE() << "no exception";
    } catch (const EKTRestException &error) {
        EXPECT_EQ(error.StatusCode(), 401);
        // messageInfo is preferred over message for the exception text.
        EXPECT_EQ(error.Message(), "Senha inválida");
    }
    // One answer line, no request line, no error event; the family route was never asked.
    EXPECT_EQ(FEvents, QStringList({"response: Code: 401\r\nResposta: {\n    \"message\": \"Não autorizado\",\n"
                                    "    \"messageInfo\": \"Senha inválida\"\n}"}));
    EXPECT_TRUE(FService.RequestsTo(kEmpresaPath).isEmpty());
    // A refused login keeps no token, so the next call must log in again.
    EXPECT_FALSE(TCarvontelClientAuth::SharedToken());

    // The next request tries again.
    FProbe.GetEmpresa(TFamily::NFCe, kEmpresaRoute);
    EXPECT_EQ(FService.Logins().size(), 2);
    EXPECT_EQ(FService.Requests().last().Header("Authorization"), "Bearer novo");
}

TEST_F(CarvontelClientAuthTest, ASuccessfulLoginWritesNoLogLine)
{
    RecordEvents();
    FProbe.GetEmpresa(TFamily::NFCe, kEmpresaRoute);
    // Only the family request's answer is logged.
    EXPECT_EQ(FEvents, QStringList({"response: Code: 200\r\nResposta: {\n    \"notas\": []\n}"}));
}
