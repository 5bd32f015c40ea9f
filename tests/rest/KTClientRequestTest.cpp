/*
 * Checks the request object that NewClientRequest builds: its defaults, the verb setters, and how
 * headers, path and query parameters and bodies are stored and turned to text. It also checks how
 * the base URL and resource are joined, and how the settings, proxy and authorization facets lead
 * back to the request. Most checks read state through Core, which casts the interface down to
 * TKTClientRestClient to reach accessors the interface lacks. The last tests check which
 * credential kind is in force and which query parameters reach the AWS signer.
 */
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "rest/KTClient.Core.Request.Auth.AWS.h"
#include "rest/KTClient.Core.Request.Auth.h"
#include "rest/KTClient.DataSet.h"
#include "rest/KTClient.Interfaces.h"
#include "rest/KTClient.RestClient.h"
#include "tests/rest/KTClientTestModels.h"

#include <QBuffer>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
using TParams = TKTClientCoreRequestParams;

// Yields null when the request is not a TKTClientRestClient, so a test that dereferences it
// depends on NewClientRequest building that class; the first test asserts this before anything
// else.
std::shared_ptr<TKTClientRestClient> Core(const std::shared_ptr<IKTClientRequest> &ARequest)
{
    return std::dynamic_pointer_cast<TKTClientRestClient>(ARequest);
}

TEST(KTClientRequest, NewRequestIsAGetWithThreeHeaders)
{
    const auto request = NewClientRequest();
    const auto core = Core(request);
    ASSERT_TRUE(core);
    EXPECT_EQ(request->Method(), TKTMethodType::kmtGET);
    // Headers keep the order they were added in, and Accept-Charset is the only default with the
    // flag set; later tests rely on these three coming first, for example by skipping them with
    // mid(3).
    EXPECT_EQ(core->Headers(), TParams({{"Accept-Charset", "utf-8, *;q=0.8", true},
                                        {"content-type", "application/json", false},
                                        {"Accept", "application/json", false}}));
    EXPECT_TRUE(core->Paths().isEmpty());
    EXPECT_TRUE(core->Queries().isEmpty());
    EXPECT_FALSE(core->Body());
    // With no body set, BodyAsString gives a null QString instead of failing.
    EXPECT_EQ(request->Params()->BodyAsString(), QString());
    EXPECT_EQ(core->BodyContentType(), QStringLiteral("application/json"));
    EXPECT_EQ(request->TimeOut(), 0);
    EXPECT_FALSE(request->Response());
    EXPECT_EQ(request->Component(), nullptr);
}

TEST(KTClientRequest, VerbsAndTheirTexts)
{
    const auto request = NewClientRequest();
    EXPECT_EQ(request->POST()->Method(), TKTMethodType::kmtPOST);
    EXPECT_EQ(request->PUT()->Method(), TKTMethodType::kmtPUT);
    EXPECT_EQ(request->PATCH()->Method(), TKTMethodType::kmtPATCH);
    EXPECT_EQ(request->DELETE()->Method(), TKTMethodType::kmtDELETE);
    EXPECT_EQ(request->GET()->Method(), TKTMethodType::kmtGET);
    EXPECT_EQ(MethodTypeToString(TKTMethodType::kmtPATCH), QStringLiteral("PATCH"));
    // A value outside the enum falls back to the text "GET" instead of failing.
    EXPECT_EQ(MethodTypeToString(static_cast<TKTMethodType>(42)), QStringLiteral("GET"));
    EXPECT_EQ(ContentTypeToString(TKTContentType::ctApplicationFormUrlEncoded),
              QStringLiteral("application/x-www-form-urlencoded"));
}

