#pragma once
// What the tests of the resource clients share: the fixture of the root-client tests (fake ZEQ
// service, root client pointed at it, fixed clock, clean shared token) and a table runner that
// calls each operation once and checks the one request it sent.

#include "tests/client/CarvontelClientFixture.h"

#include "platform/Exceptions.h"
#include "rest/KTClient.Core.Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

// One operation of a resource client and the request it must send.
struct TEndpointCase
{
    QString Name;
    std::function<void()> Call;
    QByteArray Method;
    // Path and query exactly as sent.
    QByteArray Target;
    // Headers that must carry these values (an empty value: sent empty).
    testsupport::THttpHeaders Headers = {};
    // Headers that must not be sent.
    QByteArrayList Absent = {};
    // What the fake service answers on that route.
    TFakeAnswer Answer = TFakeAnswer::Json(200, "{}");
};

// The message of the exception of type E that AAction raises, or "no exception".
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

inline QJsonArray JsonArrayOf(const QByteArray &ABody)
{
    return QJsonDocument::fromJson(ABody).array();
}

inline const QString kSemBaseUrl = QStringLiteral("BaseUrl não informado. Informe pelo método CarvontelClient.BaseUrl");
inline const QString kSemEmpresa =
    QStringLiteral("Id Empresa não informado. Informe pelo método CarvontelClient.IdEmpresa");
// The fixture's company as it appears in routes.
inline const QByteArray kEmpresa = "6f1c2b7e-empresa";

class ResourceClientFixture : public CarvontelClientFixture
{
protected:
    // The requests sent so far, logins left out.
    QList<TFakeRequest> Sent() const
    {
        QList<TFakeRequest> result;
        for (const TFakeRequest &request : FService.Requests())
            if (request.Path() != TFakeCarvontelService::AuthPath)
                result.append(request);
        return result;
    }

    TFakeRequest LastSent() const
    {
        const QList<TFakeRequest> sent = Sent();
        return sent.isEmpty() ? TFakeRequest() : sent.last();
    }

    // Runs every case against the fake service and checks that it sent exactly one request, with
    // the verb, target and headers of the case, "ambiente" = AAmbiente and the bearer token (or,
    // for a null AAmbiente, neither of them).
    void RunEndpoints(const QList<TEndpointCase> &ACases, const QByteArray &AAmbiente)
    {
        for (const TEndpointCase &item : ACases) {
            SCOPED_TRACE(item.Name.toStdString());
            const qsizetype mark = item.Target.indexOf('?');
            FService.Script(item.Method, mark < 0 ? item.Target : item.Target.left(mark), item.Answer);
            FService.ClearRequests();
            try {
                item.Call();
            } catch (const Exception &error) {
                ADD_FAILURE() << "raised " << error.Message().toStdString();
            }
            const QList<TFakeRequest> sent = Sent();
            ASSERT_EQ(sent.size(), 1);
            const TFakeRequest &request = sent.first();
            EXPECT_EQ(request.Method, item.Method);
            EXPECT_EQ(request.Target, item.Target);
            for (const auto &[name, value] : item.Headers) {
                EXPECT_TRUE(request.HasHeader(name)) << name.toStdString();
                EXPECT_EQ(request.Header(name), value) << name.toStdString();
            }
            for (const QByteArray &name : item.Absent)
                EXPECT_FALSE(request.HasHeader(name)) << name.toStdString();
            if (AAmbiente.isNull()) {
                EXPECT_FALSE(request.HasHeader("ambiente"));
                EXPECT_FALSE(request.HasHeader("Authorization"));
            } else {
                EXPECT_EQ(request.Header("ambiente"), AAmbiente);
                EXPECT_TRUE(request.Header("Authorization").startsWith("Bearer token-"));
            }
        }
    }
};
