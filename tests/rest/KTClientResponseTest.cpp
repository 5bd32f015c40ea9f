/*
 * Checks how a response returned by Send shows an answer scripted on THttpTestServer: its status,
 * its text decoded by charset, its JSON views, copies of its bytes and stream, typed header reads,
 * and conversion to objects, lists and datasets through the request's settings. The fixture queues
 * one answer, builds a new request on the server's base URL, keeps it in FRequest so tests can
 * reach its settings or compare End(), and returns what Send gives.
 */
#include "platform/Exceptions.h"
#include "rest/KTClient.Core.Exceptions.h"
#include "rest/KTClient.DataSet.h"
#include "rest/KTClient.Interfaces.h"
#include "tests/rest/KTClientTestModels.h"
#include "tests/support/HttpTestServer.h"

#include <QIODevice>
#include <QPointer>
#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
class KTClientResponse : public ::testing::Test
{
protected:
    // The answer must be queued before Send, or the server has nothing to reply with. Each call
    // replaces FRequest, dropping the previous request.
    std::shared_ptr<IKTClientResponse> Answer(const TScriptedAnswer &AAnswer)
    {
        FServer.Enqueue(AAnswer);
        FRequest = NewClientRequest()->BaseURL(FServer.BaseUrl());
        return FRequest->Send();
    }
    std::shared_ptr<IKTClientResponse> Answer(const QByteArray &ABody, const QByteArray &AContentType = "application/json")
    {
        TScriptedAnswer answer;
        answer.Body = ABody;
        answer.ContentType = AContentType;
        return Answer(answer);
    }

    THttpTestServer FServer;
    std::shared_ptr<IKTClientRequest> FRequest;
};

// A 204 with no body leaves every JSON view empty or undefined instead of failing, and GetStream
// still returns a device, of size zero. The response and the request point to each other.
TEST_F(KTClientResponse, EmptyAnswer)
{
    TScriptedAnswer answer;
    answer.Status = 204;
    const auto response = Answer(answer);
    EXPECT_EQ(response->StatusCode(), 204);
    EXPECT_EQ(response->StatusText(), QStringLiteral("No Content"));
    EXPECT_EQ(response->GetText(), QString());
    EXPECT_FALSE(response->GetJSONObject());
    EXPECT_FALSE(response->GetJSONArray());
    EXPECT_TRUE(response->GetJSONValue().isUndefined());
    EXPECT_TRUE(response->GetBytes().isEmpty());
    QIODevice *stream = response->GetStream();
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->size(), 0);
    EXPECT_EQ(response->End(), FRequest);
    EXPECT_EQ(FRequest->Response(), response);
}

// Only an object or an array sets the first two flags. GetJSONValue also accepts a lone string,
// number or boolean, even surrounded by spaces, while text that is not a single JSON value gives
// Undefined. Without a charset, GetText decodes the body as UTF-8.
TEST_F(KTClientResponse, JSONOfEachKind)
{
    const struct
    {
        QByteArray Body;
        bool Object, Array;
        QJsonValue Value;
    } cases[] = {
        {R"({"a":1})", true, false, QJsonObject{{"a", 1}}},
        {R"([1,"b"])", false, true, QJsonArray{1, "b"}},
        {"OK", false, false, QJsonValue(QJsonValue::Undefined)},
        {"{broken", false, false, QJsonValue(QJsonValue::Undefined)},
        {"\"texto\"", false, false, QJsonValue(QStringLiteral("texto"))},
        {" 12.5 ", false, false, QJsonValue(12.5)},
        {"true", false, false, QJsonValue(true)},
        {"1,2", false, false, QJsonValue(QJsonValue::Undefined)},
    };
    for (const auto &c : cases) {
        const auto response = Answer(c.Body);
        EXPECT_EQ(response->GetText(), QString::fromUtf8(c.Body));
        EXPECT_EQ(bool(response->GetJSONObject()), c.Object) << c.Body.constData();
        EXPECT_EQ(bool(response->GetJSONArray()), c.Array) << c.Body.constData();
        EXPECT_EQ(response->GetJSONValue(), c.Value) << c.Body.constData();
    }
}

// The charset parameter is honoured, quoted or not. In windows-1252 the byte 0x80 is "€". An
// unknown charset falls back to UTF-8, and GetBytes returns the raw bytes untouched.
TEST_F(KTClientResponse, TextIsDecodedWithTheAnswersCharset)
{
    EXPECT_EQ(Answer("a\xC3\xA7\xC3\xA3o", "text/plain")->GetText(), QStringLiteral("ação"));
    EXPECT_EQ(Answer("a\xE7\xE3o", "text/plain; charset=ISO-8859-1")->GetText(), QStringLiteral("ação"));
    EXPECT_EQ(Answer("\x80 a\xE7\xE3o", "text/plain; charset=\"windows-1252\"")->GetText(), QStringLiteral("€ ação"));
    EXPECT_EQ(Answer("a\xC3\xA7", "text/plain; charset=unknown-thing")->GetText(), QStringLiteral("aç"));
    EXPECT_EQ(Answer("a\xE7", "text/plain")->GetBytes(), QByteArray("a\xE7"));
}

