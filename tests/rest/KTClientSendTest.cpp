/*
 * Checks the REST client's send path end to end against two local servers. A raw server records
 * request bytes as they cross the wire and is used for header order, encoding and refused input. A
 * decoding server records method, target, headers, body and client port, and can answer with
 * scripted statuses, redirects or compressed bodies. Each test builds a request through the fluent
 * NewClientRequest chain, calls Send, then checks what the server got and what the request kept.
 * Send uses up headers, path values, query, form fields and body on success and failure alike,
 * while method, resource, timeout, settings, authorization and handlers survive.
 */
#include "platform/Exceptions.h"
#include "rest/KTClient.Core.Exceptions.h"
#include "rest/KTClient.Interfaces.h"
#include "rest/KTClient.RestClient.Transfer.h"
#include "rest/KTClient.RestClient.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/RawHttpServer.h"
#include "tests/support/TestCertificates.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QMap>
#include <QSet>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
// Downcasts the interface to the concrete client so tests can read the parameter lists the
// interface does not expose; dynamic_pointer_cast gives null if the request is any other
// implementation.
std::shared_ptr<TKTClientRestClient> Core(const std::shared_ptr<IKTClientRequest> &ARequest)
{
    return std::dynamic_pointer_cast<TKTClientRestClient>(ARequest);
}

// ---- What goes out: headers, their order and encoding (a raw server sees the wire). ----

TEST(KTClientSend, NewRequestSendsTheDefaultHeadersInOrder)
{
    TRawHttpServer server;
    NewClientRequest()->BaseURL(server.BaseUrl())->Resource(QStringLiteral("recurso"))->Send();
    const TRawRequest sent = server.LastRequest();
    EXPECT_EQ(sent.Method, "GET");
    EXPECT_EQ(sent.Target, "/recurso");
    EXPECT_EQ(sent.Version, "HTTP/1.1");
    // Nothing but the host and the three defaults: no Accept of curl's own, no Expect.
    EXPECT_EQ(sent.HeaderNames(), QList<QByteArray>({"Host", "Accept-Charset", "content-type", "Accept"}));
    // The default Accept-Charset goes out percent-encoded: comma, space, asterisk, semicolon and
    // equals each become %XX, so the list value utf-8, *;q=0.8 (as PreExecute reports it below)
    // reaches the server in this form.
    EXPECT_EQ(sent.Header("Accept-Charset"), "utf-8%2C%20%2A%3Bq%3D0.8");
    EXPECT_EQ(sent.Header("content-type"), "application/json");
    EXPECT_EQ(sent.Header("Accept"), "application/json");
}

// The third argument of HeaderAddOrSet chooses encoding: with true the UTF-8 bytes are escaped (ç
// becomes %C3%A7, a slash %2F, the percent sign %25), with false the value goes out byte for byte,
// UTF-8 included.
TEST(KTClientSend, HeaderValuesAreEncodedOnlyWhenFlagged)
{
    TRawHttpServer server;
    NewClientRequest()
        ->BaseURL(server.BaseUrl())
        ->Params()
        ->HeaderAddOrSet(QStringLiteral("justificativa"), QStringLiteral("Ação e/ou 100%+"), true)
        ->HeaderAddOrSet(QStringLiteral("X-Raw"), QStringLiteral("a, b; q=1"), false)
        ->HeaderAddOrSet(QStringLiteral("X-Raw-Utf8"), QStringLiteral("ação"), false)
        ->HeaderAddOrSet(QStringLiteral("X-Empty"), QString(), false)
        ->HeaderAddOrSet(QStringLiteral("X-Empty-Encoded"), QString(), true)
        ->End()
        ->Send();
    const TRawRequest sent = server.LastRequest();
    EXPECT_EQ(sent.Header("justificativa"), "A%C3%A7%C3%A3o%20e%2Fou%20100%25%2B");
    EXPECT_EQ(sent.Header("X-Raw"), "a, b; q=1");
    EXPECT_EQ(sent.Header("X-Raw-Utf8"), "a\xC3\xA7\xC3\xA3o");
    // An empty value still goes out, as a header with nothing after the colon.
    const QByteArray lines = sent.Head + "\r\n";
    // Appending CRLF to the head lets the search require a line end on both sides, so an X-Empty
    // header carrying any value would not match.
    EXPECT_TRUE(lines.contains("\r\nX-Empty:\r\n")) << lines.constData();
    EXPECT_TRUE(lines.contains("\r\nX-Empty-Encoded:\r\n")) << lines.constData();
    // Skipping the first four names (Host and the three defaults) shows that added headers follow
    // the defaults in the order they were added.
    EXPECT_EQ(sent.HeaderNames().mid(4),
              QList<QByteArray>({"justificativa", "X-Raw", "X-Raw-Utf8", "X-Empty", "X-Empty-Encoded"}));
}