TEST(KTClientRequest, SettingAKeyAgainReplacesItInPlaceWithoutRegardToCase)
{
    const auto request = NewClientRequest();
    request->Params()
        ->HeaderAddOrSet(QStringLiteral("ambiente"), QStringLiteral("1"), true)
        ->HeaderAddOrSet(QStringLiteral("app"), QStringLiteral("x"), false)
        ->HeaderAddOrSet(QStringLiteral("Ambiente"), QStringLiteral("2"), false)
        ->HeaderAddOrSet(QStringLiteral("ACCEPT-CHARSET"), QStringLiteral("latin1"), false);
    // Keys match without regard to case, and a match keeps its place in the list but takes the new
    // spelling, value and flag: "Ambiente" replaces "ambiente" at the fourth slot, and
    // "ACCEPT-CHARSET" replaces the first default. Only keys not yet present are appended, as
    // "app" was.
    EXPECT_EQ(Core(request)->Headers(), TParams({{"ACCEPT-CHARSET", "latin1", false},
                                                 {"content-type", "application/json", false},
                                                 {"Accept", "application/json", false},
                                                 {"Ambiente", "2", false},
                                                 {"app", "x", false}}));
}

TEST(KTClientRequest, ContentNegotiationSetters)
{
    const auto request = NewClientRequest();
    request->Accept(QStringLiteral("text/xml"))
        ->AcceptCharset(QStringLiteral("iso-8859-1"))
        ->AcceptEncoding(QStringLiteral("gzip"))
        ->ContentType(QStringLiteral("text/plain"));
    const auto core = Core(request);
    // Accept-Encoding is not among the defaults, so it is appended after them, with the flag set.
    EXPECT_EQ(core->Headers(), TParams({{"Accept-Charset", "iso-8859-1", true},
                                        {"content-type", "text/plain", false},
                                        {"Accept", "text/xml", false},
                                        {"Accept-Encoding", "gzip", true}}));
    // The text form sets the header only; the typed form also the body's type.
    EXPECT_EQ(core->BodyContentType(), QStringLiteral("application/json"));
    request->ContentType(TKTContentType::ctApplicationXML);
    // GetParam finds the stored "content-type" under the spelling "Content-Type", so lookups also
    // ignore case.
    EXPECT_EQ(TKTClientCoreRequestParam::GetParam(core->Headers(), QStringLiteral("Content-Type"))->FValue,
              QStringLiteral("application/xml"));
    EXPECT_EQ(core->BodyContentType(), QStringLiteral("application/xml"));
}

TEST(KTClientRequest, TypedValuesAndTheirFlags)
{
    // Under Brazilian Portuguese the decimal separator is a comma, so 1.5 becomes "1,5" and 0.25
    // becomes "0,25". The default is put back to C afterwards so that later tests, such as the
    // signer test, convert floats with a dot.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const auto request = NewClientRequest();
    // An overload without a flag stores false. A zero TDateTime becomes an empty string, a
    // whole-day value prints only the date, and TDateTime(0.5), half a day with no date part,
    // prints only "T12:00:00".
    request->Params()
        ->HeaderAddOrSet(QStringLiteral("h-int"), 42, true)
        ->HeaderAddOrSet(QStringLiteral("h-float"), 1.5)
        ->HeaderAddOrSet(QStringLiteral("h-date"), EncodeDateTime(2024, 1, 2, 3, 4, 5, 0), true)
        ->HeaderAddOrSet(QStringLiteral("h-zero"), TDateTime(0.0), false)
        ->PathAddOrSet(QStringLiteral("p-int"), 7)
        ->PathAddOrSet(QStringLiteral("p-float"), 0.25)
        ->PathAddOrSet(QStringLiteral("p-date"), EncodeDate(2024, 12, 31))
        ->QueryAddOrSet(QStringLiteral("q-int"), -3, true)
        ->QueryAddOrSet(QStringLiteral("q-float"), 1.5)
        ->QueryAddOrSet(QStringLiteral("q-date"), TDateTime(0.5), false);
    QLocale::setDefault(QLocale::c());
    const auto core = Core(request);
    // mid(3) skips the three default headers, which stay in front of everything added later.
    EXPECT_EQ(core->Headers().mid(3), TParams({{"h-int", "42", true},
                                               {"h-float", "1,5", false},
                                               {"h-date", "2024-01-02T03:04:05", true},
                                               {"h-zero", "", false}}));
    EXPECT_EQ(core->Paths(), TParams({{"p-int", "7", false}, {"p-float", "0,25", false}, {"p-date", "2024-12-31", false}}));
    EXPECT_EQ(core->Queries(), TParams({{"q-int", "-3", true}, {"q-float", "1,5", false}, {"q-date", "T12:00:00", false}}));
}

