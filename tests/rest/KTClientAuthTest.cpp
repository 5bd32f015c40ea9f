/*
 * Sends real requests to a local THttpTestServer and checks the Authorization header the server
 * recorded, for no credential, Basic, Bearer and AWS Signature Version 4. The AWS test signs the
 * same request again with a standalone signer and compares both results. This ties the request's
 * path template, query parameters and text body to the inputs the signer would need to produce
 * that header. The fake clock set in that test is cleared in TearDown.
 */
#include "platform/DateTime.h"
#include "rest/KTClient.Core.Request.Auth.AWS.h"
#include "rest/KTClient.Interfaces.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
class KTClientAuthSend : public ::testing::Test
{
protected:
    void TearDown() override { SetNowFunction({}); }
    // A fresh request aimed at the server on each call, so no case inherits another's credentials.
    std::shared_ptr<IKTClientRequest> Request() { return NewClientRequest()->BaseURL(FServer.BaseUrl()); }
    // Reads the most recent request the server received, so it only means something after a Send.
    QByteArray SentAuthorization() const { return FServer.LastRequest().Header("Authorization"); }

    THttpTestServer FServer;
};

TEST_F(KTClientAuthSend, NoAuthorizationUnlessAsked)
{
    Request()->Send();
    EXPECT_FALSE(FServer.LastRequest().HasHeader("Authorization"));
    // Asking for the object without setting a credential sends nothing either.
    const auto request = Request();
    // Basic() is only asked for: no user name or password is set.
    request->Authorization()->Basic();
    request->Send();
    EXPECT_FALSE(FServer.LastRequest().HasHeader("Authorization"));
}

TEST_F(KTClientAuthSend, BasicAndBearer)
{
    const struct
    {
        std::function<void(IKTClientAuth &)> Set;
        QByteArray Expected;
    } cases[] = {
        {[](IKTClientAuth &a) { a.Basic()->Username(QStringLiteral("user"))->Password(QStringLiteral("pass")); },
         "Basic dXNlcjpwYXNz"},
        {[](IKTClientAuth &a) { a.Basic()->Username(QStringLiteral("usuário"))->Password(QStringLiteral("")); },
         "Basic " + QByteArray("usuário:").toBase64()},
        {[](IKTClientAuth &a) { a.Bearer()->Token(QStringLiteral("abc.def.ghi")); }, "Bearer abc.def.ghi"},
        // The last credential set decides: a user name after a token gives basic, empty password.
        {[](IKTClientAuth &a) {
             a.Bearer()->Token(QStringLiteral("t"));
             a.Basic()->Username(QStringLiteral("u"));
         },
         "Basic " + QByteArray("u:").toBase64()},
        // An empty token is still sent.
        {[](IKTClientAuth &a) { a.Bearer()->Token(QString()); }, "Bearer"},
    };
    for (const auto &c : cases) {
        const auto request = Request();
        // The setter works on the request's own authorization object through a reference.
        c.Set(*request->Authorization());
        request->Send();
        EXPECT_EQ(SentAuthorization(), c.Expected);
        // It is applied again at every send.
        request->Send();
        EXPECT_EQ(SentAuthorization(), c.Expected);
    }
}

TEST_F(KTClientAuthSend, AWSSignatureGoesOutWithItsDate)
{
    // A local clock that reads UTC, so that the signature's date is the clock's own reading.
    const ScopedTimeZone zone("UTC");
    // With the zone above, the x-amz-date header must read 20150830T123600Z.
    SetNowFunction([] { return EncodeDateTime(2015, 8, 30, 12, 36, 0, 0); });
    // The {id} placeholder is filled from the path parameter set below, giving /itens/5.
    const auto request = Request()->POST()->Resource(QStringLiteral("itens/{id}"));
    request->Authorization()
        ->AWSv4()
        ->AccessKey(QStringLiteral("AKIDEXAMPLE"))
        ->SecretKey(QStringLiteral("wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY"))
        ->Service(QStringLiteral("service"));
    request->Params()
        ->PathAddOrSet(QStringLiteral("id"), 5)
        ->QueryAddOrSet(QStringLiteral("b"), QStringLiteral("x y"), true)
        ->QueryAddOrSet(QStringLiteral("a"), 1, true)
        ->BodyAddOrSet(QStringLiteral("{\"ç\":1}"));
    QStringList reported;
    // Collects the first line of each pre-execute report. Reports are split on '\n' only, so each
    // collected line keeps its trailing '\r'.
    request->OnPreExecute([&reported](const QString &AText) { reported << AText.section(QLatin1Char('\n'), 0, 0); });
    request->Send();

    // The same request signed on its own.
    const auto expected = std::make_shared<TKTClientCoreRequestAuthAWS>(std::weak_ptr<IKTClientRequest>());
    expected->AccessKey(QStringLiteral("AKIDEXAMPLE"))
        ->SecretKey(QStringLiteral("wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY"))
        ->Service(QStringLiteral("service"))
        ->HTTPVerb(QStringLiteral("post"))
        ->Host(FServer.BaseUrl() + QStringLiteral("/itens/5"))
        ->AddQuery(QStringLiteral("b"), QStringLiteral("x y"))
        ->AddQuery(QStringLiteral("a"), QStringLiteral("1"))
        ->Payload(QByteArray("{\"\xC3\xA7\":1}"))
        ->Apply();
    const TRecordedRequest sent = FServer.LastRequest();
    // On the wire the query keeps the order it was added in (b, then a). The canonical query
    // checked below is sorted (a, then b).
    EXPECT_EQ(sent.Target, "/itens/5?b=x%20y&a=1");
    EXPECT_EQ(sent.Header("x-amz-date"), "20150830T123600Z");
    EXPECT_EQ(sent.Header("Authorization"), expected->Authorization().toUtf8());
    EXPECT_TRUE(expected->CanonicalRequest().startsWith(
        QStringLiteral("POST\n/itens/5\na=1&b=x%20y\nhost:127.0.0.1:%1\n").arg(FServer.Port())));
    // Authorization is the last parameter reported, after x-amz-date, which the signature depends
    // on.
    EXPECT_TRUE(reported.endsWith(QStringLiteral("ParamName = Authorization\r")));
    EXPECT_TRUE(reported.contains(QStringLiteral("ParamName = x-amz-date\r")));
}
} // namespace
