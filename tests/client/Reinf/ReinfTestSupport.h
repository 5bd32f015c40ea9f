#pragma once
// What the EFD-Reinf client tests share: the fake service with a root client pointed at it, and
// a table runner that checks the request each operation sends.

#include "client/Reinf/Carvontel.Client.Reinf.h"
#include "tests/client/CarvontelClientFixture.h"

#include <QByteArrayList>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

// The company routes of the fixture's company.
inline const QByteArray kReinf = "/reinf/v1/empresa/6f1c2b7e-empresa";

// One operation and the request it must send.
struct TReinfCase
{
    const char *Name;
    std::function<void(TCarvontelClientReinf &)> Call;
    QByteArray Method;
    // Path and query, as they reach the service.
    QByteArray Target;
    // The answer the service gives to it.
    QByteArray Answer = "{}";
    // Headers of the operation's own besides the family's, "name: value".
    QByteArrayList Headers = {};
    // The JSON body it must send; none for a request without body.
    QByteArray Body = {};
};

class ReinfFixture : public CarvontelClientFixture
{
protected:
    TCarvontelClientReinf &Reinf() { return FClient.Reinf(); }

    // The last request that reached the service, not counting the login.
    TFakeRequest LastRequest() const
    {
        const QList<TFakeRequest> requests = FService.Requests();
        return requests.isEmpty() ? TFakeRequest() : requests.last();
    }
    QList<TFakeRequest> ResourceRequests() const
    {
        QList<TFakeRequest> result;
        for (const TFakeRequest &request : FService.Requests())
            if (request.Path() != TFakeCarvontelService::AuthPath)
                result.append(request);
        return result;
    }

    // Each case once: verb, target, the family's headers and its own, and the body.
    void RunTable(const QList<TReinfCase> &ACases)
    {
        FClient.AmbienteCarvontel(TCVAmbiente::taHomologacao).AmbienteReinf(TCVAmbiente::taProducao);
        for (const TReinfCase &item : ACases) {
            SCOPED_TRACE(item.Name);
            FService.ClearRequests();
            const QByteArray path = item.Target.left(item.Target.indexOf('?') < 0 ? item.Target.size()
                                                                                  : item.Target.indexOf('?'));
            FService.Script(item.Method, path, TFakeAnswer::Json(200, item.Answer));
            ASSERT_NO_THROW(item.Call(Reinf()));

            const QList<TFakeRequest> requests = ResourceRequests();
            ASSERT_EQ(requests.size(), 1);
            const TFakeRequest &request = requests.first();
            EXPECT_EQ(request.Method, item.Method);
            EXPECT_EQ(request.Target, item.Target);
            EXPECT_EQ(request.Header("ambiente"), "taProducao");
            EXPECT_EQ(request.Header("Authorization"), "Bearer token-1");
            QByteArrayList own;
            for (const QByteArray &header : item.Headers) {
                const qsizetype colon = header.indexOf(": ");
                own << header.left(colon);
                EXPECT_EQ(request.Header(header.left(colon)), header.mid(colon + 2)) << header.toStdString();
            }
            for (const QByteArray &name : {QByteArray("filialNumeroDocumento"), QByteArray("periodoExato")}) {
                if (!own.contains(name)) {
                    EXPECT_FALSE(request.HasHeader(name)) << name.toStdString();
                }
            }
            if (item.Body.isNull()) {
                EXPECT_EQ(request.Body, "");
            } else {
                EXPECT_EQ(QJsonDocument::fromJson(request.Body).object(), QJsonDocument::fromJson(item.Body).object());
            }
        }
    }
};

// The message of the exception that AAction raises, or "no exception".
template <class E>
QString MessageOf(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const E &error) {
        return error.Message();
    }
    return QStringLiteral("no exception");
}
