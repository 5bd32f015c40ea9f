#pragma once

#include "tests/support/HttpTestServer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace testsupport
{
// A request exactly as it came over the wire.
struct TRawRequest
{
    // Request line and headers, up to and without the blank line.
    QByteArray Head;
    QByteArray Method;
    QByteArray Target;
    QByteArray Version;
    // In wire order, names in the case they were sent, values as sent (an empty value stays empty).
    THttpHeaders Headers;
    QByteArray Body;

    QByteArray Header(const QByteArray &AName) const { return FindHeader(Headers, AName); }
    bool HasHeader(const QByteArray &AName) const { return !FindHeader(Headers, AName).isNull(); }
    QList<QByteArray> HeaderNames() const;
};

// A bare HTTP/1.1 server on 127.0.0.1 and a random port, one connection at a time, for what a
// full server library hides: the order of headers, headers with empty values, the absolute-form
// target a client sends to a proxy, status lines with any text. Each connection carries one
// request; the answer closes it.
class TRawHttpServer
{
public:
    TRawHttpServer();
    ~TRawHttpServer();
    TRawHttpServer(const TRawHttpServer &) = delete;
    TRawHttpServer &operator=(const TRawHttpServer &) = delete;

    int Port() const;
    // "http://127.0.0.1:<port>".
    QString BaseUrl() const;

    // The answer to every request from now on: status line with this text, Content-Length,
    // Connection: close, the given headers and the body.
    void SetAnswer(int AStatus, const QByteArray &AReason, const QByteArray &ABody = {},
                   const THttpHeaders &AHeaders = {});
    // The answer as raw bytes, sent as they are.
    void SetRawAnswer(const QByteArray &AAnswer);
    // Makes the raw answer of each request from the request itself (it replaces the fixed answer
    // while set). It runs on the server's thread under its lock: it must not call the server.
    using TRawHandler = std::function<QByteArray(const TRawRequest &)>;
    void SetHandler(TRawHandler AHandler);
    // Waits this long before answering (cut short when the server is destroyed).
    void SetDelay(int AMilliseconds);

    QList<TRawRequest> Requests() const;
    TRawRequest LastRequest() const;
    int RequestCount() const;

    // A port on 127.0.0.1 where nothing listens (it was free a moment ago).
    static int FreePort();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// A socket listening on 127.0.0.1 at a port the system chose (given back in APort); the caller
// closes it. Throws std::runtime_error when no socket can be had.
int ListenOnLoopback(int &APort);
} // namespace testsupport
