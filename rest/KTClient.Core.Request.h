/*
 * Declares one class that serves as request, parameter list and proxy settings at once: Params()
 * and Proxy() return the same object under another interface, and End() returns to the request. It
 * keeps four keyed parameter lists, an optional body and the connection values in protected
 * fields. A sending subclass reads them directly or through the accessors, and empties them with
 * ClearParamsAndBody. Settings are created on demand with a weak pointer back. Instances must be
 * owned by a std::shared_ptr because every setter returns shared_from_this().
 */
#pragma once

#include "rest/KTClient.Core.Request.Param.h"
#include "rest/KTClient.Interfaces.h"

// The data of a request and the rules for its parameters and body. Sending, authorization and
// the response belong to the concrete transport class.
class TKTClientCoreRequest : public IKTClientRequest,
                             public IKTClientRequestParams,
                             public IKTClientProxy,
                             public std::enable_shared_from_this<TKTClientCoreRequest>
{
public:
    // GET, no body, and the headers "Accept-Charset" = "utf-8, *;q=0.8" (encoded),
    // "content-type" = "application/json" and "Accept" = "application/json" (both as they are).
    TKTClientCoreRequest();
    ~TKTClientCoreRequest() override;

    // IKTClientRequest
    std::shared_ptr<IKTClientRequest> POST() override;
    std::shared_ptr<IKTClientRequest> PUT() override;
    std::shared_ptr<IKTClientRequest> GET() override;
    std::shared_ptr<IKTClientRequest> DELETE() override;
    std::shared_ptr<IKTClientRequest> PATCH() override;
    // Returns the same object as the request; only the interface differs.
    std::shared_ptr<IKTClientRequestParams> Params() override;
    std::shared_ptr<IKTClientProxy> Proxy() override;
    std::shared_ptr<IKTClientRequest> Accept(const QString &AValue) override;
    // Its value is marked for encoding, unlike those of Accept and ContentType.
    std::shared_ptr<IKTClientRequest> AcceptCharset(const QString &AValue) override;
    std::shared_ptr<IKTClientRequest> AcceptEncoding(const QString &AValue) override;
    std::shared_ptr<IKTClientRequest> ContentType(TKTContentType AValue) override;
    std::shared_ptr<IKTClientRequest> ContentType(const QString &AValue) override;
    // FullUrl combines this with Resource, with one slash between them.
    std::shared_ptr<IKTClientRequest> BaseURL(const QString &AValue) override;
    std::shared_ptr<IKTClientRequest> Resource(const QString &AValue) override;
    std::shared_ptr<IKTClientRequest> TimeOut(int AValue) override;
    std::shared_ptr<IKTClientSettings> Settings() override;
    std::shared_ptr<IKTClientRequest> OnException(TKTOnException AValue) override;
    std::shared_ptr<IKTClientRequest> OnPreExecute(TOnPreExecute AValue) override;
    // GET until one of the verb setters runs.
    TKTMethodType Method() const override { return FMethod; }
    QString BaseURL() const override { return FBaseUrl; }
    QString Resource() const override { return FResource; }
    int TimeOut() const override { return FTimeOut; }
    QString FullUrl() const override;

    // IKTClientRequestParams
    std::shared_ptr<IKTClientRequestParams> HeaderAddOrSet(const QString &AKey, const QString &AValue,
                                                           bool AEncoding) override;
    std::shared_ptr<IKTClientRequestParams> HeaderAddOrSet(const QString &AKey, int AValue, bool AEncoding) override;
    // Takes no encoding flag: double headers are always stored unencoded.
    std::shared_ptr<IKTClientRequestParams> HeaderAddOrSet(const QString &AKey, double AValue) override;
    std::shared_ptr<IKTClientRequestParams> HeaderAddOrSet(const QString &AKey, TDateTime AValue,
                                                           bool AEncoding) override;
    // Path overloads take no flag; path values are stored unencoded.
    std::shared_ptr<IKTClientRequestParams> PathAddOrSet(const QString &AKey, const QString &AValue) override;
    std::shared_ptr<IKTClientRequestParams> PathAddOrSet(const QString &AKey, int AValue) override;
    std::shared_ptr<IKTClientRequestParams> PathAddOrSet(const QString &AKey, double AValue) override;
    std::shared_ptr<IKTClientRequestParams> PathAddOrSet(const QString &AKey, TDateTime AValue) override;
    std::shared_ptr<IKTClientRequestParams> QueryAddOrSet(const QString &AKey, const QString &AValue,
                                                          bool AEncoding) override;
    std::shared_ptr<IKTClientRequestParams> QueryAddOrSet(const QString &AKey, int AValue, bool AEncoding) override;
    std::shared_ptr<IKTClientRequestParams> QueryAddOrSet(const QString &AKey, double AValue) override;
    std::shared_ptr<IKTClientRequestParams> QueryAddOrSet(const QString &AKey, TDateTime AValue,
                                                          bool AEncoding) override;
    // Each replaces any earlier body; the text form keeps the content type, and the JSON forms set
    // it to application/json.
    std::shared_ptr<IKTClientRequestParams> BodyAddOrSet(const QString &AValue) override;
    std::shared_ptr<IKTClientRequestParams> BodyAddOrSet(const QJsonObject &AValue) override;
    std::shared_ptr<IKTClientRequestParams> BodyAddOrSet(const QJsonArray &AValue) override;
    // Converted through Settings()->OnParseObjectToJSON().
    std::shared_ptr<IKTClientRequestParams> BodyAddOrSetObject(TKTObjectRef AObject) override;
    std::shared_ptr<IKTClientRequestParams> BodyAddOrSetObjects(const QList<TKTObjectRef> &AObjects) override;
    // Fills the form list, not the body, and sets the form content type.
    std::shared_ptr<IKTClientRequestParams> UrlEncodedAddOrSet(const QString &AKey, const QString &AValue) override;
    // Throws on open or read errors after dropping the old body.
    std::shared_ptr<IKTClientRequestParams> BodyFromFile(const QString &AFileName) override;
    std::shared_ptr<IKTClientRequestParams> BodyFromStream(QIODevice *AValue) override;
    std::shared_ptr<IKTClientRequestParams> BodyFromBytes(const QByteArray &AValue) override;
    QString BodyAsString() override;
    std::shared_ptr<IKTClientRequest> End() override;
    using IKTClientRequestParams::BodyAddOrSet;

    // IKTClientProxy
    std::shared_ptr<IKTClientProxy> Server(const QString &AValue) override;
    std::shared_ptr<IKTClientProxy> Port(int AValue) override;
    std::shared_ptr<IKTClientProxy> Username(const QString &AValue) override;
    std::shared_ptr<IKTClientProxy> Password(const QString &AValue) override;

    // What the request holds now.
    const TKTClientCoreRequestParams &Headers() const { return FHeaders; }
    // Each list keeps the order in which entries were first added; overwrites stay in place.
    const TKTClientCoreRequestParams &Paths() const { return FPaths; }
    const TKTClientCoreRequestParams &Queries() const { return FQueries; }
    const TKTClientCoreRequestParams &UrlEncodedParams() const { return FUrlEncodedParams; }
    // nullopt means no body was set, which differs from an empty one.
    const std::optional<QByteArray> &Body() const { return FBody; }
    const QString &ProxyServer() const { return FProxyServer; }
    // 0 until Port is called.
    int ProxyPort() const { return FProxyPort; }
    const QString &ProxyUsername() const { return FProxyUsername; }
    const QString &ProxyPassword() const { return FProxyPassword; }

protected:
    // Sending empties the four lists and drops the body.
    void ClearParamsAndBody();
    // shared_from_this throws std::bad_weak_ptr if no std::shared_ptr owns the object yet, so this
    // cannot run from the constructor.
    std::shared_ptr<IKTClientRequest> Self() { return shared_from_this(); }
    // Given to the settings so they can return the request from End without owning it.
    std::weak_ptr<IKTClientRequest> WeakSelf() { return std::weak_ptr<IKTClientRequest>(shared_from_this()); }

    TKTMethodType FMethod = TKTMethodType::kmtGET;
    // Starts with three default headers; keys are unique without regard to case.
    TKTClientCoreRequestParams FHeaders;
    TKTClientCoreRequestParams FPaths;
    TKTClientCoreRequestParams FQueries;
    TKTClientCoreRequestParams FUrlEncodedParams;
    // Only MirrorQuery reads this in this class; null means query parameters are not mirrored.
    std::shared_ptr<IKTClientAuth> FAuthorization;
    std::optional<QByteArray> FBody;
    QString FBaseUrl;
    QString FResource;
    // 0 until TimeOut is called.
    int FTimeOut = 0;
    QString FProxyServer;
    int FProxyPort = 0;
    QString FProxyUsername;
    QString FProxyPassword;
    // Null until Settings() first runs.
    std::shared_ptr<IKTClientSettings> FSettings;
    // Stored by OnException and OnPreExecute; this class does not invoke them.
    TKTOnException FOnException;
    TOnPreExecute FOnPreExecute;

private:
    // Passes a query parameter on to the AWS signer when that is the authorization in force.
    void MirrorQuery(const QString &AKey);
    // Takes the bytes by value and moves them in; each body setter ends here.
    std::shared_ptr<IKTClientRequestParams> SetBody(QByteArray AValue);
};