// A CR or LF in an unencoded value, or a name that is empty, holds a space, a colon, a line break
// or a non-ASCII letter, makes Send throw EArgumentException before anything is written.
TEST(KTClientSend, HeadersThatWouldSplitTheRequestAreRefusedBeforeSending)
{
    TRawHttpServer server;
    const struct
    {
        const char *Name;
        const char *Value;
    } cases[] = {
        {"X-Evil", "a\r\nX-Injected: 1"},
        {"X-Evil", "a\nb"},
        {"X-Evil", "a\rb"},
        {"X-Evil: 1\r\nX-Other", "b"},
        {"X Evil", "b"},
        {"", "b"},
        {"X-Acentuação", "b"},
    };
    for (const auto &c : cases) {
        const auto request = NewClientRequest()->BaseURL(server.BaseUrl());
        // Query and body are filled too so the loop can check that the failed Send clears them as
        // well.
        request->Params()
            ->HeaderAddOrSet(QString::fromUtf8(c.Name), QString::fromUtf8(c.Value), false)
            ->QueryAddOrSet(QStringLiteral("q"), QStringLiteral("1"), true)
            ->BodyAddOrSet(QStringLiteral("body"));
        EXPECT_THROW(request->Send(), EArgumentException) << c.Name;
        // What a send empties is emptied on a failure too.
        EXPECT_TRUE(Core(request)->Headers().isEmpty());
        EXPECT_TRUE(Core(request)->Queries().isEmpty());
        EXPECT_FALSE(Core(request)->Body());
        // A send that never went out leaves no response object behind.
        EXPECT_FALSE(request->Response());
    }
    // Encoded, a line break is harmless.
    NewClientRequest()->BaseURL(server.BaseUrl())->Params()->HeaderAddOrSet(QStringLiteral("X-Ok"), QStringLiteral("a\r\nb"), true)->End()->Send();
    // Only the encoded request reached the server; none of the refused ones did.
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(server.LastRequest().Header("X-Ok"), "a%0D%0Ab");
    // A bearer token is a header value too.
    const auto request = NewClientRequest()->BaseURL(server.BaseUrl());
    request->Authorization()->Bearer()->Token(QStringLiteral("t\r\nX-Injected: 1"));
    EXPECT_THROW(request->Send(), EArgumentException);
    // And so is what the AWS signer writes from its credentials.
    const auto aws = NewClientRequest()->BaseURL(server.BaseUrl());
    aws->Authorization()->AWSv4()->AccessKey(QStringLiteral("AK\r\nX-Injected: 1"));
    EXPECT_THROW(aws->Send(), EArgumentException);
    // Still one: neither the bearer request nor the AWS request was sent.
    EXPECT_EQ(server.RequestCount(), 1);
}

// Content-Type goes out once even when the parameter list holds a content-type header and the body
// also carries a type.
TEST(KTClientSend, ExactlyOneContentTypeGoesOut)
{
    TRawHttpServer server;
    // Names are compared case-insensitively, so a lowercase content-type from the list and a
    // Content-Type from the body's type would both count.
    const auto countContentTypes = [&server] {
        int count = 0;
        for (const auto &name : server.LastRequest().HeaderNames())
            count += name.compare("content-type", Qt::CaseInsensitive) == 0;
        return count;
    };
    // The header of the list wins over the body's type.
    NewClientRequest()->POST()->BaseURL(server.BaseUrl())->ContentType(QStringLiteral("text/plain"))->Params()->BodyAddOrSet(QStringLiteral("x"))->End()->Send();
    EXPECT_EQ(countContentTypes(), 1);
    EXPECT_EQ(server.LastRequest().Header("Content-Type"), "text/plain");

    // Without the header (a second send), the body's type goes out.
    const auto request = NewClientRequest()->POST()->BaseURL(server.BaseUrl());
    // The first Send uses up the default headers, the default content-type among them, so later
    // sends on this request start without them.
    request->Send();
    request->ContentType(TKTContentType::ctApplicationXML);
    // This listed header is used up by the next Send, so the send with a body two steps later has
    // no listed content-type and falls back to the type set by ContentType.
    Core(request)->Params()->HeaderAddOrSet(QStringLiteral("content-type"), QString(), false);
    request->Send();
    request->Params()->BodyAddOrSet(QStringLiteral("<a/>"));
    request->Send();
    EXPECT_EQ(countContentTypes(), 1);
    EXPECT_EQ(server.LastRequest().Header("Content-Type"), "application/xml");

    // A POST without a body and without the header: none at all, not curl's form type.
    request->Send();
    EXPECT_EQ(countContentTypes(), 0);
    // An empty POST body still goes out with an explicit Content-Length of 0.
    EXPECT_EQ(server.LastRequest().Header("Content-Length"), "0");
}

// ---- What goes out: address, path, query, form and body (a full server decodes it). ----

class KTClientSendHttp : public ::testing::Test
{
protected:
    // Each call makes a new request already aimed at the fixture's server, so tests share no
    // parameter state.
    std::shared_ptr<IKTClientRequest> Request() { return NewClientRequest()->BaseURL(FServer.BaseUrl()); }

    // Decoding server, one per test, recording method, target, headers, body and client port of
    // every request.
    THttpTestServer FServer;
};