// Each GetStream call deletes the device returned before, which nulls the QPointer, and returns a
// new one at position 0. A caller must not keep a stream across calls.
TEST_F(KTClientResponse, EachStreamIsANewCopyAndReplacesThePreviousOne)
{
    const auto response = Answer("0123456789", "application/octet-stream");
    QPointer<QIODevice> first = response->GetStream();
    EXPECT_EQ(first->readAll(), QByteArray("0123456789"));
    QIODevice *second = response->GetStream();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(second->pos(), 0);
    EXPECT_EQ(second->readAll(), QByteArray("0123456789"));
}

// Header names are matched without regard to case, and an absent header reads as an empty string.
TEST_F(KTClientResponse, Headers)
{
    TScriptedAnswer answer;
    answer.Headers = {{"X-Total", "42"}, {"X-Float", "2.5"}, {"X-Date", "2024-01-02T03:04:05"}, {"X-Bad-Date", "2024-02-30"},
                      {"X-Text", "ação"}};
    const auto response = Answer(answer);
    EXPECT_EQ(response->HeaderAsString(QStringLiteral("x-total")), QStringLiteral("42"));
    EXPECT_EQ(response->HeaderAsString(QStringLiteral("X-TEXT")), QStringLiteral("ação"));
    EXPECT_EQ(response->HeaderAsString(QStringLiteral("X-Absent")), QString());
    EXPECT_EQ(response->HeaderAsInteger(QStringLiteral("X-Total")), 42);
    EXPECT_DOUBLE_EQ(response->HeaderAsFloat(QStringLiteral("X-Float")), 2.5);
    EXPECT_DOUBLE_EQ(response->HeaderAsDateTime(QStringLiteral("X-Date")).Value,
                     EncodeDateTime(2024, 1, 2, 3, 4, 5, 0).Value);
    // A plain number reads as date zero instead of failing, while the impossible 30 February
    // throws EConvertError.
    EXPECT_DOUBLE_EQ(response->HeaderAsDateTime(QStringLiteral("X-Total")).Value, 0);
    EXPECT_THROW(response->HeaderAsDateTime(QStringLiteral("X-Bad-Date")), EConvertError);
    try {
        response->HeaderAsInteger(QStringLiteral("X-Absent"));
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'' is not a valid integer value"));
    }
    EXPECT_THROW(response->HeaderAsInteger(QStringLiteral("X-Float")), EConvertError);
    EXPECT_THROW(response->HeaderAsFloat(QStringLiteral("X-Text")), EConvertError);
}

TEST_F(KTClientResponse, ObjectsAndListsGoThroughTheConversion)
{
    // Through the JSON mapper by default.
    auto response = Answer(R"({"nome":"um","quantidade":1})");
    TKTClientTestItem item;
    response->GetObject(item);
    EXPECT_EQ(item.nome, QStringLiteral("um"));
    EXPECT_EQ(item.quantidade, 1);

    response = Answer(R"([{"nome":"a","quantidade":1},{"nome":"b"}])");
    QList<TKTClientTestItem> items;
    response->GetList(items);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].nome, QStringLiteral("a"));
    EXPECT_EQ(items[1].nome, QStringLiteral("b"));
    EXPECT_EQ(items[1].quantidade, 0);

    // A conversion that fails on the second element keeps the first.
    int calls = 0;
    // The default mapper is copied before it is replaced, so the wrapper can still hand each
    // element on to it.
    const TKTOnParseJSONToObject mapper = FRequest->Settings()->OnParseJSONToObject();
    FRequest->Settings()->OnParseJSONToObject([&calls, mapper](const QJsonObject &AJSON, TKTObjectRef AObject) {
        if (++calls == 2)
            throw EJSONException(QStringLiteral("bad"));
        mapper(AJSON, AObject);
    });
    items.clear();
    EXPECT_THROW(response->GetList(items), EJSONException);
    EXPECT_EQ(items.size(), 1);

    // Not an array of objects.
    for (const QByteArray &body : {QByteArray(R"({"a":1})"), QByteArray("[1]"), QByteArray("\"x\"")}) {
        EXPECT_THROW(Answer(body)->GetList(items), EInvalidCast) << body.constData();
    }
    EXPECT_EQ(items.size(), 1);
    // No body, no items.
    Answer(QByteArray())->GetList(items);
    EXPECT_EQ(items.size(), 1);
}

TEST_F(KTClientResponse, DataSetThroughTheDefaultConversion)
{
    TKTClientDataSet dataSet;
    Answer(R"([{"id":1,"nome":"a"},{"id":2,"nome":"b"}])")->DataSet(dataSet);
    ASSERT_EQ(dataSet.RecordCount(), 2);
    dataSet.Last();
    EXPECT_EQ(dataSet.Value(QStringLiteral("nome")).toString(), QStringLiteral("b"));
}

// Each Send gives a separate response that keeps its own status and body. After the request is
// destroyed, the second response's End returns null.
TEST_F(KTClientResponse, AResponseKeepsItsOwnDataAfterTheNextSend)
{
    FServer.Enqueue(TScriptedAnswer::Json(200, R"({"n":1})"));
    FServer.Enqueue(TScriptedAnswer::Json(201, R"({"n":2})"));
    auto request = NewClientRequest()->BaseURL(FServer.BaseUrl());
    const auto first = request->Send();
    const auto second = request->Send();
    request.reset();
    EXPECT_EQ(first->StatusCode(), 200);
    EXPECT_EQ(first->GetJSONObject()->value(QStringLiteral("n")).toInt(), 1);
    EXPECT_EQ(second->StatusCode(), 201);
    EXPECT_EQ(second->End(), nullptr);
}
} // namespace
