/*
 * Runs a cpp-httplib server, plain or TLS, on a thread of its own and sends requests of six
 * methods on any path to TImpl::Serve, which records each one and chooses its answer. The
 * constructor binds a loopback port the system picks and returns once the server is running; the
 * destructor stops it, cuts the connections it accepted and joins the thread. The recorded
 * requests, the answer queue, the default answer and the handler are shared by the server's
 * workers and the test thread, and every access to them holds Lock.
 */
#include "tests/support/HttpTestServer.h"

#include <httplib.h>

#include <QMutex>
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <QMutexLocker>
#include <QQueue>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace testsupport
{
// A matching header with a null value comes back empty but not null, so callers can tell a header
// sent empty from one not sent, which gives a null result.
QByteArray FindHeader(const THttpHeaders &AHeaders, const QByteArray &AName)
{
    for (const auto &[name, value] : AHeaders)
        if (name.compare(AName, Qt::CaseInsensitive) == 0)
            return value.isNull() ? QByteArray("") : value;
    return {};
}

namespace
{
QByteArray Bytes(const std::string &AText)
{
    return QByteArray(AText.data(), qsizetype(AText.size()));
}

// Returns an empty string on a plain connection or when the client sent no certificate;
// SSL_get1_peer_certificate takes a reference that X509_free drops, and the subject is printed
// into a memory BIO to get it as text.
QString CertificateSubject(const SSL *ASsl)
{
    if (!ASsl)
        return {};
    X509 *cert = SSL_get1_peer_certificate(ASsl);
    if (!cert)
        return {};
    BIO *bio = BIO_new(BIO_s_mem());
    X509_NAME_print_ex(bio, X509_get_subject_name(cert), 0, XN_FLAG_RFC2253);
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    const QString subject = QString::fromUtf8(data, length);
    BIO_free(bio);
    X509_free(cert);
    return subject;
}

// Ends the connections the server accepted on APort. Clients keep connections alive, and the
// server's workers would otherwise wait out the keep-alive time-out before they notice the stop.
void ShutDownAcceptedConnections(int APort)
{
    DIR *folder = ::opendir("/proc/self/fd");
    if (!folder)
        return;
    while (const dirent *entry = ::readdir(folder)) {
        bool ok = false;
        const int fd = QByteArray(entry->d_name).toInt(&ok);
        struct stat status;
        if (!ok || ::fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode))
            continue;
        sockaddr_in local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        // Only IPv4 sockets bound locally to APort with a peer qualify: the listening socket has
        // no peer and the tests' own client sockets have other local ports, so both stay open.
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLength) == 0 && local.sin_family == AF_INET
            && ntohs(local.sin_port) == APort && ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) == 0)
            ::shutdown(fd, SHUT_RDWR);
    }
    ::closedir(folder);
}
} // namespace

struct THttpTestServer::TImpl
{
    std::unique_ptr<httplib::Server> Server;
    std::thread Thread;
    int Port = 0;
    bool Tls = false;

    mutable QMutex Lock;
    QList<TRecordedRequest> Requests;
    QQueue<TScriptedAnswer> Queue;
    TScriptedAnswer Default;
    THandler Handler;

    // The request is copied before locking; a handler is copied out under the lock and called
    // after it, so a slow handler doesn't block other workers or the test thread.
    void Serve(const httplib::Request &ARequest, httplib::Response &AResponse)
    {
        TRecordedRequest recorded;
        recorded.Method = Bytes(ARequest.method);
        recorded.Target = Bytes(ARequest.target);
        recorded.Path = Bytes(ARequest.path);
        for (const auto &[name, value] : ARequest.headers)
            // httplib adds these itself; they were not sent.
            if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
                recorded.Headers.append({Bytes(name), Bytes(value)});
        recorded.Body = Bytes(ARequest.body);
        recorded.RemotePort = ARequest.remote_port;
        recorded.ClientCertificateSubject = CertificateSubject(ARequest.ssl);

        TScriptedAnswer answer;
        THandler handler;
        {
            QMutexLocker locker(&Lock);
            Requests.append(recorded);
            handler = Handler;
            // Queued answers serve one request each in order; after that every request gets
            // Default.
            if (!handler)
                answer = Queue.isEmpty() ? Default : Queue.dequeue();
        }
        if (handler)
            answer = handler(recorded);
        if (answer.DelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(answer.DelayMs));
        AResponse.status = answer.Status;
        for (const auto &[name, value] : std::as_const(answer.Headers))
            AResponse.set_header(name.toStdString(), value.toStdString());
        AResponse.set_content(answer.Body.toStdString(), answer.ContentType.toStdString());
    }
};

