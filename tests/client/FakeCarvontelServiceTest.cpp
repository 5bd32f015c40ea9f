// The fake ZEQ service itself: later tests of every resource family rely on what it promises.
#include "tests/support/FakeCarvontelService.h"

#include "rest/KTClient.Core.Exceptions.h"
#include "rest/KTClient.Interfaces.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace
{
// Status and body of one request to the fake.
QPair<int, QByteArray> Send(const TFakeCarvontelService &AService, const QByteArray &AMethod, const QString &AResource,
                            const QString &ABearer = QString())
{
    // A fresh request is built on every call, so no body or token carries over between sends. A
    // POST gets an empty JSON object as its body, which the fake records and parses.
    const std::shared_ptr<IKTClientRequest> request = NewClientRequest();
    request->BaseURL(AService.BaseUrl())->Resource(AResource);
    if (AMethod == "POST")
        request->POST()->Params()->BodyAddOrSet(QStringLiteral("{}"));
    // The bearer header is added only when a token is given, so a call without one tests an
    // unauthenticated request.
    if (!ABearer.isEmpty())
        request->Authorization()->Bearer()->Token(ABearer);
    // When Send raises EKTRestException, its status and content stand in for the response, so
    // error answers compare as status and body pairs just like successes.
    try {
        const std::shared_ptr<IKTClientResponse> response = request->Send();
        return {response->StatusCode(), response->GetBytes()};
    } catch (const EKTRestException &error) {
        return {error.StatusCode(), error.Content().toUtf8()};
    }
}
} // namespace

TEST(FakeCarvontelServiceTest, ScriptedAnswersPlayInOrderAndTheLastRepeats)
{
    TFakeCarvontelService service;
    service.Script("GET", "/a/v1/x", {TFakeAnswer::Json(200, "{\"n\":1}"), TFakeAnswer::Json(500, "{\"n\":2}")});
    // The query string is not part of the route: a target with ?filtro=1 still matches the script
    // for /a/v1/x, while the full target is recorded.
    EXPECT_EQ(Send(service, "GET", "a/v1/x?filtro=1"), qMakePair(200, QByteArray("{\"n\":1}")));
    EXPECT_EQ(Send(service, "GET", "a/v1/x"), qMakePair(500, QByteArray("{\"n\":2}")));
    EXPECT_EQ(Send(service, "GET", "a/v1/x"), qMakePair(500, QByteArray("{\"n\":2}")));
    // Another verb on the same path is another route.
    EXPECT_EQ(Send(service, "POST", "a/v1/x").first, 404);
    // Scripting again replaces.
    service.Script("GET", "/a/v1/x", TFakeAnswer::Json(204, ""));
    EXPECT_EQ(Send(service, "GET", "a/v1/x").first, 204);

    const QList<TFakeRequest> requests = service.Requests();
    // Five requests: three GETs, the unrouted POST and the GET after scripting again, so requests
    // that got a 404 are recorded too.
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(requests[0].Target, "/a/v1/x?filtro=1");
    EXPECT_EQ(requests[0].Path(), "/a/v1/x");
    EXPECT_EQ(requests[0].Query(), "filtro=1");
    EXPECT_EQ(requests[3].Method, "POST");
    EXPECT_EQ(requests[3].Json(), QJsonObject());
    // ClearRequests empties only the record; the script stays, so the next GET is still routed.
    service.ClearRequests();
    EXPECT_TRUE(service.Requests().isEmpty());
    Send(service, "GET", "a/v1/x");
    EXPECT_EQ(service.Requests().size(), 1);
}

TEST(FakeCarvontelServiceTest, UnscriptedRoutesAnswerNotFoundAndLoginIsBuiltIn)
{
    TFakeCarvontelService service;
    // The 404 body names the verb and the path with its leading slash; QStringLiteral keeps the
    // accent, so toUtf8 gives the exact bytes expected from the fake.
    EXPECT_EQ(Send(service, "GET", "nfce/v1/nada"),
              qMakePair(404, QStringLiteral(R"({"message":"Rota não encontrada: GET /nfce/v1/nada"})").toUtf8()));

    // Login needs no script. Each call issues the next numbered token, and both IssuedTokens and
    // Logins record it.
    const QPair<int, QByteArray> first = Send(service, "POST", "carvontel_auth/v1/authenticate");
    const QPair<int, QByteArray> second = Send(service, "POST", "carvontel_auth/v1/authenticate");
    EXPECT_EQ(first.first, 200);
    EXPECT_EQ(QJsonDocument::fromJson(first.second)["token"].toString(), "token-1");
    EXPECT_EQ(QJsonDocument::fromJson(second.second)["token"].toString(), "token-2");
    EXPECT_EQ(service.IssuedTokens(), QByteArrayList({"token-1", "token-2"}));
    EXPECT_EQ(service.Logins().size(), 2);
}

TEST(FakeCarvontelServiceTest, RequireTokenAcceptsOnlyIssuedTokens)
{
    TFakeCarvontelService service;
    service.RequireToken(true);
    service.Script("GET", "/nfce/v1/x", TFakeAnswer::Json(200, "{}"));
    // With RequireToken on, a request with no token and one with a token not yet issued both get
    // 401, even though the route is scripted. token-1 works only after the login that issues it,
    // and an invented token stays refused.
    EXPECT_EQ(Send(service, "GET", "nfce/v1/x").first, 401);
    EXPECT_EQ(Send(service, "GET", "nfce/v1/x", "token-1").first, 401);
    Send(service, "POST", "carvontel_auth/v1/authenticate");
    EXPECT_EQ(Send(service, "GET", "nfce/v1/x", "token-1").first, 200);
    EXPECT_EQ(Send(service, "GET", "nfce/v1/x", "forjado").first, 401);
}