// The join keeps exactly one slash between base and resource whichever side has one: /api/ with
// /v1/x gives /api/v1/x, an empty resource leaves the base alone, and a query written into the
// resource passes through.
TEST_F(KTClientSendHttp, AddressJoinsBaseAndResourceWithOneSlash)
{
    const struct
    {
        const char *Base, *Resource, *Target;
    } cases[] = {
        {"/api", "v1/x", "/api/v1/x"},
        {"/api", "/v1/x", "/api/v1/x"},
        {"/api/", "v1/x", "/api/v1/x"},
        {"/api/", "/v1/x", "/api/v1/x"},
        {"/api", "", "/api"},
        {"", "v1/x", "/v1/x"},
        {"/api", "x?fixo=1", "/api/x?fixo=1"},
    };
    for (const auto &c : cases) {
        NewClientRequest()->BaseURL(FServer.BaseUrl() + QString::fromLatin1(c.Base))->Resource(QString::fromLatin1(c.Resource))->Send();
        EXPECT_EQ(FServer.LastRequest().Target, c.Target) << c.Base << " + " << c.Resource;
    }
}

// Covers each place a GET parameter can land: path placeholders, encoded and raw query values, and
// form fields, which a GET moves into the query.
TEST_F(KTClientSendHttp, PathSegmentsQueryParametersAndFormFields)
{
    const struct
    {
        const char *Name;
        std::function<void(IKTClientRequestParams &)> Fill;
        const char *Target;
    } cases[] = {
        {"path segments, as they are, only what an address cannot carry escaped",
         [](IKTClientRequestParams &p) {
             // Path values replace {name} placeholders with the name matched regardless of case
             // (SERIE fills {serie}); the slash in a b/c stays a separator while the space becomes
             // %20.
             p.PathAddOrSet(QStringLiteral("empresa"), QStringLiteral("a b/c"))->PathAddOrSet(QStringLiteral("SERIE"), 7);
         },
         "/api/a%20b/c/notas/7"},
        {"encoded query values",
         [](IKTClientRequestParams &p) {
             // Encoded query values escape reserved characters and UTF-8 bytes but keep the tilde:
             // & becomes %26, = %3D, / %2F, + %2B, ç %C3%A7.
             p.QueryAddOrSet(QStringLiteral("q"), QStringLiteral("a b&c=d/ç+~"), true);
         },
         "/api/{empresa}/notas/{serie}?q=a%20b%26c%3Dd%2F%C3%A7%2B~"},
        {"query values as they are",
         [](IKTClientRequestParams &p) {
             // Unencoded values keep slash, comma and colon, yet a space and a # are still escaped
             // as %20 and %23, since a space would end the request target and # would start a
             // fragment.
             p.QueryAddOrSet(QStringLiteral("q"), QStringLiteral("x/y,z:1"), false)
                 ->QueryAddOrSet(QStringLiteral("r"), QStringLiteral("a b#c"), false)
                 ->QueryAddOrSet(QStringLiteral("vazio"), QString(), true);
         },
         "/api/{empresa}/notas/{serie}?q=x/y,z:1&r=a%20b%23c&vazio="},
        {"form fields of a GET go into the query, always encoded",
         [](IKTClientRequestParams &p) {
             // Form fields are appended after the query parameters and encoded regardless, so
             // a&b=c becomes a%26b%3Dc.
             p.QueryAddOrSet(QStringLiteral("q"), 1, true)->UrlEncodedAddOrSet(QStringLiteral("f"), QStringLiteral("a&b=c"));
         },
         "/api/{empresa}/notas/{serie}?q=1&f=a%26b%3Dc"},
    };
    for (const auto &c : cases) {
        const auto request = Request()->Resource(QStringLiteral("/api/{empresa}/notas/{serie}"));
        c.Fill(*request->Params());
        request->Send();
        // Unreplaced segments stay as written (escaped).
        QByteArray expected(c.Target);
        // Unfilled placeholders keep their braces, escaped as %7B and %7D, so the expected target
        // is rewritten the same way.
        expected.replace("{empresa}", "%7Bempresa%7D").replace("{serie}", "%7Bserie%7D");
        EXPECT_EQ(FServer.LastRequest().Target, expected) << c.Name;
    }
}

