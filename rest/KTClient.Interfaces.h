#pragma once

#include "platform/DateTime.h"
#include "rest/KTClient.Core.Types.h"
#include "rest/KTJSON.RTTI.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class EKTRestException;
class TKTClientDataSet;
class TKTClientRestClientTransfer;

class IKTClientRequest;
class IKTClientRequestParams;
class IKTClientProxy;
class IKTClientSettings;
class IKTClientResponse;
class IKTClientAuth;
class IKTClientAuthBasic;
class IKTClientAuthBearer;
class IKTClientAuthAWSv4;

// Which authorization a request sends: the last credential set decides.
enum class TKTAuthType
{
    atNone,
    atBasic,
    atBearer,
    atAWSv4
};

// Called with the error of an answer of status 400 or more, before it is raised; the handler may
// change it (its message, say) and the changed exception is what is raised.
using TKTOnException = std::function<void(EKTRestException &TheException)>;
// Called before a send once per parameter, with "ParamName = ...\r\nParamType = ...\r\nParamValue = ...".
using TOnPreExecute = std::function<void(const QString &AText)>;

// Conversions between JSON, Q_GADGET objects and datasets that the request's body setters and the
// response's readers go through.
using TKTOnParseJSONToObject = std::function<void(const QJsonObject &AJSON, TKTObjectRef AObject)>;
using TKTOnParseObjectToJSON = std::function<QJsonObject(TKTObjectRef AObject)>;
using TKTOnParseJSONToDataSet = std::function<void(const QJsonValue &AJSON, TKTClientDataSet &ADataSet)>;
using TKTOnParseDataSetToJSONObject = std::function<QJsonObject(TKTClientDataSet &ADataSet)>;
using TKTOnParseDataSetToJSONArray = std::function<QJsonArray(TKTClientDataSet &ADataSet)>;

// Something whose meta-object the JSON conversions can walk (a Q_GADGET class).
template <class T>
concept KTGadget = requires { T::staticMetaObject; };

// One HTTP request: verb, addresses, time-out, content negotiation and sending. Setters return
// the same request, so calls chain; Params, Proxy, Authorization and Settings lead to the other
// facets of the request, whose End comes back here.
class IKTClientRequest
{
public:
    virtual ~IKTClientRequest() = default;

    // The transfer of the last Send (what went out and what came back); null before it.
    virtual TKTClientRestClientTransfer *Component() = 0;
    virtual std::shared_ptr<IKTClientRequest> POST() = 0;
    virtual std::shared_ptr<IKTClientRequest> PUT() = 0;
    virtual std::shared_ptr<IKTClientRequest> GET() = 0;
    virtual std::shared_ptr<IKTClientRequest> DELETE() = 0;
    virtual std::shared_ptr<IKTClientRequest> PATCH() = 0;
    virtual std::shared_ptr<IKTClientAuth> Authorization() = 0;
    virtual std::shared_ptr<IKTClientRequestParams> Params() = 0;
    virtual std::shared_ptr<IKTClientProxy> Proxy() = 0;
    virtual std::shared_ptr<IKTClientRequest> Accept(const QString &AValue) = 0;
    virtual std::shared_ptr<IKTClientRequest> AcceptCharset(const QString &AValue) = 0;
    virtual std::shared_ptr<IKTClientRequest> AcceptEncoding(const QString &AValue) = 0;
    // The header "content-type" and the type the body is sent with.
    virtual std::shared_ptr<IKTClientRequest> ContentType(TKTContentType AValue) = 0;
    // The header "content-type" only.
    virtual std::shared_ptr<IKTClientRequest> ContentType(const QString &AValue) = 0;
    virtual std::shared_ptr<IKTClientRequest> BaseURL(const QString &AValue) = 0;
    virtual std::shared_ptr<IKTClientRequest> Resource(const QString &AValue) = 0;
    // Milliseconds; 0 waits without limit.
    virtual std::shared_ptr<IKTClientRequest> TimeOut(int AValue) = 0;
    virtual std::shared_ptr<IKTClientResponse> Send() = 0;
    // The response of the last Send; null before it and after a Send that got no answer.
    virtual std::shared_ptr<IKTClientResponse> Response() = 0;
    virtual std::shared_ptr<IKTClientSettings> Settings() = 0;
    virtual std::shared_ptr<IKTClientRequest> OnException(TKTOnException AValue) = 0;
    virtual std::shared_ptr<IKTClientRequest> OnPreExecute(TOnPreExecute AValue) = 0;

