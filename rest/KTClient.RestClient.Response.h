/*
 * Declares the response a REST send returns. It holds shared ownership of the transfer it reads,
 * the settings that supply the JSON parse callbacks, and only a weak link back to its request.
 * enable_shared_from_this lets the chaining methods return this same shared object, so an instance
 * must be owned by a shared_ptr (New makes one with make_shared) before any of them is called.
 */
#pragma once

#include "rest/KTClient.Interfaces.h"

#include <QBuffer>

class TKTClientRestClientTransfer;

// The answer to one send. It shares the transfer of its send with the request, so it reads the
// same data however long it is kept, even after the request has sent again or is gone.
class TKTClientRestClientResponse : public IKTClientResponse,
                                    public std::enable_shared_from_this<TKTClientRestClientResponse>
{
public:
    TKTClientRestClientResponse(std::weak_ptr<IKTClientRequest> AParent,
                                std::shared_ptr<const TKTClientRestClientTransfer> ATransfer,
                                std::shared_ptr<IKTClientSettings> ASettings);
    ~TKTClientRestClientResponse() override;
    static std::shared_ptr<IKTClientResponse> New(std::weak_ptr<IKTClientRequest> AParent,
                                                  std::shared_ptr<const TKTClientRestClientTransfer> ATransfer,
                                                  std::shared_ptr<IKTClientSettings> ASettings);

    int StatusCode() override;
    QString StatusText() override;
    QString GetText() override;
    std::optional<QJsonObject> GetJSONObject() override;
    std::optional<QJsonArray> GetJSONArray() override;
    QJsonValue GetJSONValue() override;
    std::shared_ptr<IKTClientResponse> DataSet(TKTClientDataSet &AValue) override;
    std::shared_ptr<IKTClientResponse> GetObject(TKTObjectRef AObject) override;
    std::shared_ptr<IKTClientResponse>
    GetList(const std::function<void(const QJsonObject &, const TKTOnParseJSONToObject &)> &AAppend) override;
    QByteArray GetBytes() override;
    QIODevice *GetStream() override;
    QString HeaderAsString(const QString &AName) override;
    int HeaderAsInteger(const QString &AName) override;
    double HeaderAsFloat(const QString &AName) override;
    TDateTime HeaderAsDateTime(const QString &AName) override;
    // Gives back the request for further chaining, or null once that request has been destroyed.
    std::shared_ptr<IKTClientRequest> End() override { return FParent.lock(); }
    using IKTClientResponse::GetList;
    using IKTClientResponse::GetObject;

private:
    // The request keeps this response in its own field, so a strong link back would keep both
    // alive.
    std::weak_ptr<IKTClientRequest> FParent;
    // The transfer of the send that made this response; Send gives each send a new one, so this
    // one is never refilled.
    std::shared_ptr<const TKTClientRestClientTransfer> FResponse;
    std::shared_ptr<IKTClientSettings> FSettings;
    // Owns the device GetStream last returned.
    std::unique_ptr<QBuffer> FByteStream;
    std::optional<QJsonValue> FParsed; // parsed once, on first demand
};