TEST_F(KTClientSendHttp, BodyKinds)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("nota.xml"));
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes a single non-UTF-8 byte, so a match shows the file is sent unchanged with no text
        // conversion.
        file.write("<nota>\xE7</nota>");
    }
    // A text body with no ContentType call gets the default application/json; a JSON body forces
    // application/json even after ContentType chose XML; form fields replace any body and set the
    // form type.
    const struct
    {
        const char *Name;
        std::function<void(IKTClientRequest &)> Fill;
        QByteArray Body;
        QByteArray ContentType;
    } cases[] = {
        {"text", [](IKTClientRequest &r) { r.Params()->BodyAddOrSet(QStringLiteral("ação")); },
         "a\xC3\xA7\xC3\xA3o", "application/json"},
        {"JSON object",
         [](IKTClientRequest &r) { r.ContentType(TKTContentType::ctApplicationXML)->Params()->BodyAddOrSet(QJsonObject{{"a", "ç"}}); },
         R"({"a":"\u00E7"})", "application/json"},
        {"JSON array", [](IKTClientRequest &r) { r.Params()->BodyAddOrSet(QJsonArray{1, "ç"}); },
         "[1,\"\xC3\xA7\"]", "application/json"},
        {"file",
         [&fileName](IKTClientRequest &r) {
             // A file body goes out with whatever type ContentType set.
             r.ContentType(QStringLiteral("application/xml"))->Params()->BodyFromFile(fileName);
         },
         "<nota>\xE7</nota>", "application/xml"},
        {"form fields win over a body",
         [](IKTClientRequest &r) {
             // The plain body is dropped in favour of the form fields, whose names and values are
             // both encoded (ç becomes %C3%A7, = becomes %3D).
             r.Params()
                 ->BodyAddOrSet(QStringLiteral("ignored"))
                 ->UrlEncodedAddOrSet(QStringLiteral("nome"), QStringLiteral("a b&c"))
                 ->UrlEncodedAddOrSet(QStringLiteral("ç"), QStringLiteral("="));
         },
         "nome=a%20b%26c&%C3%A7=%3D", "application/x-www-form-urlencoded"},
    };
    for (const auto &c : cases) {
        const auto request = Request()->POST();
        c.Fill(*request);
        request->Send();
        const TRecordedRequest sent = FServer.LastRequest();
        EXPECT_EQ(sent.Method, "POST") << c.Name;
        EXPECT_EQ(sent.Body, c.Body) << c.Name;
        EXPECT_EQ(sent.Header("Content-Type"), c.ContentType) << c.Name;
        // Content-Length must be the exact byte count; for the text case the UTF-8 bytes of ação
        // are 6.
        EXPECT_EQ(sent.Header("Content-Length"), QByteArray::number(c.Body.size())) << c.Name;
    }
}

// Each method goes out under its own name; without a body POST, PUT and PATCH send Content-Length
// 0, while GET and DELETE send no Content-Length at all.
TEST_F(KTClientSendHttp, EachVerbGoesOutAsItself)
{
    const struct
    {
        // A member-function pointer of the interface wrapped in std::function, so calling it on
        // the request picks that verb and returns the request for chaining.
        std::function<std::shared_ptr<IKTClientRequest>(IKTClientRequest &)> Verb;
        QByteArray Method;
        QByteArray ContentLength;
    } cases[] = {
        {&IKTClientRequest::GET, "GET", QByteArray()},
        {&IKTClientRequest::POST, "POST", "0"},
        {&IKTClientRequest::PUT, "PUT", "0"},
        {&IKTClientRequest::PATCH, "PATCH", "0"},
        {&IKTClientRequest::DELETE, "DELETE", QByteArray()},
    };
    for (const auto &c : cases) {
        const auto request = Request();
        c.Verb(*request)->Send();
        EXPECT_EQ(FServer.LastRequest().Method, c.Method);
        EXPECT_EQ(FServer.LastRequest().Header("Content-Length"), c.ContentLength) << c.Method.constData();
        // GET is not sent with a body here; each other verb is sent a second time carrying one.
        if (c.Method == "GET")
            continue;
        // Picking the verb again on the same request keeps it, since Send does not reset the
        // method.
        c.Verb(*request)->Params()->BodyAddOrSet(QStringLiteral("x"));
        request->Send();
        EXPECT_EQ(FServer.LastRequest().Method, c.Method);
        EXPECT_EQ(FServer.LastRequest().Body, "x") << c.Method.constData();
    }
}

// After a successful Send the headers, path values, query, form fields and body are all cleared,
// while method, resource, timeout, settings and authorization stay, and a second Send goes out
// with what stayed.
TEST_F(KTClientSendHttp, SendingEmptiesParametersAndBodyAndKeepsTheRest)
{
    const auto request = Request()->PUT()->Resource(QStringLiteral("r/{id}"))->TimeOut(5000);
    // An empty proxy host keeps any proxy named by the environment out of the way.
    request->Proxy()->Server(QString());
    request->Authorization()->Bearer()->Token(QStringLiteral("tok"));
    int preExecuteCalls = 0;
    request->OnPreExecute([&preExecuteCalls](const QString &) { ++preExecuteCalls; });
    // Holds the shared pointers so the checks below compare identity: the same settings and
    // authorization objects survive the send.
    const auto settings = request->Settings();
    const auto auth = request->Authorization();
    request->Params()
        ->PathAddOrSet(QStringLiteral("id"), 1)
        ->QueryAddOrSet(QStringLiteral("q"), 1, true)
        ->UrlEncodedAddOrSet(QStringLiteral("f"), QStringLiteral("1"))
        ->BodyAddOrSet(QStringLiteral("b"));
    request->Send();
    const auto core = Core(request);
    EXPECT_TRUE(core->Headers().isEmpty());
    EXPECT_TRUE(core->Paths().isEmpty());
    EXPECT_TRUE(core->Queries().isEmpty());
    EXPECT_TRUE(core->UrlEncodedParams().isEmpty());
    EXPECT_FALSE(core->Body());
    EXPECT_EQ(request->Method(), TKTMethodType::kmtPUT);
    EXPECT_EQ(request->Resource(), QStringLiteral("r/{id}"));
    EXPECT_EQ(request->TimeOut(), 5000);
    EXPECT_EQ(request->Settings(), settings);
    EXPECT_EQ(request->Authorization(), auth);

    // The second send goes without any of it, but with what was kept.
    const int callsAfterFirst = preExecuteCalls;
    request->Send();
    const TRecordedRequest second = FServer.LastRequest();
    EXPECT_EQ(second.Method, "PUT");
    // The id path value was used up, so the placeholder goes out unfilled with escaped braces.
    EXPECT_EQ(second.Target, "/r/%7Bid%7D");
    EXPECT_EQ(second.Body, QByteArray());
    // The default headers were used up by the first Send, so they do not go out again.
    EXPECT_FALSE(second.HasHeader("Accept-Charset"));
    EXPECT_FALSE(second.HasHeader("Content-Type"));
    // Authorization comes from the kept bearer token, not from the cleared header list.
    EXPECT_EQ(second.Header("Authorization"), "Bearer tok");
    // With nothing left in the parameter list, the handler is not called on this send.
    EXPECT_EQ(preExecuteCalls, callsAfterFirst);
}