    // What the request holds, for logging and inspection.
    virtual TKTMethodType Method() const = 0;
    virtual QString BaseURL() const = 0;
    virtual QString Resource() const = 0;
    virtual int TimeOut() const = 0;
    // Base address and resource joined by exactly one "/".
    virtual QString FullUrl() const = 0;
};

// The parameters of a request: headers, path segments, query parameters, form fields and body.
// Keys are matched without regard to case; setting a key again replaces it in its place.
class IKTClientRequestParams
{
public:
    virtual ~IKTClientRequestParams() = default;

    virtual std::shared_ptr<IKTClientRequestParams> HeaderAddOrSet(const QString &AKey, const QString &AValue,
                                                                   bool AEncoding) = 0;
    virtual std::shared_ptr<IKTClientRequestParams> HeaderAddOrSet(const QString &AKey, int AValue,
                                                                   bool AEncoding) = 0;
    virtual std::shared_ptr<IKTClientRequestParams> HeaderAddOrSet(const QString &AKey, double AValue) = 0;
    virtual std::shared_ptr<IKTClientRequestParams> HeaderAddOrSet(const QString &AKey, TDateTime AValue,
                                                                   bool AEncoding) = 0;
    // A segment written "{key}" in the resource is replaced by the value.
    virtual std::shared_ptr<IKTClientRequestParams> PathAddOrSet(const QString &AKey, const QString &AValue) = 0;
    virtual std::shared_ptr<IKTClientRequestParams> PathAddOrSet(const QString &AKey, int AValue) = 0;
    virtual std::shared_ptr<IKTClientRequestParams> PathAddOrSet(const QString &AKey, double AValue) = 0;
    virtual std::shared_ptr<IKTClientRequestParams> PathAddOrSet(const QString &AKey, TDateTime AValue) = 0;
    virtual std::shared_ptr<IKTClientRequestParams> QueryAddOrSet(const QString &AKey, const QString &AValue,
                                                                  bool AEncoding) = 0;
    virtual std::shared_ptr<IKTClientRequestParams> QueryAddOrSet(const QString &AKey, int AValue,
                                                                  bool AEncoding) = 0;
    virtual std::shared_ptr<IKTClientRequestParams> QueryAddOrSet(const QString &AKey, double AValue) = 0;
    virtual std::shared_ptr<IKTClientRequestParams> QueryAddOrSet(const QString &AKey, TDateTime AValue,
                                                                  bool AEncoding) = 0;
    // The text as UTF-8.
    virtual std::shared_ptr<IKTClientRequestParams> BodyAddOrSet(const QString &AValue) = 0;
    // The object's JSON text with every character below 32 or above 127 escaped; JSON content type.
    virtual std::shared_ptr<IKTClientRequestParams> BodyAddOrSet(const QJsonObject &AValue) = 0;
    // The array's JSON text as UTF-8; JSON content type.
    virtual std::shared_ptr<IKTClientRequestParams> BodyAddOrSet(const QJsonArray &AValue) = 0;
    // Through the settings' object-to-JSON conversion, then as a JSON object.
    virtual std::shared_ptr<IKTClientRequestParams> BodyAddOrSetObject(TKTObjectRef AObject) = 0;
    // Each object through the object-to-JSON conversion, in order, into one JSON array.
    virtual std::shared_ptr<IKTClientRequestParams> BodyAddOrSetObjects(const QList<TKTObjectRef> &AObjects) = 0;
    // A form field; the body is then sent url-encoded.
    virtual std::shared_ptr<IKTClientRequestParams> UrlEncodedAddOrSet(const QString &AKey,
                                                                       const QString &AValue) = 0;
    // Raises EFOpenError when the file cannot be read; the request then has no body.
    virtual std::shared_ptr<IKTClientRequestParams> BodyFromFile(const QString &AFileName) = 0;
    // A copy of the whole content of the device, read from its start.
    virtual std::shared_ptr<IKTClientRequestParams> BodyFromStream(QIODevice *AValue) = 0;
    virtual std::shared_ptr<IKTClientRequestParams> BodyFromBytes(const QByteArray &AValue) = 0;
    // The body as text ("" without a body).
    virtual QString BodyAsString() = 0;
    virtual std::shared_ptr<IKTClientRequest> End() = 0;