// Whichever side carries the slash, exactly one is left between base and resource. An empty
// resource still adds the trailing slash, and an empty base leaves only the leading slash.
TEST(KTClientRequest, FullUrlJoinsWithExactlyOneSlash)
{
    const struct
    {
        const char *Base, *Resource, *Expected;
    } cases[] = {
        {"http://h/api", "v1/x", "http://h/api/v1/x"},
        {"http://h/api", "/v1/x", "http://h/api/v1/x"},
        {"http://h/api/", "v1/x", "http://h/api/v1/x"},
        {"http://h/api/", "/v1/x", "http://h/api/v1/x"},
        {"http://h/api", "", "http://h/api/"},
        {"", "x", "/x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NewClientRequest()->BaseURL(QString::fromLatin1(c.Base))->Resource(QString::fromLatin1(c.Resource))->FullUrl(),
                  QString::fromLatin1(c.Expected))
            << c.Base << " + " << c.Resource;
}

TEST(KTClientRequest, JSONBodies)
{
    const auto request = NewClientRequest();
    const auto params = request->Params();
    // The content type is set to XML first, so the next check shows that a JSON body switches the
    // body's type back to application/json.
    request->ContentType(TKTContentType::ctApplicationXML);
    params->BodyAddOrSet(QJsonObject{{QStringLiteral("nome"), QStringLiteral("ação\n€")}});
    // Outside ASCII as escapes, so the object's text is pure ASCII.
    EXPECT_EQ(*Core(request)->Body(), QByteArray(R"({"nome":"a\u00E7\u00E3o\n\u20AC"})"));
    EXPECT_EQ(Core(request)->BodyContentType(), QStringLiteral("application/json"));

    request->ContentType(TKTContentType::ctApplicationXML);
    params->BodyAddOrSet(QJsonArray{QStringLiteral("ç"), 1});
    // An array, unlike an object, keeps non-ASCII characters as raw UTF-8 bytes, so "ç" appears as
    // the two bytes C3 A7 and BodyAsString decodes them back.
    EXPECT_EQ(*Core(request)->Body(), QByteArray("[\"\xC3\xA7\",1]"));
    EXPECT_EQ(Core(request)->BodyContentType(), QStringLiteral("application/json"));
    EXPECT_EQ(params->BodyAsString(), QStringLiteral("[\"ç\",1]"));

    // A plain string body is stored as its UTF-8 bytes.
    params->BodyAddOrSet(QStringLiteral("texto ç"));
    EXPECT_EQ(*Core(request)->Body(), QByteArray("texto \xC3\xA7"));
}

TEST(KTClientRequest, BodiesFromFilesStreamsAndBytes)
{
    const auto request = NewClientRequest();
    const auto params = request->Params();
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("body.bin"));
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("caf\xE9");
    }
    params->BodyFromFile(fileName);
    EXPECT_EQ(*Core(request)->Body(), QByteArray("caf\xE9"));
    // Not UTF-8: read back as Windows-1252.
    EXPECT_EQ(params->BodyAsString(), QStringLiteral("café"));

    // A file that cannot be opened throws EFOpenError and also clears the body that was set
    // before, which leaves Body() null.
    EXPECT_THROW(params->BodyFromFile(folder.filePath(QStringLiteral("missing.bin"))), EFOpenError);
    EXPECT_FALSE(Core(request)->Body());

    QBuffer stream;
    stream.setData("0123456789");
    stream.open(QIODevice::ReadOnly);
    // The stream is read from its start whatever its current position, and its position is put
    // back afterwards, so the caller finds it still at 4.
    stream.seek(4);
    params->BodyFromStream(&stream);
    EXPECT_EQ(*Core(request)->Body(), QByteArray("0123456789"));
    EXPECT_EQ(stream.pos(), 4);

    // The explicit length keeps the leading zero byte, and both bytes are stored.
    params->BodyFromBytes(QByteArray("\x00\x01", 2));
    EXPECT_EQ(Core(request)->Body()->size(), 2);
}