// OnPreExecute is called once per parameter, in list order, with its name, kind and raw value;
// header values are reported before encoding.
TEST_F(KTClientSendHttp, PreExecuteReportsEveryParameter)
{
    QStringList texts;
    const auto request = Request()->OnPreExecute([&texts](const QString &AText) { texts << AText; });
    request->Params()->QueryAddOrSet(QStringLiteral("pagina"), 2, true);
    request->Send();
    EXPECT_EQ(texts, QStringList({
                         "ParamName = Accept-Charset\r\nParamType = pkHTTPHEADER\r\nParamValue = utf-8, *;q=0.8",
                         "ParamName = content-type\r\nParamType = pkHTTPHEADER\r\nParamValue = application/json",
                         "ParamName = Accept\r\nParamType = pkHTTPHEADER\r\nParamValue = application/json",
                         "ParamName = pagina\r\nParamType = pkQUERY\r\nParamValue = 2",
                     }));

    texts.clear();
    // POST moves form fields into the body, so a form content-type is listed first, then the path
    // value and field; no Accept headers appear, because the first Send used up the defaults.
    request->POST()->Params()->PathAddOrSet(QStringLiteral("id"), 3)->UrlEncodedAddOrSet(QStringLiteral("f"), QStringLiteral("v"));
    request->Send();
    EXPECT_EQ(texts, QStringList({
                         "ParamName = content-type\r\nParamType = pkHTTPHEADER\r\nParamValue = application/x-www-form-urlencoded",
                         "ParamName = id\r\nParamType = pkURLSEGMENT\r\nParamValue = 3",
                         "ParamName = f\r\nParamType = pkGETorPOST\r\nParamValue = v",
                     }));
    texts.clear();
    // A body alone reports one entry named body and no content-type entry.
    request->Params()->BodyAddOrSet(QStringLiteral("corpo"));
    request->Send();
    EXPECT_EQ(texts, QStringList({"ParamName = body\r\nParamType = pkREQUESTBODY\r\nParamValue = corpo"}));
}

// ---- Answers and failures. ----

TEST_F(KTClientSendHttp, ErrorStatusRaisesWithCodeTextAndBody)
{
    // Enqueue makes this 404 JSON answer the reply to the next request.
    FServer.Enqueue(TScriptedAnswer::Json(404, R"({"messageInfo": "Nota não encontrada", "code": 7})"));
    const auto request = Request();
    int handlerCalls = 0;
    // The handler runs once, before the exception reaches the caller, and receives it by non-const
    // reference.
    request->OnException([&handlerCalls](EKTRestException &AError) {
        ++handlerCalls;
        EXPECT_EQ(AError.StatusCode(), 404);
    });
    try {
        request->Send();
        FAIL() << "no exception";
    } catch (const EKTRestException &e) {
        // Content is the body re-serialised in compact form with keys sorted, not the exact bytes
        // the server sent.
        const QString compact = QStringLiteral(R"({"code":7,"messageInfo":"Nota não encontrada"})");
        EXPECT_EQ(e.StatusCode(), 404);
        EXPECT_EQ(e.StatusText(), QStringLiteral("Not Found"));
        EXPECT_EQ(e.Content(), compact);
        ASSERT_TRUE(e.JSON());
        EXPECT_EQ(e.JSON()->value(QStringLiteral("code")).toInt(), 7);
        // The message is code, status text, a colon, a space and the content; what() returns the
        // same text as UTF-8.
        EXPECT_EQ(e.Message(), QStringLiteral("404 Not Found: ") + compact);
        EXPECT_STREQ(e.what(), (QStringLiteral("404 Not Found: ") + compact).toUtf8().constData());
    }
    EXPECT_EQ(handlerCalls, 1);
    // The failed answer stays readable.
    ASSERT_TRUE(request->Response());
    EXPECT_EQ(request->Response()->StatusCode(), 404);
    // Headers were used up even though the send failed.
    EXPECT_TRUE(Core(request)->Headers().isEmpty());
}