    template <KTGadget T>
    std::shared_ptr<IKTClientRequestParams> BodyAddOrSet(const T &AValue)
    {
        return BodyAddOrSetObject(TKTObjectRef::Of(const_cast<T &>(AValue)));
    }
    template <KTGadget T>
    std::shared_ptr<IKTClientRequestParams> BodyAddOrSet(const QList<T> &AValue)
    {
        QList<TKTObjectRef> objects;
        for (const T &item : AValue)
            objects.append(TKTObjectRef::Of(const_cast<T &>(item)));
        return BodyAddOrSetObjects(objects);
    }
};

// The proxy a request goes through. An empty server means no proxy at all, whatever the
// environment's proxy variables say.
class IKTClientProxy
{
public:
    virtual ~IKTClientProxy() = default;
    virtual std::shared_ptr<IKTClientProxy> Server(const QString &AValue) = 0;
    virtual std::shared_ptr<IKTClientProxy> Port(int AValue) = 0;
    virtual std::shared_ptr<IKTClientProxy> Username(const QString &AValue) = 0;
    virtual std::shared_ptr<IKTClientProxy> Password(const QString &AValue) = 0;
    virtual std::shared_ptr<IKTClientRequest> End() = 0;
};

// The conversions a request uses. A setter given an empty function keeps the one it had.
class IKTClientSettings
{
public:
    virtual ~IKTClientSettings() = default;
    virtual std::shared_ptr<IKTClientSettings> OnParseJSONToObject(TKTOnParseJSONToObject AValue) = 0;
    virtual TKTOnParseJSONToObject OnParseJSONToObject() const = 0;
    virtual std::shared_ptr<IKTClientSettings> OnParseObjectToJSON(TKTOnParseObjectToJSON AValue) = 0;
    virtual TKTOnParseObjectToJSON OnParseObjectToJSON() const = 0;
    virtual std::shared_ptr<IKTClientSettings> OnParseJSONToDataSet(TKTOnParseJSONToDataSet AValue) = 0;
    virtual TKTOnParseJSONToDataSet OnParseJSONToDataSet() const = 0;
    virtual std::shared_ptr<IKTClientSettings> OnParseDataSetToJSONObject(TKTOnParseDataSetToJSONObject AValue) = 0;
    virtual TKTOnParseDataSetToJSONObject OnParseDataSetToJSONObject() const = 0;
    virtual std::shared_ptr<IKTClientSettings> OnParseDataSetToJSONArray(TKTOnParseDataSetToJSONArray AValue) = 0;
    virtual TKTOnParseDataSetToJSONArray OnParseDataSetToJSONArray() const = 0;
    virtual std::shared_ptr<IKTClientRequest> End() = 0;
};

// The answer to one Send. It keeps the data of its own send: a later Send of the request does
// not change what an earlier response reads.
class IKTClientResponse
{
public:
    virtual ~IKTClientResponse() = default;

    virtual int StatusCode() = 0;
    virtual QString StatusText() = 0;
    // The body decoded with the charset of its Content-Type (UTF-8 when none is given).
    virtual QString GetText() = 0;
    // The body parsed as JSON; none when the body is empty, is not JSON, or is JSON of another kind.
    virtual std::optional<QJsonObject> GetJSONObject() = 0;
    virtual std::optional<QJsonArray> GetJSONArray() = 0;
    // The parsed body of any JSON kind (scalars included); undefined when it is not JSON.
    virtual QJsonValue GetJSONValue() = 0;
    // Fills the dataset through the settings' JSON-to-dataset conversion.
    virtual std::shared_ptr<IKTClientResponse> DataSet(TKTClientDataSet &AValue) = 0;
    // Fills the object through the JSON-to-object conversion, when one is set.
    virtual std::shared_ptr<IKTClientResponse> GetObject(TKTObjectRef AObject) = 0;
    // Calls AAppend once per element of the body's JSON array with the element and the
    // JSON-to-object conversion; does nothing when no conversion is set. Raises EInvalidCast when
    // the body is JSON but not an array of objects.
    virtual std::shared_ptr<IKTClientResponse>
    GetList(const std::function<void(const QJsonObject &, const TKTOnParseJSONToObject &)> &AAppend) = 0;
    virtual QByteArray GetBytes() = 0;
    // A device over a copy of the body, at its start; owned by the response and replaced (the
    // previous one destroyed) at the next call.
    virtual QIODevice *GetStream() = 0;
    // Answer headers, by name without regard to case; "" when absent.
    virtual QString HeaderAsString(const QString &AName) = 0;
    // Raise EConvertError when the header is absent or not a number.
    virtual int HeaderAsInteger(const QString &AName) = 0;
    virtual double HeaderAsFloat(const QString &AName) = 0;
    // IsoToDateTime of the header; 0 when not recognised.
    virtual TDateTime HeaderAsDateTime(const QString &AName) = 0;
    // The request that produced the response (null once the request is gone).
    virtual std::shared_ptr<IKTClientRequest> End() = 0;

