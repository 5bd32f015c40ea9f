#pragma once

#include "client/Carvontel.Types.h"
#include "client/Plugin.Modelo.Arquivo.h"
#include "platform/DateTime.h"
#include "rest/KTClient.Interfaces.h"
#include "rest/KTJSON.Interfaces.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class TCarvontelClient;
class QIODevice;

// What every ZEQ resource client shares. A resource operation takes one of the builders (which
// set up the request from the root client's settings of that very moment), sets the verb, the
// route and its parameters, calls Execute and reads FResponse before it builds its next
// request: one client object serves one call at a time.
//
// The class is a gadget without properties so that the object operations of the JSON mapper
// work on every client (a client's JSON is an empty object).
class TCarvontelClientPadrao
{
    Q_GADGET

public:
    // AParent: the root client, not owned; it must outlive this object.
    explicit TCarvontelClientPadrao(TCarvontelClient *AParent);
    virtual ~TCarvontelClientPadrao();
    TCarvontelClientPadrao(const TCarvontelClientPadrao &) = delete;
    TCarvontelClientPadrao &operator=(const TCarvontelClientPadrao &) = delete;

    // GET "<projeto>/v1/ping" on the base address; the answer is not read.
    void Ping(const QString &AProjeto);
    // GET "carvontel_auth/v1/ping" on the authentication address.
    void PingAuth();

    QJsonObject ToJSONObject() const;
    QString ToJSONString(bool AFormat = false) const;
    void SaveToJSONFile(const QString &AFileName) const;
    void FromJSONObject(const QJsonObject *AValue);
    void FromJSONString(const QString &AValue);

protected:
    // A new request in FRequest: proxy, GET, the root client's time-out and base address, and the
    // application headers that have a value.
    std::shared_ptr<IKTClientRequest> NewRequest();
    // NewRequest alone: no "ambiente", no token (reports, pings, the login).
    std::shared_ptr<IKTClientRequest> Request();
    // NewRequest, the header "ambiente" with the family's environment, and the bearer token.
    std::shared_ptr<IKTClientRequest> RequestNFCe();
    std::shared_ptr<IKTClientRequest> RequestNFSe();
    std::shared_ptr<IKTClientRequest> RequestMDe();
    std::shared_ptr<IKTClientRequest> RequestNFe();
    std::shared_ptr<IKTClientRequest> RequestReinf();

    // The shared token as a bearer authorization, when the root client asks for tokens and the
    // token is not empty.
    void AddAuthorization(const std::shared_ptr<IKTClientRequest> &ARequest);
    void SetProxy(const std::shared_ptr<IKTClientRequest> &ARequest);

    // Sends FRequest and keeps the answer in FResponse. An answer of status 400 or more raises
    // EKTRestException carrying the service's own message, after the root client's error event
    // and the error log line; FResponse then keeps the previous answer. Other failures pass
    // through untouched, without log line or event.
    void Execute();
    void LogRequest();
    void LogResponse();
    void LogError(const EKTRestException &AException);
    // The message of an error answer becomes the service's "messageInfo", else its "message".
    static void ApplyServiceMessage(EKTRestException &AException);

    TCVAmbiente AmbienteMDe() const;
    TCVAmbiente AmbienteNFCe() const;
    TCVAmbiente AmbienteNFe() const;
    TCVAmbiente AmbienteNFSe() const;
    TCVAmbiente AmbienteReinf() const;
    QString AmbienteMDeText() const;
    QString AmbienteNFCeText() const;
    QString AmbienteNFeText() const;
    QString AmbienteNFSeText() const;
    QString AmbienteReinfText() const;
    // "taProducao" for taProducao, "taHomologacao" for anything else.
    static QString AmbienteToText(TCVAmbiente AValue);

    // The root client's base address; raises when it is empty.
    QString BaseUrl() const;
    // The authentication address, which falls back to the base address.
    QString AuthBaseUrl() const;
    // The company id of every company route; raises when it is empty. Format the route before
    // calling a family builder, so that a missing id fails before a login can go out.
    QString IdEmpresa() const;
    QString Token();

    // Query "AName=yyyy-MM-dd", only for a date above 0.
    static void AddQueryDate(const std::shared_ptr<IKTClientRequest> &ARequest, const QString &AName,
                             TDateTime AValue);
    // Query "AName=AValue" (untrimmed), only when AValue is not blank.
    static void AddQueryValue(const std::shared_ptr<IKTClientRequest> &ARequest, const QString &AName,
                              const QString &AValue);

    // The mapper's reader and writer, always applying the ignore rules.
    static void FillObject(const QJsonObject &AJson, TKTObjectRef AObject);
    template <class T>
    static void FillObject(const QJsonObject &AJson, T &AObject)
    {
        FillObject(AJson, TKTObjectRef::Of(AObject));
    }
    // Empty values left out (the mapper's default).
    template <class T>
    static QJsonObject ObjectToJsonObject(const T &AObject)
    {
        return TKTJSONDefault::Deserializer<T>(true)->ObjectToJsonObject(AObject);
    }
    // Every member kept.
    template <class T>
    static QString ObjectToJsonString(const T &AObject)
    {
        return TKTJSONDefault::Deserializer<T>(true)->ObjectToJsonString(AObject);
    }
    // A file model with the Base64 of the device's bytes from its position on; no file name.
    static TPluginModeloArquivo StreamToArquivo(QIODevice *AStream);

    // A new T filled from the answer's object; the defaults of T for none.
    template <class T>
    static T JsonToObject(const std::optional<QJsonObject> &AJson)
    {
        T result{};
        if (AJson)
            FillObject(*AJson, result);
        return result;
    }
    // One new T per element, in order.
    template <class T>
    static QList<T> JsonToList(const QJsonArray &AJson)
    {
        return TKTJSONDefault::Serializer<T>(true)->JsonArrayToList(AJson);
    }
    // The answer must be an array: none raises EInvalidCast.
    template <class T>
    static QList<T> JsonToList(const std::optional<QJsonArray> &AJson)
    {
        return JsonToList<T>(RequireArray(AJson));
    }
    template <class T>
    static QJsonArray ListToJsonArray(const QList<T> &AList)
    {
        return TKTJSONDefault::Deserializer<T>(true)->ListToJSONArray(AList);
    }
    // ListToJsonArray as text, every character below 32 or above 127 escaped.
    template <class T>
    static QString ListToJsonString(const QList<T> &AList)
    {
        return AsciiJsonText(ListToJsonArray(AList));
    }

    TCarvontelClient *FParent;
    std::shared_ptr<IKTClientRequest> FRequest;
    std::shared_ptr<IKTClientResponse> FResponse;

private:
    std::shared_ptr<IKTClientRequest> FamilyRequest(TCVAmbiente AAmbiente);
    static const QJsonArray &RequireArray(const std::optional<QJsonArray> &AJson);
    static QString AsciiJsonText(const QJsonArray &AValue);
};