// An error body that is not a JSON object (HTML, an array, nothing, a JSON string) leaves JSON()
// null and is kept as text; an empty body still yields the colon and space.
TEST_F(KTClientSendHttp, ErrorBodiesThatAreNotJSONObjectsStayText)
{
    const struct
    {
        int Status;
        QByteArray Body;
        const char *Message;
    } cases[] = {
        {500, "<html><body>Erro</body></html>", "500 Internal Server Error: <html><body>Erro</body></html>"},
        {400, "[1,2]", "400 Bad Request: [1,2]"},
        {409, "", "409 Conflict: "},
        {503, "\"texto\"", "503 Service Unavailable: \"texto\""},
    };
    for (const auto &c : cases) {
        TScriptedAnswer answer;
        answer.Status = c.Status;
        answer.Body = c.Body;
        FServer.Enqueue(answer);
        try {
            Request()->Send();
            // Each scripted status must throw; reaching this line records a non-fatal failure and
            // the loop goes on.
            ADD_FAILURE() << c.Status;
        } catch (const EKTRestException &e) {
            EXPECT_FALSE(e.JSON()) << c.Status;
            EXPECT_EQ(e.Content(), QString::fromUtf8(c.Body));
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
    }
}

TEST_F(KTClientSendHttp, TheExceptionHandlerMayRewriteTheMessage)
{
    FServer.Enqueue(TScriptedAnswer::Json(400, R"({"message": "inválido"})"));
    const auto request = Request()->OnException([](EKTRestException &AError) {
        // JSON() is non-null here because the 400 body is a JSON object; the text set here
        // replaces the message the caller sees.
        AError.SetMessage(AError.JSON()->value(QStringLiteral("message")).toString());
    });
    try {
        request->Send();
        FAIL();
    } catch (const EKTRestException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("inválido"));
    }
}

// StatusText is the reason phrase from the server's status line, not a standard text for the code;
// a 299 with its own phrase counts as success and returns a response.
TEST(KTClientSend, StatusTextIsTheServersOwn)
{
    TRawHttpServer server;
    server.SetAnswer(418, "Sou Um Bule", "chá");
    try {
        NewClientRequest()->BaseURL(server.BaseUrl())->Send();
        FAIL();
    } catch (const EKTRestException &e) {
        EXPECT_EQ(e.StatusText(), QStringLiteral("Sou Um Bule"));
        EXPECT_EQ(e.Message(), QStringLiteral("418 Sou Um Bule: chá"));
    }
    server.SetAnswer(299, "Quase");
    EXPECT_EQ(NewClientRequest()->BaseURL(server.BaseUrl())->Send()->StatusText(), QStringLiteral("Quase"));
}

// A 200 ms timeout against a server that waits 3000 ms throws EKTRestExceptionTimeout, still
// clears the query and leaves no response.
TEST(KTClientSend, TimeOutRaisesTheTimeOutException)
{
    TRawHttpServer server;
    server.SetDelay(3000);
    const auto request = NewClientRequest()->BaseURL(server.BaseUrl())->TimeOut(200);
    request->Params()->QueryAddOrSet(QStringLiteral("q"), 1, true);
    try {
        request->Send();
        FAIL();
    } catch (const EKTRestExceptionTimeout &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("timed out"), Qt::CaseInsensitive)) << e.what();
    }
    EXPECT_TRUE(Core(request)->Queries().isEmpty());
    EXPECT_FALSE(request->Response());
}

TEST(KTClientSend, RefusedConnectionRaisesAClearErrorAndLeavesNoResponse)
{
    TRawHttpServer server;
    const auto request = NewClientRequest()->BaseURL(server.BaseUrl());
    request->Send();
    ASSERT_TRUE(request->Response());
    // Nothing listens on this port, so the next send's connection fails.
    const int port = TRawHttpServer::FreePort();
    request->BaseURL(QStringLiteral("http://127.0.0.1:%1").arg(port));
    request->Params()->HeaderAddOrSet(QStringLiteral("h"), QStringLiteral("v"), false);
    try {
        request->Send();
        FAIL();
    } catch (const EKTRestExceptionTransport &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("127.0.0.1 port %1").arg(port))) << e.what();
        // Either word is accepted in the transport message.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("refused"), Qt::CaseInsensitive)
                    || e.Message().contains(QStringLiteral("connect"), Qt::CaseInsensitive))
            << e.what();
    }
    // Not the previous send's response: this send got none.
    EXPECT_FALSE(request->Response());
    EXPECT_TRUE(Core(request)->Headers().isEmpty());
}

// A file: address throws EKTRestExceptionTransport rather than being fetched.
TEST(KTClientSend, OnlyHttpAndHttpsAreSpoken)
{
    EXPECT_THROW(NewClientRequest()->BaseURL(QStringLiteral("file:///etc"))->Resource(QStringLiteral("passwd"))->Send(),
                 EKTRestExceptionTransport);
}

// ---- Proxies. ----

