#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.Reinf.Transmissao.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// What the EFD-Reinf resource clients share: their routes under "reinf/v1/empresa/<company>",
// the Reinf request (environment header and bearer token) and the three ways they read an
// answer. It adds no state to the base class.
class TCarvontelClientReinfPadrao : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

protected:
    // AFormat with the company id in place of its "%s". Asking for the id first means that a
    // missing id fails before the builder could go and log in.
    QString CompanyRoute(const QString &AFormat) const;
    // A value that goes into a route, percent-encoded so that it stays one segment of it: a
    // document number or an id holding "/", "?" or "#" must not reach another resource. Letters,
    // digits and "-._~" stay as they are.
    static QString Segment(const QString &AValue);
    // The Reinf request for ARoute: GET until the caller picks another verb.
    std::shared_ptr<IKTClientRequest> ReinfRequest(const QString &ARoute);
    // The model as the request's JSON body (empty members left out), then Execute.
    template <class T>
    void Send(const std::shared_ptr<IKTClientRequest> &ARequest, const T &AModel)
    {
        ARequest->Params()->BodyAddOrSet(ObjectToJsonObject(AModel));
        Execute();
    }

    // The period of a closing, a reopening, a transmission or an R-1000 registration.
    static TCarvontelModeloReinfTransmissaoEnvio Periodo(int AAno, int AMes);

    // The answer read as a new model; none when it holds no JSON object.
    template <class T>
    std::optional<T> ObjectOrNil() const
    {
        const std::optional<QJsonObject> json = FResponse->GetJSONObject();
        if (!json)
            return std::nullopt;
        return JsonToObject<T>(json);
    }
    // The answer read as a new model; a model with its initial values when it holds no JSON object.
    template <class T>
    T ObjectNeverNil() const
    {
        return JsonToObject<T>(FResponse->GetJSONObject());
    }
    // The answer read as a new list; none when it holds no JSON array.
    template <class T>
    std::optional<QList<T>> ListOrNil() const
    {
        const std::optional<QJsonArray> json = FResponse->GetJSONArray();
        if (!json)
            return std::nullopt;
        return JsonToList<T>(*json);
    }
    // The answer's "id" into AModel.id; AModel is left as it was when the answer holds no JSON
    // object.
    template <class T>
    void ReadId(T &AModel) const
    {
        if (const std::optional<QString> id = AnswerId())
            AModel.id = *id;
    }

private:
    // The text of the answer's member "id", empty when there is none; none when the answer holds
    // no JSON object.
    std::optional<QString> AnswerId() const;
};
