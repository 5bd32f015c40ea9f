#pragma once
// What the tests of the resource families share: a fixture over the fake ZEQ service with the
// root client pointed at it, and a check of one request as the service received it.

#include "tests/client/CarvontelClientFixture.h"

#include "rest/KTClient.Core.Exceptions.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QPair>
#include <functional>
#include <optional>

// One request as a resource operation must send it.
struct TExpectedRequest
{
    QByteArray Method;
    // Path and query exactly as sent.
    QByteArray Target;
    // The operation's own headers, in the order sent; the REST client's defaults, the application
    // headers, "ambiente" and the bearer token are checked apart.
    QList<QPair<QByteArray, QByteArray>> Headers;
    // The body byte for byte; none when the test looks at the body apart.
    std::optional<QByteArray> Body;
    QByteArray Accept = "application/json";
};

// One row of an operation table: what to call and what must reach the service.
struct TOperationCase
{
    const char *Name;
    std::function<void()> Call;
    TExpectedRequest Expected;
};

class CarvontelResourceFixture : public CarvontelClientFixture
{
protected:
    static constexpr const char *kEmpresa = "6f1c2b7e-empresa";

    // The requests that reached the service, logins left out.
    QList<TFakeRequest> ResourceRequests() const
    {
        QList<TFakeRequest> result;
        for (const TFakeRequest &request : FService.Requests())
            if (request.Path() != TFakeCarvontelService::AuthPath)
                result.append(request);
        return result;
    }

    // The only request a call made, logins left out; a failure when there is not exactly one.
    TFakeRequest OnlyRequest() const
    {
        const QList<TFakeRequest> requests = ResourceRequests();
        EXPECT_EQ(requests.size(), 1);
        return requests.isEmpty() ? TFakeRequest() : requests.last();
    }

    // Checks the request against AExpected and against what every request of a family carries:
    // the header "ambiente" with AAmbiente, after the application headers and before the
    // operation's own, and the bearer token last.
    static void ExpectRequest(const TFakeRequest &ARequest, const TExpectedRequest &AExpected,
                              const QByteArray &AAmbiente)
    {
        EXPECT_EQ(ARequest.Method, AExpected.Method);
        EXPECT_EQ(ARequest.Target, AExpected.Target);
        if (AExpected.Body) {
            EXPECT_EQ(ARequest.Body, *AExpected.Body);
        }
        EXPECT_EQ(ARequest.Header("Accept"), AExpected.Accept);
        EXPECT_EQ(ARequest.Header("ambiente"), AAmbiente);
        EXPECT_TRUE(ARequest.Header("Authorization").startsWith("Bearer token-"));

        QByteArrayList expectedNames = {"Accept-Charset", "content-type", "Accept", "app_name", "app_hostname",
                                        "ambiente"};
        for (const auto &[name, value] : AExpected.Headers) {
            expectedNames.append(name);
            EXPECT_EQ(ARequest.Header(name), value) << name.constData();
        }
        expectedNames.append("Authorization");
        QByteArrayList names = ARequest.HeaderNames();
        names.removeAll("Host");
        names.removeAll("Content-Length");
        EXPECT_EQ(names, expectedNames);
    }

    // Runs each case against a fresh record of requests: exactly one request, as expected.
    void RunOperations(const QList<TOperationCase> &ACases, const QByteArray &AAmbiente)
    {
        for (const TOperationCase &item : ACases) {
            SCOPED_TRACE(item.Name);
            FService.ClearRequests();
            item.Call();
            ExpectRequest(OnlyRequest(), item.Expected, AAmbiente);
        }
    }

    // The message of the EKTRestException that AAction raises, or "no exception".
    static QString RestErrorOf(const std::function<void()> &AAction)
    {
        try {
            AAction();
        } catch (const EKTRestException &error) {
            return error.Message();
        }
        return QStringLiteral("no exception");
    }

    // The message of any exception of the platform that AAction raises, or "no exception".
    static QString ErrorOf(const std::function<void()> &AAction)
    {
        try {
            AAction();
        } catch (const Exception &error) {
            return error.Message();
        }
        return QStringLiteral("no exception");
    }
};