    template <KTGadget T>
    std::shared_ptr<IKTClientResponse> GetObject(T &AValue)
    {
        return GetObject(TKTObjectRef::Of(AValue));
    }
    // One new T per element, filled by the JSON-to-object conversion and appended to AList.
    template <KTGadget T>
    std::shared_ptr<IKTClientResponse> GetList(QList<T> &AList)
    {
        return GetList([&AList](const QJsonObject &AItem, const TKTOnParseJSONToObject &AParse) {
            T instance{};
            AParse(AItem, TKTObjectRef::Of(instance));
            AList.append(std::move(instance));
        });
    }
};

class IKTClientAuth
{
public:
    virtual ~IKTClientAuth() = default;
    virtual std::shared_ptr<IKTClientAuthBasic> Basic() = 0;
    virtual std::shared_ptr<IKTClientAuthBearer> Bearer() = 0;
    // Makes AWS Signature Version 4 the kind in force.
    virtual std::shared_ptr<IKTClientAuthAWSv4> AWSv4() = 0;
    virtual TKTAuthType AuthType() = 0;
    virtual std::shared_ptr<IKTClientRequest> End() = 0;
};

class IKTClientAuthBasic
{
public:
    virtual ~IKTClientAuthBasic() = default;
    virtual std::shared_ptr<IKTClientAuthBasic> Username(const QString &AValue) = 0;
    virtual std::shared_ptr<IKTClientAuthBasic> Password(const QString &AValue) = 0;
    virtual std::shared_ptr<IKTClientRequest> End() = 0;
};

class IKTClientAuthBearer
{
public:
    virtual ~IKTClientAuthBearer() = default;
    virtual std::shared_ptr<IKTClientAuthBearer> Token(const QString &AValue) = 0;
    virtual std::shared_ptr<IKTClientRequest> End() = 0;
};

// The AWS Signature Version 4 signer of a request.
class IKTClientAuthAWSv4
{
public:
    virtual ~IKTClientAuthAWSv4() = default;
    virtual std::shared_ptr<IKTClientAuthAWSv4> AccessKey(const QString &AValue) = 0;
    virtual std::shared_ptr<IKTClientAuthAWSv4> SecretKey(const QString &AValue) = 0;
    virtual std::shared_ptr<IKTClientAuthAWSv4> Region(const QString &AValue) = 0;
    virtual std::shared_ptr<IKTClientAuthAWSv4> Service(const QString &AValue) = 0;
    virtual std::shared_ptr<IKTClientAuthAWSv4> HTTPVerb(const QString &AValue) = 0;
    // The request's address; without a service set, the third dot-separated part becomes it.
    virtual std::shared_ptr<IKTClientAuthAWSv4> Host(const QString &AValue) = 0;
    virtual std::shared_ptr<IKTClientAuthAWSv4> AddHeader(const QString &AKey, const QString &AValue) = 0;
    virtual std::shared_ptr<IKTClientAuthAWSv4> AddQuery(const QString &AKey, const QString &AValue) = 0;
    // The body to sign: text as UTF-8, bytes as they are; a null device keeps the payload.
    virtual std::shared_ptr<IKTClientAuthAWSv4> Payload(const QString &AValue) = 0;
    virtual std::shared_ptr<IKTClientAuthAWSv4> Payload(const QByteArray &AValue) = 0;
    virtual std::shared_ptr<IKTClientAuthAWSv4> Payload(QIODevice *AValue) = 0;
    virtual QString AmzDate() = 0;
    virtual QString Authorization() = 0;
    virtual std::shared_ptr<IKTClientAuthAWSv4> Apply() = 0;
    virtual std::shared_ptr<IKTClientRequest> End() = 0;
};

// A new request over libcurl: GET, the three default headers, no body.
std::shared_ptr<IKTClientRequest> NewClientRequest();
