#pragma once
// A stricter table runner for the resource-client tests: besides verb, target and headers it
// checks the body byte for byte and the exact header list in the order sent, so that a header
// too many, a missing one or one in the wrong place is caught.

#include "tests/client/ResourceClientFixture.h"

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

class CarvontelResourceFixture : public ResourceClientFixture
{
protected:
    // The only request a call made, logins left out; a failure when there is not exactly one.
    TFakeRequest OnlyRequest() const
    {
        const QList<TFakeRequest> requests = Sent();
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

        QByteArrayList expectedNames = {"Accept-Charset", "content-type", "Accept",
                                        "app_name",       "app_hostname", "ambiente"};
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

    // Runs each case against a fresh record of requests (the routes are scripted by the test):
    // exactly one request, as expected.
    void RunOperations(const QList<TOperationCase> &ACases, const QByteArray &AAmbiente)
    {
        for (const TOperationCase &item : ACases) {
            SCOPED_TRACE(item.Name);
            FService.ClearRequests();
            item.Call();
            ExpectRequest(OnlyRequest(), item.Expected, AAmbiente);
        }
    }
};
