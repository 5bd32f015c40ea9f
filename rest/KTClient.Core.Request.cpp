/*
 * Builds the data of an HTTP request through fluent setters, each of which returns this same
 * object under one of three interfaces. Headers, path segments, query parameters and form fields
 * go into separate keyed lists through TKTClientCoreRequestParam::AddOrSet. The body goes into one
 * optional byte array that each body setter replaces, and some body setters also overwrite the
 * content-type header. Query changes are passed on to the AWS signer when that authorization is
 * set. Every setter calls shared_from_this, so a std::shared_ptr must already own the object, or
 * the call throws std::bad_weak_ptr.
 */
#include "rest/KTClient.Core.Request.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "rest/KTClient.Core.Helpers.h"
#include "rest/KTClient.Core.Settings.h"

#include <QFile>
#include <QIODevice>
#include <QJsonDocument>

namespace
{
// These header keys are shared by the constructor and the setters, so Accept, AcceptCharset and
// ContentType find the default entries and overwrite them instead of adding a second one.
const QString kAcceptCharset = QStringLiteral("Accept-Charset");
const QString kContentType = QStringLiteral("content-type");
const QString kAccept = QStringLiteral("Accept");

// JSON text that is pure ASCII: every character outside 32..127 becomes a \u escape of its
// UTF-16 code (control characters inside strings are already escaped by the writer).
QByteArray AsciiJson(const QJsonObject &AValue)
{
    const QString text = QString::fromUtf8(QJsonDocument(AValue).toJson(QJsonDocument::Compact));
    QByteArray result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 32 || code > 127)
            result += "\\u" + QByteArray::number(code, 16).toUpper().rightJustified(4, '0');
        else
            result += char(code);
    }
    return result;
}
} // namespace

TKTClientCoreRequest::TKTClientCoreRequest()
{
    // Accept-Charset is the only default header marked for encoding.
    FHeaders.append(TKTClientCoreRequestParam(kAcceptCharset, QStringLiteral("utf-8, *;q=0.8"), true));
    FHeaders.append(TKTClientCoreRequestParam(kContentType, QStringLiteral("application/json"), false));
    FHeaders.append(TKTClientCoreRequestParam(kAccept, QStringLiteral("application/json"), false));
}

TKTClientCoreRequest::~TKTClientCoreRequest() = default;

std::shared_ptr<IKTClientRequest> TKTClientCoreRequest::POST()
{
    // Only records the verb; headers and body stay as they are, so switching to GET keeps a body
    // set before.
    FMethod = TKTMethodType::kmtPOST;
    return Self();
}

std::shared_ptr<IKTClientRequest> TKTClientCoreRequest::PUT()
{
    FMethod = TKTMethodType::kmtPUT;
    return Self();
}

std::shared_ptr<IKTClientRequest> TKTClientCoreRequest::GET()
{
    FMethod = TKTMethodType::kmtGET;
    return Self();
}

std::shared_ptr<IKTClientRequest> TKTClientCoreRequest::DELETE()
{
    FMethod = TKTMethodType::kmtDELETE;
    return Self();
}

