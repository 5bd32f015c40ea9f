#pragma once

#include "tests/support/HttpTestServer.h"
#include "tests/support/RawHttpServer.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>

// One request as it reached the fake service: headers in the order and the case they were
// sent, the target and the body untouched.
struct TFakeRequest : testsupport::TRawRequest
{
    TFakeRequest() = default;
    TFakeRequest(const testsupport::TRawRequest &ARequest) // NOLINT(google-explicit-constructor)
        : testsupport::TRawRequest(ARequest)
    {
    }

    // The target without its query, and the query without "?".
    QByteArray Path() const;
    QByteArray Query() const;
    // The body parsed as a JSON object (empty when it is not one).
    QJsonObject Json() const;
};

// A scripted answer: status, body, content type, extra headers (DelayMs is not used here).
using TFakeAnswer = testsupport::TScriptedAnswer;

// An answer that is not JSON (an HTML error page, a PDF).
inline TFakeAnswer FakeTextAnswer(int AStatus, const QByteArray &ABody, const QByteArray &AContentType)
{
    TFakeAnswer answer;
    answer.Status = AStatus;
    answer.Body = ABody;
    answer.ContentType = AContentType;
    return answer;
}

// A stand-in for the ZEQ cloud service on 127.0.0.1 (a free port) that records every request
// and plays scripted answers. It stands on the raw test server because the tests look at the
// headers in the order they were sent, which a full server library does not keep.
//
// The authentication route is built in: unless scripted, "POST /carvontel_auth/v1/authenticate"
// answers 200 with a new token each time ("token-1", "token-2", ...) and with dates that the
// client must ignore. Any other route that is not scripted answers 404 with a JSON "message".
// Every answer closes its connection.
class TFakeCarvontelService
{
public:
    static constexpr const char *AuthPath = "/carvontel_auth/v1/authenticate";

    TFakeCarvontelService();

    int Port() const { return FServer.Port(); }
    // "http://127.0.0.1:<port>/".
    QString BaseUrl() const;

    // Answers for a verb and a path (the target without its query), played in the order given;
    // the last one keeps answering. Scripting a route again replaces its answers; scripting the
    // authentication route replaces the built-in login.
    void Script(const QByteArray &AMethod, const QByteArray &APath, const TFakeAnswer &AAnswer);
    void Script(const QByteArray &AMethod, const QByteArray &APath, const QList<TFakeAnswer> &AAnswers);
    // When on, a request to any route but the authentication one that does not carry
    // "Authorization: Bearer <a token issued by the built-in login>" answers 401.
    void RequireToken(bool AValue);

    QList<TFakeRequest> Requests() const;
    QList<TFakeRequest> RequestsTo(const QByteArray &APath) const;
    // The requests to the authentication route.
    QList<TFakeRequest> Logins() const;
    // The tokens handed out by the built-in login, in order.
    QByteArrayList IssuedTokens() const;
    // Forgets the requests recorded so far.
    void ClearRequests();

private:
    struct TRoute
    {
        QByteArray Method;
        QByteArray Path;
        QList<TFakeAnswer> Answers;
    };

    TFakeAnswer Answer(const TFakeRequest &ARequest);

    mutable QMutex FLock;
    QList<TRoute> FRoutes;
    QByteArrayList FIssuedTokens;
    bool FRequireToken = false;
    qsizetype FForgotten = 0; // requests recorded before the last ClearRequests
    // Last, so that it stops (and no longer calls Answer) before the rest goes.
    testsupport::TRawHttpServer FServer;
};
