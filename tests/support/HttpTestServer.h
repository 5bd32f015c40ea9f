#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

namespace testsupport
{
using THttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// First value of the header named AName (without regard to case), or a null QByteArray.
QByteArray FindHeader(const THttpHeaders &AHeaders, const QByteArray &AName);

// A request as the test server received it.
struct TRecordedRequest
{
    QByteArray Method;
    // The request target exactly as sent ("/a%20b?x=1").
    QByteArray Target;
    // The path, percent-decoded, without the query.
    QByteArray Path;
    // Names keep the case they were sent with. Their order is by name (the raw server keeps the
    // order of the wire).
    THttpHeaders Headers;
    QByteArray Body;
    // The client's port: two requests with the same port came over one connection.
    int RemotePort = 0;
    // Subject of the client certificate, when one was presented ("CN=..., O=...").
    QString ClientCertificateSubject;

    QByteArray Header(const QByteArray &AName) const { return FindHeader(Headers, AName); }
    bool HasHeader(const QByteArray &AName) const { return !FindHeader(Headers, AName).isNull(); }
};

// An answer the server plays.
struct TScriptedAnswer
{
    int Status = 200;
    QByteArray Body;
    QByteArray ContentType = QByteArrayLiteral("text/plain");
    THttpHeaders Headers;
    // Wait this long before answering (to provoke a client time-out).
    int DelayMs = 0;

    static TScriptedAnswer Json(int AStatus, const QByteArray &ABody)
    {
        TScriptedAnswer answer;
        answer.Status = AStatus;
        answer.Body = ABody;
        answer.ContentType = QByteArrayLiteral("application/json");
        return answer;
    }
};

struct THttpTestServerOptions
{
    // Serve HTTPS with this certificate and key (PEM files).
    QString CertificateFile;
    QString KeyFile;
    // Require a client certificate issued by this CA (PEM file); HTTPS only.
    QString ClientCAFile;
};

// An in-process HTTP(S) server on 127.0.0.1 and a random port, for tests. It records every
// request and answers from a handler, else from a queue of scripted answers, else with the
// default answer (200, empty). It keeps connections alive, so clients can reuse them.
class THttpTestServer
{
public:
    using THandler = std::function<TScriptedAnswer(const TRecordedRequest &)>;

    explicit THttpTestServer(const THttpTestServerOptions &AOptions = {});
    ~THttpTestServer();
    THttpTestServer(const THttpTestServer &) = delete;
    THttpTestServer &operator=(const THttpTestServer &) = delete;

    int Port() const;
    bool IsTls() const;
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    QString BaseUrl() const;

    void Enqueue(const TScriptedAnswer &AAnswer);
    void SetDefaultAnswer(const TScriptedAnswer &AAnswer);
    // Answers every request (the queue is not used while a handler is set).
    void SetHandler(THandler AHandler);

    QList<TRecordedRequest> Requests() const;
    TRecordedRequest LastRequest() const;
    int RequestCount() const;
    void ClearRequests();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
} // namespace testsupport
