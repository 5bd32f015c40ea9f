/*
 * Serves HTTP by hand on a loopback socket: one thread accepts a connection, reads one request,
 * records it, writes the answer, half-closes, drains and closes the socket before accepting the
 * next. Lock guards the recorded requests, the answer, the handler, the delay and the Stop flag
 * shared with the test thread; the destructor sets Stop and wakes a pending delay through Stopping
 * before joining.
 */
#include "tests/support/RawHttpServer.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace testsupport
{
QList<QByteArray> TRawRequest::HeaderNames() const
{
    QList<QByteArray> names;
    for (const auto &header : Headers)
        names.append(header.first);
    return names;
}

namespace
{
// Waits up to AMilliseconds for the socket to be readable.
bool WaitReadable(int AFd, int AMilliseconds)
{
    pollfd p{AFd, POLLIN, 0};
    return ::poll(&p, 1, AMilliseconds) > 0;
}

// Reads until the blank line, parses the head, then reads until Body holds Content-Length bytes; a
// 5 s silence or a closed connection fails the request, which is then not recorded.
bool ReadRequest(int AFd, TRawRequest &ARequest)
{
    QByteArray data;
    char buffer[4096];
    qsizetype headEnd = -1;
    while ((headEnd = data.indexOf("\r\n\r\n")) < 0) {
        if (!WaitReadable(AFd, 5000))
            return false;
        const ssize_t n = ::recv(AFd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        data.append(buffer, n);
    }
    ARequest.Head = data.left(headEnd);
    const QList<QByteArray> lines = ARequest.Head.split('\n');
    // The request line splits on single spaces: "GET /a HTTP/1.1" gives GET, /a and HTTP/1.1; a
    // missing part comes back empty.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    ARequest.Method = requestLine.value(0);
    ARequest.Target = requestLine.value(1);
    ARequest.Version = requestLine.value(2);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Lines were split on '\n', so the '\r' of each CRLF is cut here; a line without a colon,
        // or starting with one, is skipped.
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        // A null value is replaced by an empty one, so HasHeader still reports a header sent as
        // "X-Empty:".
        ARequest.Headers.append({name, value.isNull() ? QByteArray("") : value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    ARequest.Body = data.mid(headEnd + 4);
    while (ARequest.Body.size() < contentLength) {
        if (!WaitReadable(AFd, 5000))
            return false;
        const ssize_t n = ::recv(AFd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        ARequest.Body.append(buffer, n);
    }
    return true;
}
} // namespace

struct TRawHttpServer::TImpl
{
    int ListenFd = -1;
    int Port = 0;
    std::thread Thread;

    mutable QMutex Lock;
    QWaitCondition Stopping;
    bool Stop = false;
    QList<TRawRequest> Requests;
    QByteArray Answer = QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    TRawHandler Handler;
    int DelayMs = 0;

    void Run()
    {
        for (;;) {
            {
                QMutexLocker locker(&Lock);
                if (Stop)
                    return;
            }
            // The 50 ms poll bounds how long a Stop set by the destructor goes unseen while no
            // client connects.
            if (!WaitReadable(ListenFd, 50))
                continue;
            const int client = ::accept(ListenFd, nullptr, nullptr);
            if (client < 0)
                continue;
            Handle(client);
            ::close(client);
        }
    }

    void Handle(int AClient)
    {
        TRawRequest request;
        if (!ReadRequest(AClient, request))
            return;
        QByteArray answer;
        {
            QMutexLocker locker(&Lock);
            Requests.append(request);
            answer = Handler ? Handler(request) : Answer;
            // The wait releases Lock, so the test thread can still read requests, and wakeAll from
            // the destructor ends it early; a stopped server then sends nothing.
            if (DelayMs > 0)
                Stopping.wait(&Lock, DelayMs);
            if (Stop)
                return;
        }
        qsizetype sent = 0;
        while (sent < answer.size()) {
            // MSG_NOSIGNAL makes a write to a closed client an error return instead of a SIGPIPE
            // to the test process.
            const ssize_t n = ::send(AClient, answer.constData() + sent, size_t(answer.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
        ::shutdown(AClient, SHUT_WR);
        // Let the client read the answer before the socket goes.
        char buffer[256];
        // Reading until the client closes, for at most 1 s without data, keeps close() from
        // resetting the connection while answer bytes are unread.
        while (WaitReadable(AClient, 1000) && ::recv(AClient, buffer, sizeof buffer, 0) > 0) {
        }
    }
};

TRawHttpServer::TRawHttpServer()
    : FImpl(std::make_unique<TImpl>())
{
    FImpl->ListenFd = ListenOnLoopback(FImpl->Port);
    // The raw TImpl pointer stays valid until the destructor has joined the thread.
    FImpl->Thread = std::thread([impl = FImpl.get()] { impl->Run(); });
}

TRawHttpServer::~TRawHttpServer()
{
    {
        QMutexLocker locker(&FImpl->Lock);
        FImpl->Stop = true;
        FImpl->Stopping.wakeAll();
    }
    // The join comes before closing ListenFd, which the thread polls.
    FImpl->Thread.join();
    ::close(FImpl->ListenFd);
}

int TRawHttpServer::Port() const
{
    return FImpl->Port;
}

QString TRawHttpServer::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(FImpl->Port);
}

void TRawHttpServer::SetAnswer(int AStatus, const QByteArray &AReason, const QByteArray &ABody,
                               const THttpHeaders &AHeaders)
{
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(AStatus) + ' ' + AReason + "\r\n";
    for (const auto &[name, value] : AHeaders)
        answer += name + ": " + value + "\r\n";
    // Content-Length and Connection: close follow the caller's headers: SetAnswer(404, "Gone")
    // sends "HTTP/1.1 404 Gone", then Content-Length: 0 and Connection: close.
    answer += "Content-Length: " + QByteArray::number(ABody.size()) + "\r\nConnection: close\r\n\r\n" + ABody;
    SetRawAnswer(answer);
}

void TRawHttpServer::SetRawAnswer(const QByteArray &AAnswer)
{
    QMutexLocker locker(&FImpl->Lock);
    FImpl->Answer = AAnswer;
}

void TRawHttpServer::SetHandler(TRawHandler AHandler)
{
    QMutexLocker locker(&FImpl->Lock);
    FImpl->Handler = std::move(AHandler);
}

void TRawHttpServer::SetDelay(int AMilliseconds)
{
    QMutexLocker locker(&FImpl->Lock);
    FImpl->DelayMs = AMilliseconds;
}

QList<TRawRequest> TRawHttpServer::Requests() const
{
    QMutexLocker locker(&FImpl->Lock);
    return FImpl->Requests;
}

TRawRequest TRawHttpServer::LastRequest() const
{
    QMutexLocker locker(&FImpl->Lock);
    return FImpl->Requests.isEmpty() ? TRawRequest() : FImpl->Requests.last();
}

int TRawHttpServer::RequestCount() const
{
    QMutexLocker locker(&FImpl->Lock);
    return int(FImpl->Requests.size());
}

int ListenOnLoopback(int &APort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("raw server: socket");
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname reads the chosen port back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("raw server: bind");
    }
    APort = ntohs(address.sin_port);
    return fd;
}

int TRawHttpServer::FreePort()
{
    int port = 0;
    ::close(ListenOnLoopback(port));
    return port;
}
} // namespace testsupport