class ScopedEnv
{
public:
    // Sets an environment variable for the guard's lifetime; the destructor restores the earlier
    // value, or unsets it when there was none, so proxy settings do not leak between tests.
    ScopedEnv(const char *AName, const QByteArray &AValue)
        : FName(AName)
        , FOld(qgetenv(AName))
        , FHad(qEnvironmentVariableIsSet(AName))
    {
        qputenv(AName, AValue);
    }
    ~ScopedEnv()
    {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    const char *FName;
    QByteArray FOld;
    bool FHad;
};

// Through an explicit proxy the request line carries the absolute URL with the query encoded, and
// the credentials go as Basic Proxy-Authorization of user, colon and password in UTF-8 base64; a
// colon inside the password is kept.
TEST(KTClientSend, ProxyGetsTheAbsoluteFormAndTheCredentials)
{
    TRawHttpServer proxy;
    proxy.SetAnswer(200, "OK", "via proxy");
    // Nothing listens on the target port, so the answer can only come from the proxy.
    const QString target = QStringLiteral("http://127.0.0.1:%1").arg(TRawHttpServer::FreePort());
    // A proxy given explicitly is used even for addresses the environment says to reach directly.
    const ScopedEnv noProxy("no_proxy", "127.0.0.1,localhost");
    const auto request = NewClientRequest()->BaseURL(target)->Resource(QStringLiteral("notas"));
    // Here Server takes a bare host with the port set apart.
    request->Proxy()->Server(QStringLiteral("127.0.0.1"))->Port(proxy.Port())->Username(QStringLiteral("usuário"))->Password(QStringLiteral("p@ss:1"));
    request->Params()->QueryAddOrSet(QStringLiteral("q"), QStringLiteral("a b"), true);
    const auto response = request->Send();
    EXPECT_EQ(response->GetText(), QStringLiteral("via proxy"));
    const TRawRequest sent = proxy.LastRequest();
    EXPECT_EQ(sent.Target, (target + QStringLiteral("/notas?q=a%20b")).toUtf8());
    EXPECT_EQ(sent.Header("Proxy-Authorization"), "Basic " + QByteArray("usuário:p@ss:1").toBase64());
    EXPECT_EQ(sent.Header("Accept-Charset"), "utf-8%2C%20%2A%3Bq%3D0.8");
}

TEST(KTClientSend, ProxyWithoutCredentialsSendsNone)
{
    TRawHttpServer proxy;
    // The .invalid domain never resolves, so only the proxy can have answered.
    const auto request = NewClientRequest()->BaseURL(QStringLiteral("http://example.invalid/x"));
    request->Proxy()->Server(QStringLiteral("http://127.0.0.1:%1").arg(proxy.Port()));
    request->Send();
    EXPECT_EQ(proxy.LastRequest().Target, "http://example.invalid/x");
    EXPECT_FALSE(proxy.LastRequest().HasHeader("Proxy-Authorization"));
}

// The environment names a proxy for http and for all schemes and excludes nothing, yet both
// requests reach the server directly.
TEST(KTClientSend, EmptyProxyHostIgnoresTheEnvironmentsProxy)
{
    TRawHttpServer proxy;
    TRawHttpServer server;
    const QByteArray proxyUrl = QStringLiteral("http://127.0.0.1:%1").arg(proxy.Port()).toUtf8();
    const ScopedEnv httpProxy("http_proxy", proxyUrl);
    const ScopedEnv allProxy("ALL_PROXY", proxyUrl);
    const ScopedEnv noProxy("no_proxy", "");
    // The first request sets an empty proxy host and the second never touches Proxy; the counts
    // below show both bypass the environment's proxy.
    NewClientRequest()->BaseURL(server.BaseUrl())->Proxy()->Server(QString())->End()->Send();
    NewClientRequest()->BaseURL(server.BaseUrl())->Send();
    EXPECT_EQ(server.RequestCount(), 2);
    EXPECT_EQ(proxy.RequestCount(), 0);
}

// ---- Connections and TLS. ----

TEST_F(KTClientSendHttp, RedirectsAreFollowed)
{
    // Answers /antigo with a 301 to /novo plus an extra header, and any other path with 200 and
    // the body novo.
    FServer.SetHandler([this](const TRecordedRequest &ARequest) {
        TScriptedAnswer answer;
        if (ARequest.Path == "/antigo") {
            answer.Status = 301;
            answer.Headers = {{"Location", (FServer.BaseUrl() + QStringLiteral("/novo")).toUtf8()}, {"X-From", "old"}};
        } else {
            answer.Body = "novo";
        }
        return answer;
    });
    const auto response = Request()->Resource(QStringLiteral("antigo"))->Send();
    EXPECT_EQ(response->StatusCode(), 200);
    EXPECT_EQ(response->StatusText(), QStringLiteral("OK"));
    EXPECT_EQ(response->GetText(), QStringLiteral("novo"));
    // The headers are the final answer's.
    EXPECT_EQ(response->HeaderAsString(QStringLiteral("X-From")), QString());
    // Two requests arrived: the original and the one that followed the redirect.
    EXPECT_EQ(FServer.RequestCount(), 2);
}

TEST_F(KTClientSendHttp, CompressedAnswersAreDecoded)
{
    // The body is a 4000-letter JSON string; with gzip requested the response keeps the
    // Content-Encoding header while GetBytes returns the original bytes.
    const QByteArray body = QByteArray("{\"texto\":\"") + QByteArray(4000, 'a') + "\"}";
    FServer.SetDefaultAnswer(TScriptedAnswer::Json(200, body));
    const auto response = Request()->AcceptEncoding(QStringLiteral("gzip"))->Send();
    EXPECT_EQ(FServer.LastRequest().Header("Accept-Encoding"), "gzip");
    EXPECT_EQ(response->HeaderAsString(QStringLiteral("Content-Encoding")), QStringLiteral("gzip"));
    EXPECT_EQ(response->GetBytes(), body);
}

// Five sends to one host arrive from the same client port, so one connection was reused; with
// reuse off, each send arrives on a new port.
TEST_F(KTClientSendHttp, RequestsToOneHostShareAKeptAliveConnection)
{
    for (int i = 0; i < 5; ++i)
        Request()->Resource(QStringLiteral("r%1").arg(i))->Send();
    const QList<TRecordedRequest> requests = FServer.Requests();
    ASSERT_EQ(requests.size(), 5);
    for (const auto &request : requests)
        EXPECT_EQ(request.RemotePort, requests.first().RemotePort) << request.Target.constData();

    TKTClientRestClientTransfer::SetConnectionReuse(false);
    FServer.ClearRequests();
    Request()->Send();
    Request()->Send();
    // Reuse is a process-wide switch, so it is turned back on before any ASSERT can end the test
    // early.
    TKTClientRestClientTransfer::SetConnectionReuse(true);
    const QList<TRecordedRequest> fresh = FServer.Requests();
    ASSERT_EQ(fresh.size(), 2);
    EXPECT_NE(fresh[0].RemotePort, fresh[1].RemotePort);
    // The fresh connections also differ from the earlier pooled one.
    EXPECT_NE(fresh[0].RemotePort, requests.first().RemotePort);
}

// Shares one set of test certificates across the TLS tests through a function-local static, and
// resets the process-wide CA file after each test so later tests use the system store again.
class KTClientSendTls : public ::testing::Test
{
protected:
    void TearDown() override { TKTClientRestClientTransfer::SetCertificateAuthorityFile(QString()); }

