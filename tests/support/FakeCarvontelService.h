#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <atomic>
#include <thread>

using TFakeHeader = QPair<QByteArray, QByteArray>;

// One request as it reached the fake service: nothing normalised.
struct TFakeRequest
{
    QByteArray Method;
    // The request target exactly as sent ("/nfce/v1/empresa/x/nfce?dataInicio=2024-01-01").
    QByteArray Target;
    // In the order sent, names with the case they were sent with.
    QList<TFakeHeader> Headers;
    QByteArray Body;

    // The target without its query, and the query without "?".
    QByteArray Path() const;
    QByteArray Query() const;
    // The first header of that name, compared without regard to case; empty when absent.
    QByteArray Header(const QByteArray &AName) const;
    bool HasHeader(const QByteArray &AName) const;
    QByteArrayList HeaderNames() const;
    // The body parsed as a JSON object (empty when it is not one).
    QJsonObject Json() const;
};

// A scripted answer.
struct TFakeAnswer
{
    int Status = 200;
    // Empty: the usual reason phrase of the status.
    QByteArray StatusText;
    QByteArray ContentType = QByteArrayLiteral("application/json");
    QByteArray Body;
    QList<TFakeHeader> Headers;

    static TFakeAnswer Json(int AStatus, const QByteArray &ABody);
    static TFakeAnswer Json(int AStatus, const QJsonObject &ABody);
    static TFakeAnswer Text(int AStatus, const QByteArray &ABody,
                            const QByteArray &AContentType = QByteArrayLiteral("text/plain"));
};

// A stand-in for the ZEQ cloud service: an HTTP/1.1 server on 127.0.0.1 (a free port) that
// records every request and plays scripted answers, in its own thread so that the synchronous
// client under test can talk to it. It is a raw socket server because the tests look at the
// headers in the order and the case they were sent, which cpp-httplib does not keep.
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
    ~TFakeCarvontelService();
    TFakeCarvontelService(const TFakeCarvontelService &) = delete;
    TFakeCarvontelService &operator=(const TFakeCarvontelService &) = delete;

    int Port() const { return FPort; }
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
    void ClearRequests();

private:
    struct TRoute
    {
        QByteArray Method;
        QByteArray Path;
        QList<TFakeAnswer> Answers;
    };

    void Run();
    void Serve(int AConnection);
    TFakeAnswer Answer(const TFakeRequest &ARequest);

    int FListen = -1;
    int FWake[2] = {-1, -1};
    int FPort = 0;
    std::thread FThread;

    mutable QMutex FLock;
    QList<TFakeRequest> FRequests;
    QList<TRoute> FRoutes;
    QByteArrayList FIssuedTokens;
    bool FRequireToken = false;
};