std::shared_ptr<IKTClientRequest> TKTClientCoreRequest::PATCH()
{
    FMethod = TKTMethodType::kmtPATCH;
    return Self();
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::Params()
{
    // Returns the same object under its parameters interface; End on that interface returns to the
    // request interface.
    return shared_from_this();
}

std::shared_ptr<IKTClientProxy> TKTClientCoreRequest::Proxy()
{
    return shared_from_this();
}

std::shared_ptr<IKTClientRequest> TKTClientCoreRequest::Accept(const QString &AValue)
{
    // Replaces the default "application/json" entry, since it is found under the same key.
    TKTClientCoreRequestParam::AddOrSet(FHeaders, kAccept, AValue, false);
    return Self();
}

std::shared_ptr<IKTClientRequest> TKTClientCoreRequest::AcceptCharset(const QString &AValue)
{
    TKTClientCoreRequestParam::AddOrSet(FHeaders, kAcceptCharset, AValue, true);
    return Self();
}

std::shared_ptr<IKTClientRequest> TKTClientCoreRequest::AcceptEncoding(const QString &AValue)
{
    // No default entry has this key, so the first call appends one and later calls overwrite it.
    TKTClientCoreRequestParam::AddOrSet(FHeaders, QStringLiteral("Accept-Encoding"), AValue, true);
    return Self();
}

std::shared_ptr<IKTClientRequest> TKTClientCoreRequest::ContentType(TKTContentType AValue)
{
    // For example, ctApplicationXML is stored as "application/xml" through the string overload.
    return ContentType(ContentTypeToString(AValue));
}

std::shared_ptr<IKTClientRequest> TKTClientCoreRequest::ContentType(const QString &AValue)
{
    TKTClientCoreRequestParam::AddOrSet(FHeaders, kContentType, AValue, false);
    return Self();
}

std::shared_ptr<IKTClientRequest> TKTClientCoreRequest::BaseURL(const QString &AValue)
{
    FBaseUrl = AValue;
    return Self();
}

std::shared_ptr<IKTClientRequest> TKTClientCoreRequest::Resource(const QString &AValue)
{
    FResource = AValue;
    return Self();
}

std::shared_ptr<IKTClientRequest> TKTClientCoreRequest::TimeOut(int AValue)
{
    FTimeOut = AValue;
    return Self();
}

std::shared_ptr<IKTClientSettings> TKTClientCoreRequest::Settings()
{
    // The settings are created on first use and then reused. They get only a weak pointer back, so
    // the request owns the settings and not the other way round.
    if (!FSettings)
        FSettings = TKTClientCoreSettings::New(WeakSelf());
    return FSettings;
}

std::shared_ptr<IKTClientRequest> TKTClientCoreRequest::OnException(TKTOnException AValue)
{
    FOnException = std::move(AValue);
    return Self();
}

std::shared_ptr<IKTClientRequest> TKTClientCoreRequest::OnPreExecute(TOnPreExecute AValue)
{
    FOnPreExecute = std::move(AValue);
    return Self();
}

QString TKTClientCoreRequest::FullUrl() const
{
    // Joins with exactly one slash: "base" with "/users" and "base/" with "users" both give
    // "base/users". Only one slash is trimmed from the resource, so "//users" keeps one and yields
    // a double slash. An empty base URL gives "/" followed by the resource.
    QString result = FBaseUrl;
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    result += FResource.startsWith(QLatin1Char('/')) ? FResource.mid(1) : FResource;
    return result;
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::HeaderAddOrSet(const QString &AKey,
                                                                             const QString &AValue, bool AEncoding)
{
    TKTClientCoreRequestParam::AddOrSet(FHeaders, AKey, AValue, AEncoding);
    return shared_from_this();
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::HeaderAddOrSet(const QString &AKey, int AValue,
                                                                             bool AEncoding)
{
    TKTClientCoreRequestParam::AddOrSet(FHeaders, AKey, AValue, AEncoding);
    return shared_from_this();
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::HeaderAddOrSet(const QString &AKey, double AValue)
{
    // Double values are always stored unencoded here, whatever the other overloads allow.
    TKTClientCoreRequestParam::AddOrSet(FHeaders, AKey, AValue, false);
    return shared_from_this();
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::HeaderAddOrSet(const QString &AKey, TDateTime AValue,
                                                                             bool AEncoding)
{
    TKTClientCoreRequestParam::AddOrSet(FHeaders, AKey, AValue, AEncoding);
    return shared_from_this();
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::PathAddOrSet(const QString &AKey, const QString &AValue)
{
    // Path values are stored unencoded in every overload.
    TKTClientCoreRequestParam::AddOrSet(FPaths, AKey, AValue, false);
    return shared_from_this();
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::PathAddOrSet(const QString &AKey, int AValue)
{
    TKTClientCoreRequestParam::AddOrSet(FPaths, AKey, AValue, false);
    return shared_from_this();
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::PathAddOrSet(const QString &AKey, double AValue)
{
    TKTClientCoreRequestParam::AddOrSet(FPaths, AKey, AValue, false);
    return shared_from_this();
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::PathAddOrSet(const QString &AKey, TDateTime AValue)
{
    TKTClientCoreRequestParam::AddOrSet(FPaths, AKey, AValue, false);
    return shared_from_this();
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::QueryAddOrSet(const QString &AKey,
                                                                            const QString &AValue, bool AEncoding)
{
    TKTClientCoreRequestParam::AddOrSet(FQueries, AKey, AValue, AEncoding);
    // Runs after AddOrSet so the signer sees the value just stored.
    MirrorQuery(AKey);
    return shared_from_this();
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::QueryAddOrSet(const QString &AKey, int AValue,
                                                                            bool AEncoding)
{
    TKTClientCoreRequestParam::AddOrSet(FQueries, AKey, AValue, AEncoding);
    MirrorQuery(AKey);
    return shared_from_this();
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::QueryAddOrSet(const QString &AKey, double AValue)
{
    TKTClientCoreRequestParam::AddOrSet(FQueries, AKey, AValue, false);
    MirrorQuery(AKey);
    return shared_from_this();
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::QueryAddOrSet(const QString &AKey, TDateTime AValue,
                                                                            bool AEncoding)
{
    TKTClientCoreRequestParam::AddOrSet(FQueries, AKey, AValue, AEncoding);
    MirrorQuery(AKey);
    return shared_from_this();
}

void TKTClientCoreRequest::MirrorQuery(const QString &AKey)
{
    if (!FAuthorization || FAuthorization->AuthType() != TKTAuthType::atAWSv4)
        return;
    // Every caller has just stored AKey, so GetParam finds it here. The key passed on is the
    // spelling last given, since AddOrSet also replaces the key.
    const TKTClientCoreRequestParam *param = TKTClientCoreRequestParam::GetParam(FQueries, AKey);
    FAuthorization->AWSv4()->AddQuery(param->FKey, param->FValue);
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::SetBody(QByteArray AValue)
{
    // An empty array still counts as a body; only reset or ClearParamsAndBody leave none.
    FBody = std::move(AValue);
    return shared_from_this();
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::BodyAddOrSet(const QString &AValue)
{
    // UTF-8, the encoding JSON and today's servers expect; a single-byte code page would turn
    // every character it lacks into "?".
    return SetBody(AValue.toUtf8());
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::BodyAddOrSet(const QJsonObject &AValue)
{
    // Object bodies are escaped to ASCII, while array bodies below stay UTF-8. Both set
    // content-type to application/json, replacing any earlier value.
    SetBody(AsciiJson(AValue));
    ContentType(TKTContentType::ctApplicationJSON);
    return shared_from_this();
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::BodyAddOrSet(const QJsonArray &AValue)
{
    SetBody(QJsonDocument(AValue).toJson(QJsonDocument::Compact));
    ContentType(TKTContentType::ctApplicationJSON);
    return shared_from_this();
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::BodyAddOrSetObject(TKTObjectRef AObject)
{
    // Uses the conversion from Settings, creating the settings on the way; by default that is
    // TKTObjectHelper::ToJSONObject.
    return BodyAddOrSet(Settings()->OnParseObjectToJSON()(AObject));
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::BodyAddOrSetObjects(const QList<TKTObjectRef> &AObjects)
{
    // The conversion is fetched once, not per element; an empty list gives the body "[]".
    const TKTOnParseObjectToJSON toJSON = Settings()->OnParseObjectToJSON();
    QJsonArray array;
    for (const TKTObjectRef &object : AObjects)
        array.append(toJSON(object));
    return BodyAddOrSet(array);
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::UrlEncodedAddOrSet(const QString &AKey,
                                                                                 const QString &AValue)
{
    // Fields go to their own list and leave FBody untouched; only the content-type header is
    // switched to the form type.
    TKTClientCoreRequestParam::AddOrSet(FUrlEncodedParams, AKey, AValue, false);
    ContentType(TKTContentType::ctApplicationFormUrlEncoded);
    return shared_from_this();
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::BodyFromFile(const QString &AFileName)
{
    // The old body is dropped first, so if opening or reading fails, the request is left with no
    // body rather than the previous one.
    FBody.reset();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(Format(QStringLiteral("Cannot open file \"%s\". %s"), AFileName, file.errorString()));
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EInOutError(Format(QStringLiteral("Cannot read file \"%s\". %s"), AFileName, file.errorString()));
    return SetBody(content);
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::BodyFromStream(QIODevice *AValue)
{
    // A null device is rejected before anything changes, so the previous body stays.
    if (!AValue)
        throw EArgumentException(QStringLiteral("No stream given for the request body"));
    // The caller keeps its stream, and its position.
    return SetBody(ReadWholeStream(AValue));
}

std::shared_ptr<IKTClientRequestParams> TKTClientCoreRequest::BodyFromBytes(const QByteArray &AValue)
{
    return SetBody(AValue);
}

QString TKTClientCoreRequest::BodyAsString()
{
    // No body gives an empty string. The bytes "caf" followed by 0xE9 are not valid UTF-8, so they
    // read as "café".
    if (!FBody)
        return {};
    // Text bodies are UTF-8; bytes from a file or stream that are not UTF-8 read as Windows-1252.
    return IsValidUtf8(*FBody) ? QString::fromUtf8(*FBody) : AnsiDecode(*FBody);
}

std::shared_ptr<IKTClientRequest> TKTClientCoreRequest::End()
{
    // Lets a chain that went through Params() return to the request interface.
    return Self();
}

std::shared_ptr<IKTClientProxy> TKTClientCoreRequest::Server(const QString &AValue)
{
    // Proxy values are only stored here; the port stays 0 until set.
    FProxyServer = AValue;
    return shared_from_this();
}

std::shared_ptr<IKTClientProxy> TKTClientCoreRequest::Port(int AValue)
{
    FProxyPort = AValue;
    return shared_from_this();
}

std::shared_ptr<IKTClientProxy> TKTClientCoreRequest::Username(const QString &AValue)
{
    FProxyUsername = AValue;
    return shared_from_this();
}

std::shared_ptr<IKTClientProxy> TKTClientCoreRequest::Password(const QString &AValue)
{
    FProxyPassword = AValue;
    return shared_from_this();
}

void TKTClientCoreRequest::ClearParamsAndBody()
{
    // The default headers from the constructor are cleared too, so a request reused after this has
    // no Accept or content-type until they are set again. Method, URLs, timeout, proxy, settings
    // and callbacks are kept.
    FHeaders.clear();
    FPaths.clear();
    FQueries.clear();
    FUrlEncodedParams.clear();
    FBody.reset();
}