TEST(KTClientRequest, ObjectBodiesGoThroughTheConversion)
{
    const auto request = NewClientRequest();
    TKTClientTestItem item;
    item.nome = QStringLiteral("ç");
    item.quantidade = 2;
    request->Params()->BodyAddOrSet(item);
    // A single object is escaped in the same way as a QJsonObject body.
    EXPECT_EQ(*Core(request)->Body(), QByteArray(R"({"nome":"\u00E7","quantidade":2})"));

    TKTClientTestItem second;
    second.nome = QStringLiteral("b");
    request->Params()->BodyAddOrSet(QList<TKTClientTestItem>{item, second});
    // Through the JSON mapper by default, which leaves out empty values.
    EXPECT_EQ(*Core(request)->Body(), QByteArray("[{\"nome\":\"\xC3\xA7\",\"quantidade\":2},{\"nome\":\"b\"}]"));

    // A conversion that fails leaves the body as it was.
    request->Settings()->OnParseObjectToJSON([](TKTObjectRef) -> QJsonObject {
        throw EJSONException(QStringLiteral("broken"));
    });
    EXPECT_THROW(request->Params()->BodyAddOrSet(item), EJSONException);
    EXPECT_THROW(request->Params()->BodyAddOrSet(QList<TKTClientTestItem>{item}), EJSONException);
    EXPECT_EQ(Core(request)->Body()->left(2), QByteArray("[{"));
}

TEST(KTClientRequest, FormFieldsSetTheFormContentType)
{
    const auto request = NewClientRequest();
    // "A" replaces "a" as header keys do. Any form field also switches both the body's type and
    // the content-type header to the form type.
    request->Params()->UrlEncodedAddOrSet(QStringLiteral("a"), QStringLiteral("1"))->UrlEncodedAddOrSet(QStringLiteral("A"), QStringLiteral("2"));
    const auto core = Core(request);
    EXPECT_EQ(core->UrlEncodedParams(), TParams({{"A", "2", false}}));
    EXPECT_EQ(core->BodyContentType(), QStringLiteral("application/x-www-form-urlencoded"));
    EXPECT_EQ(TKTClientCoreRequestParam::GetParam(core->Headers(), QStringLiteral("content-type"))->FValue,
              QStringLiteral("application/x-www-form-urlencoded"));
}

// Settings are created on first use and the same object is returned afterwards. Each of the five
// conversions has a default, so none of them starts empty.
TEST(KTClientRequest, SettingsAreMadeOnceAndKeepACallbackWhenGivenNone)
{
    const auto request = NewClientRequest();
    const auto settings = request->Settings();
    EXPECT_EQ(request->Settings(), settings);
    EXPECT_EQ(settings->End(), request);
    EXPECT_TRUE(settings->OnParseJSONToObject());
    EXPECT_TRUE(settings->OnParseObjectToJSON());
    EXPECT_TRUE(settings->OnParseJSONToDataSet());
    EXPECT_TRUE(settings->OnParseDataSetToJSONObject());
    EXPECT_TRUE(settings->OnParseDataSetToJSONArray());

    int calls = 0;
    settings->OnParseJSONToDataSet([&calls](const QJsonValue &, TKTClientDataSet &) { ++calls; });
    // Passing nullptr or an empty function keeps the callback already set, so the counting
    // callback still runs once on the next line.
    settings->OnParseJSONToDataSet(nullptr)->OnParseJSONToObject({})->OnParseObjectToJSON({});
    TKTClientDataSet dataSet;
    settings->OnParseJSONToDataSet()(QJsonValue(), dataSet);
    EXPECT_EQ(calls, 1);

    // The default dataset conversions are the helpers'.
    dataSet.AddField(QStringLiteral("a"), TKTFieldType::ftInteger);
    // The default array conversion turns each record into an object keyed by field name: the
    // single record with a = 5 becomes [{"a":5}].
    dataSet.AppendRecord({5});
    EXPECT_EQ(request->Settings()->OnParseDataSetToJSONArray()(dataSet),
              QJsonArray({QJsonObject{{QStringLiteral("a"), 5}}}));
}