    static TTestCertificates &Certificates()
    {
        static TTestCertificates certificates;
        return certificates;
    }
};

TEST_F(KTClientSendTls, HttpsWithATrustedAuthority)
{
    THttpTestServer server({Certificates().ServerCertificateFile(), Certificates().ServerKeyFile(), QString()});
    server.SetDefaultAnswer(TScriptedAnswer::Json(200, R"({"ok":true})"));
    TKTClientRestClientTransfer::SetCertificateAuthorityFile(Certificates().CAFile());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(NewClientRequest()->BaseURL(server.BaseUrl())->Send()->GetJSONObject(),
                  QJsonObject({{QStringLiteral("ok"), true}}));
    const QList<TRecordedRequest> requests = server.Requests();
    // First and last of three HTTPS requests share a client port, so the TLS connection was kept
    // and reused.
    EXPECT_EQ(requests.first().RemotePort, requests.last().RemotePort);
}

TEST_F(KTClientSendTls, CertificatesAreVerified)
{
    THttpTestServer server({Certificates().ServerCertificateFile(), Certificates().ServerKeyFile(), QString()});
    // The system's store does not know the test authority.
    try {
        NewClientRequest()->BaseURL(server.BaseUrl())->Send();
        FAIL();
    } catch (const EKTRestExceptionTransport &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("certificate"), Qt::CaseInsensitive)) << e.what();
    }
    // Verification fails before any request is sent, so the server records none.
    EXPECT_EQ(server.RequestCount(), 0);
}
} // namespace

namespace
{
// Each thread keeps its own connections; threads sending at once do not disturb each other.
TEST_F(KTClientSendHttp, ThreadsSendAtTheSameTime)
{
    // Four threads of 25 requests each, 100 in all, against one server.
    constexpr int threads = 4, perThread = 25;
    std::atomic<int> ok{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([this, t, &ok] {
            for (int i = 0; i < perThread; ++i) {
                const auto response = Request()->Resource(QStringLiteral("t%1/%2").arg(t).arg(i))->Send();
                // An atomic counter, since all threads add to it at once.
                ok += response->StatusCode() == 200;
            }
        });
    for (auto &worker : workers)
        worker.join();
    EXPECT_EQ(ok, threads * perThread);
    EXPECT_EQ(FServer.RequestCount(), threads * perThread);
    // Requests of one thread went over one connection.
    QMap<int, QSet<int>> portsByThread;
    for (const auto &request : FServer.Requests())
        portsByThread[request.Path.mid(2, 1).toInt()].insert(request.RemotePort);
    for (const auto &ports : std::as_const(portsByThread))
        EXPECT_EQ(ports.size(), 1);
}
} // namespace
