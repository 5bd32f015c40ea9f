/*
 * Reads the answer held in a transfer shared with the request: status, text decoded by the
 * Content-Type charset, JSON parsed once and cached, and headers converted to numbers or dates.
 * The object, list and data-set methods hand the parsed JSON to parse callbacks taken from the
 * settings, and they do nothing when no callback is set. They return the response itself, so calls
 * can be chained.
 */
#include "rest/KTClient.RestClient.Response.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "rest/KTClient.Core.Helpers.h"
#include "rest/KTClient.DataSet.h"
#include "rest/KTClient.RestClient.Transfer.h"

#include <QJsonDocument>
#include <QStringDecoder>

namespace
{
// Returns the charset parameter lower-cased and with its quotes removed; mid(8) skips the eight
// characters of "charset=". For example, 'text/html; Charset="UTF-8"' gives 'utf-8', and a type
// without the parameter gives an empty array.
QByteArray CharsetOf(const QByteArray &AContentType)
{
    for (const QByteArray &part : AContentType.split(';')) {
        const QByteArray trimmed = part.trimmed();
        if (trimmed.toLower().startsWith("charset="))
            return trimmed.mid(8).trimmed().replace('"', QByteArray()).toLower();
    }
    return {};
}

// Any JSON value, scalars included (Qt's parser takes only objects and arrays at the top).
QJsonValue ParseJSON(const QByteArray &AText)
{
    // A blank body gives Undefined rather than a parse error; GetList reads Undefined as an empty
    // list.
    if (AText.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(AText, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            return document.object();
        return document.array();
    }
    // A scalar such as 42 or "ok" fails the first parse, but wrapped as [42] it parses, and its
    // single element is the value. The size check rejects a body like 1,2, which would wrap into
    // two elements.
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + AText + ']', &error);
    if (error.error == QJsonParseError::NoError && wrapped.array().size() == 1)
        return wrapped.array().first();
    return QJsonValue(QJsonValue::Undefined);
}
} // namespace

TKTClientRestClientResponse::TKTClientRestClientResponse(std::weak_ptr<IKTClientRequest> AParent,
                                                         std::shared_ptr<const TKTClientRestClientTransfer> ATransfer,
                                                         std::shared_ptr<IKTClientSettings> ASettings)
    : FParent(std::move(AParent))
    , FResponse(std::move(ATransfer))
    , FSettings(std::move(ASettings))
{
}

TKTClientRestClientResponse::~TKTClientRestClientResponse() = default;

std::shared_ptr<IKTClientResponse>
TKTClientRestClientResponse::New(std::weak_ptr<IKTClientRequest> AParent,
                                 std::shared_ptr<const TKTClientRestClientTransfer> ATransfer,
                                 std::shared_ptr<IKTClientSettings> ASettings)
{
    return std::make_shared<TKTClientRestClientResponse>(std::move(AParent), std::move(ATransfer),
                                                         std::move(ASettings));
}

int TKTClientRestClientResponse::StatusCode()
{
    return FResponse->StatusCode;
}

QString TKTClientRestClientResponse::StatusText()
{
    return FResponse->StatusText;
}

QString TKTClientRestClientResponse::GetText()
{
    // Windows-1252 goes through AnsiDecode. Any other charset goes to QStringDecoder. An unknown
    // charset, or none at all, falls back to UTF-8.
    const QByteArray charset = CharsetOf(FResponse->ResponseHeader("Content-Type").value_or(QByteArray()));
    if (charset == "windows-1252" || charset == "cp1252")
        return AnsiDecode(FResponse->ResponseBody);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(FResponse->ResponseBody);
    }
    return QString::fromUtf8(FResponse->ResponseBody);
}

QJsonValue TKTClientRestClientResponse::GetJSONValue()
{
    // Parsed at most once per response; an unparseable body caches Undefined as well, so it is not
    // parsed again.
    if (!FParsed)
        FParsed = ParseJSON(FResponse->ResponseBody);
    return *FParsed;
}

std::optional<QJsonObject> TKTClientRestClientResponse::GetJSONObject()
{
    const QJsonValue value = GetJSONValue();
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

std::optional<QJsonArray> TKTClientRestClientResponse::GetJSONArray()
{
    const QJsonValue value = GetJSONValue();
    if (!value.isArray())
        return std::nullopt;
    return value.toArray();
}

std::shared_ptr<IKTClientResponse> TKTClientRestClientResponse::DataSet(TKTClientDataSet &AValue)
{
    // With no parse callback in the settings, AValue is left as it was.
    if (const TKTOnParseJSONToDataSet parse = FSettings->OnParseJSONToDataSet())
        parse(GetJSONValue(), AValue);
    return shared_from_this();
}

std::shared_ptr<IKTClientResponse> TKTClientRestClientResponse::GetObject(TKTObjectRef AObject)
{
    const TKTOnParseJSONToObject parse = FSettings->OnParseJSONToObject();
    const std::optional<QJsonObject> json = GetJSONObject();
    // The callback runs only for an object body and a set AObject; an array or scalar body is
    // passed over without an error.
    if (parse && json && !AObject.IsNone())
        parse(*json, AObject);
    return shared_from_this();
}

std::shared_ptr<IKTClientResponse>
TKTClientRestClientResponse::GetList(const std::function<void(const QJsonObject &, const TKTOnParseJSONToObject &)> &AAppend)
{
    const QJsonValue value = GetJSONValue();
    // An empty or unparseable body yields no items, while a parsed value that is not an array
    // raises EInvalidCast.
    if (value.isUndefined())
        return shared_from_this();
    if (!value.isArray())
        throw EInvalidCast(QStringLiteral("The answer is not a JSON array"));
    const TKTOnParseJSONToObject parse = FSettings->OnParseJSONToObject();
    if (!parse)
        return shared_from_this();
    // Items go to AAppend in array order; a non-object item throws after the earlier items have
    // already been appended.
    for (const QJsonValue item : value.toArray()) {
        if (!item.isObject())
            throw EInvalidCast(QStringLiteral("An element of the JSON array is not an object"));
        AAppend(item.toObject(), parse);
    }
    return shared_from_this();
}

QByteArray TKTClientRestClientResponse::GetBytes()
{
    return FResponse->ResponseBody;
}

QIODevice *TKTClientRestClientResponse::GetStream()
{
    // Each call destroys the buffer handed out before and returns a new one, opened read-only at
    // its start over a copy of the body.
    FByteStream.reset();
    FByteStream = std::make_unique<QBuffer>();
    FByteStream->setData(GetBytes());
    FByteStream->open(QIODevice::ReadOnly);
    return FByteStream.get();
}

QString TKTClientRestClientResponse::HeaderAsString(const QString &AName)
{
    const QByteArray value = FResponse->ResponseHeader(AName.toLatin1()).value_or(QByteArray());
    // Bytes that are valid UTF-8 are read as UTF-8, others as Latin-1; a missing header gives an
    // empty string.
    return IsValidUtf8(value) ? QString::fromUtf8(value) : QString::fromLatin1(value);
}

// A missing header reaches the converter as an empty string.
int TKTClientRestClientResponse::HeaderAsInteger(const QString &AName)
{
    return StrToInt(HeaderAsString(AName));
}

double TKTClientRestClientResponse::HeaderAsFloat(const QString &AName)
{
    return StrToFloat(HeaderAsString(AName));
}

TDateTime TKTClientRestClientResponse::HeaderAsDateTime(const QString &AName)
{
    return IsoToDateTime(HeaderAsString(AName));
}