THttpTestServer::THttpTestServer(const THttpTestServerOptions &AOptions)
    : FImpl(std::make_unique<TImpl>())
{
    if (AOptions.CertificateFile.isEmpty()) {
        FImpl->Server = std::make_unique<httplib::Server>();
    } else {
        const QByteArray cert = AOptions.CertificateFile.toLocal8Bit();
        const QByteArray key = AOptions.KeyFile.toLocal8Bit();
        const QByteArray clientCA = AOptions.ClientCAFile.toLocal8Bit();
        auto server = std::make_unique<httplib::SSLServer>(cert.constData(), key.constData(),
                                                           clientCA.isEmpty() ? nullptr : clientCA.constData());
        if (!server->is_valid())
            throw std::runtime_error("test server: the certificate or key cannot be used");
        FImpl->Server = std::move(server);
        FImpl->Tls = true;
    }
    httplib::Server &server = *FImpl->Server;
    // Long keep-alive limits hold a client's connection open across a test, so tests can see reuse
    // as equal RemotePort values.
    server.set_keep_alive_max_count(100000);
    // Without it, an answer written in two pieces waits for the client's delayed acknowledgement.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_timeout(30);
    // The raw TImpl pointer stays valid for the server's life, because the destructor joins the
    // thread before FImpl goes.
    const auto serve = [impl = FImpl.get()](const httplib::Request &q, httplib::Response &r) { impl->Serve(q, r); };
    server.Get(".*", serve);
    server.Post(".*", serve);
    server.Put(".*", serve);
    server.Patch(".*", serve);
    server.Delete(".*", serve);
    server.Options(".*", serve);

    // Failure throws before the thread exists; a joinable std::thread destroyed during unwinding
    // would end the process.
    FImpl->Port = server.bind_to_any_port("127.0.0.1");
    if (FImpl->Port <= 0)
        throw std::runtime_error("test server: cannot bind to 127.0.0.1");
    FImpl->Thread = std::thread([&server] { server.listen_after_bind(); });
    // Waits until listen_after_bind has started, so the object is returned only with the server
    // running.
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

THttpTestServer::~THttpTestServer()
{
    // The stop comes first so that no new connection is accepted after the accepted ones are shut
    // down.
    FImpl->Server->stop();
    ShutDownAcceptedConnections(FImpl->Port);
    if (FImpl->Thread.joinable())
        FImpl->Thread.join();
}

int THttpTestServer::Port() const
{
    return FImpl->Port;
}

bool THttpTestServer::IsTls() const
{
    return FImpl->Tls;
}

QString THttpTestServer::BaseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(FImpl->Tls ? QStringLiteral("https") : QStringLiteral("http")).arg(FImpl->Port);
}

void THttpTestServer::Enqueue(const TScriptedAnswer &AAnswer)
{
    QMutexLocker locker(&FImpl->Lock);
    FImpl->Queue.enqueue(AAnswer);
}

void THttpTestServer::SetDefaultAnswer(const TScriptedAnswer &AAnswer)
{
    QMutexLocker locker(&FImpl->Lock);
    FImpl->Default = AAnswer;
}

void THttpTestServer::SetHandler(THandler AHandler)
{
    QMutexLocker locker(&FImpl->Lock);
    FImpl->Handler = std::move(AHandler);
}

QList<TRecordedRequest> THttpTestServer::Requests() const
{
    QMutexLocker locker(&FImpl->Lock);
    return FImpl->Requests;
}

TRecordedRequest THttpTestServer::LastRequest() const
{
    QMutexLocker locker(&FImpl->Lock);
    return FImpl->Requests.isEmpty() ? TRecordedRequest() : FImpl->Requests.last();
}

int THttpTestServer::RequestCount() const
{
    QMutexLocker locker(&FImpl->Lock);
    return int(FImpl->Requests.size());
}

void THttpTestServer::ClearRequests()
{
    QMutexLocker locker(&FImpl->Lock);
    FImpl->Requests.clear();
}
} // namespace testsupport