TEST(KTClientRequest, FacetsChainBackToTheRequest)
{
    const auto request = NewClientRequest();
    EXPECT_EQ(request->Params()->End(), request);
    const auto proxy = request->Proxy()->Server(QStringLiteral("proxy.local"))->Port(3128)->Username(QStringLiteral("u"))->Password(QStringLiteral("p"));
    EXPECT_EQ(proxy->End(), request);
    const auto core = Core(request);
    EXPECT_EQ(core->ProxyServer(), QStringLiteral("proxy.local"));
    EXPECT_EQ(core->ProxyPort(), 3128);
    EXPECT_EQ(core->ProxyUsername(), QStringLiteral("u"));
    EXPECT_EQ(core->ProxyPassword(), QStringLiteral("p"));
    // Authorization returns the same object on every call, and so does its AWSv4 facet's End,
    // which leads back to the request.
    EXPECT_EQ(request->Authorization(), request->Authorization());
    EXPECT_EQ(request->Authorization()->End(), request);
    EXPECT_EQ(request->Authorization()->AWSv4()->End(), request);
}

// The facets refer to the request only weakly. Once the last strong pointer is dropped, the
// request is destroyed and each facet's End returns null.
TEST(KTClientRequest, FacetsDoNotKeepTheRequestAlive)
{
    auto request = NewClientRequest();
    const auto settings = request->Settings();
    const auto auth = request->Authorization();
    std::weak_ptr<IKTClientRequest> weak = request;
    request.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(settings->End(), nullptr);
    EXPECT_EQ(auth->End(), nullptr);
}

// Calling Basic() or Bearer() alone does not change the kind; only setting one of their values
// does. AWSv4() switches the kind as soon as it is called.
TEST(KTClientAuth, KindFollowsTheLastCredentialSet)
{
    const auto request = NewClientRequest();
    const auto auth = request->Authorization();
    EXPECT_EQ(auth->AuthType(), TKTAuthType::atNone);
    auth->Basic();
    auth->Bearer();
    EXPECT_EQ(auth->AuthType(), TKTAuthType::atNone);
    auth->Bearer()->Token(QStringLiteral("t"));
    EXPECT_EQ(auth->AuthType(), TKTAuthType::atBearer);
    auth->Basic()->Username(QStringLiteral("u"));
    EXPECT_EQ(auth->AuthType(), TKTAuthType::atBasic);
    // Switching kinds keeps the credentials already set: the bearer token "t" survives the switch
    // to basic, and the password, never set, is a null QString.
    const auto *core = dynamic_cast<TKTClientCoreRequestAuth *>(auth.get());
    EXPECT_EQ(core->PasswordValue(), QString());
    EXPECT_EQ(core->TokenValue(), QStringLiteral("t"));
    auth->AWSv4();
    EXPECT_EQ(auth->AuthType(), TKTAuthType::atAWSv4);
    auth->Basic()->Password(QStringLiteral("p"));
    EXPECT_EQ(auth->AuthType(), TKTAuthType::atBasic);
}

// Queries added before AWSv4() is called, including those added while bearer was in force, never
// reach the signer. After that call each QueryAddOrSet also reaches the signer, whatever its flag.
// A repeated key there replaces the old value, so "texto" ends as "c". The number, the float and
// the date arrive as text.
TEST(KTClientAuth, QueryParametersReachTheSignerOnlyOnceItIsInForce)
{
    const auto request = NewClientRequest();
    request->Params()->QueryAddOrSet(QStringLiteral("before"), QStringLiteral("1"), true);
    request->Authorization()->Bearer()->Token(QStringLiteral("t"));
    request->Params()->QueryAddOrSet(QStringLiteral("bearer"), QStringLiteral("2"), true);
    const auto signer =
        std::dynamic_pointer_cast<TKTClientCoreRequestAuthAWS>(request->Authorization()->AWSv4());
    request->Params()
        ->QueryAddOrSet(QStringLiteral("texto"), QStringLiteral("a b"), true)
        ->QueryAddOrSet(QStringLiteral("numero"), 5, false)
        ->QueryAddOrSet(QStringLiteral("real"), 2.5)
        ->QueryAddOrSet(QStringLiteral("data"), EncodeDate(2024, 1, 2), true)
        ->QueryAddOrSet(QStringLiteral("texto"), QStringLiteral("c"), true);
    QMap<QString, QString> expected{{"texto", "c"}, {"numero", "5"}, {"real", "2.5"}, {"data", "2024-01-02"}};
    EXPECT_EQ(signer->Queries(), expected);
}
} // namespace
