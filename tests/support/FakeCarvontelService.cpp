#include "tests/support/FakeCarvontelService.h"

#include <QJsonDocument>
#include <QMutexLocker>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>

namespace
{
// Long enough for any test; short enough that a client that never finishes its request does not
// hold the suite.
constexpr int kWaitMs = 10000;
constexpr qsizetype kMaxHead = 1 << 20;

QByteArray ReasonPhrase(int AStatus)
{
    switch (AStatus) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QByteArray JsonText(const QJsonObject &AObject)
{
    return QJsonDocument(AObject).toJson(QJsonDocument::Compact);
}

// Reads from a connection, giving up when the service stops or the client goes quiet.
class TReader
{
public:
    TReader(int AConnection, int AWake)
        : FConnection(AConnection)
        , FWake(AWake)
    {
    }

    // More bytes into Buffer; false at the end of the stream, a stop or a silence.
    bool Fill()
    {
        pollfd fds[2] = {{FConnection, POLLIN, 0}, {FWake, POLLIN, 0}};
        if (poll(fds, 2, kWaitMs) <= 0 || (fds[1].revents & POLLIN))
            return false;
        char chunk[8192];
        const ssize_t n = recv(FConnection, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        Buffer.append(chunk, n);
        return true;
    }

    std::optional<QByteArray> Line()
    {
        qsizetype end;
        while ((end = Buffer.indexOf("\r\n")) < 0)
            if (Buffer.size() > kMaxHead || !Fill())
                return std::nullopt;
        QByteArray line = Buffer.left(end);
        Buffer.remove(0, end + 2);
        return line;
    }

    std::optional<QByteArray> Bytes(qsizetype ACount)
    {
        while (Buffer.size() < ACount)
            if (!Fill())
                return std::nullopt;
        QByteArray bytes = Buffer.left(ACount);
        Buffer.remove(0, ACount);
        return bytes;
    }

    QByteArray Buffer;

private:
    int FConnection;
    int FWake;
};

std::optional<TFakeRequest> ReadRequest(TReader &AReader)
{
    const std::optional<QByteArray> requestLine = AReader.Line();
    if (!requestLine)
        return std::nullopt;
    const QByteArrayList parts = requestLine->split(' ');
    if (parts.size() != 3)
        return std::nullopt;
    TFakeRequest request;
    request.Method = parts[0];
    request.Target = parts[1];
    for (;;) {
        const std::optional<QByteArray> line = AReader.Line();
        if (!line)
            return std::nullopt;
        if (line->isEmpty())
            break;
        const qsizetype colon = line->indexOf(':');
        if (colon <= 0)
            return std::nullopt;
        request.Headers.append({line->left(colon), line->mid(colon + 1).trimmed()});
    }

    if (request.Header("Transfer-Encoding").toLower().contains("chunked")) {
        for (;;) {
            const std::optional<QByteArray> sizeLine = AReader.Line();
            bool ok = false;
            const qsizetype size = sizeLine ? sizeLine->split(';').first().trimmed().toLongLong(&ok, 16) : 0;
            if (!ok)
                return std::nullopt;
            const std::optional<QByteArray> chunk = AReader.Bytes(size + 2);
            if (!chunk)
                return std::nullopt;
            if (size == 0)
                break;
            request.Body += chunk->left(size);
        }
    } else if (request.HasHeader("Content-Length")) {
        const std::optional<QByteArray> body = AReader.Bytes(request.Header("Content-Length").toLongLong());
        if (!body)
            return std::nullopt;
        request.Body = *body;
    }
    return request;
}

void WriteAll(int AConnection, const QByteArray &AData)
{
    qsizetype sent = 0;
    while (sent < AData.size()) {
        const ssize_t n = send(AConnection, AData.constData() + sent, size_t(AData.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

QByteArray Serialise(const TFakeAnswer &AAnswer)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(AAnswer.Status) + ' '
                     + (AAnswer.StatusText.isEmpty() ? ReasonPhrase(AAnswer.Status) : AAnswer.StatusText) + "\r\n";
    // A 204 answer has no body by definition.
    const bool hasBody = AAnswer.Status != 204;
    if (hasBody) {
        if (!AAnswer.ContentType.isEmpty())
            out += "Content-Type: " + AAnswer.ContentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(AAnswer.Body.size()) + "\r\n";
    }
    for (const TFakeHeader &header : AAnswer.Headers)
        out += header.first + ": " + header.second + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (hasBody)
        out += AAnswer.Body;
    return out;
}
} // namespace

QByteArray TFakeRequest::Path() const
{
    const qsizetype mark = Target.indexOf('?');
    return mark < 0 ? Target : Target.left(mark);
}

QByteArray TFakeRequest::Query() const
{
    const qsizetype mark = Target.indexOf('?');
    return mark < 0 ? QByteArray() : Target.mid(mark + 1);
}

QByteArray TFakeRequest::Header(const QByteArray &AName) const
{
    for (const TFakeHeader &header : Headers)
        if (header.first.compare(AName, Qt::CaseInsensitive) == 0)
            return header.second;
    return QByteArray();
}

bool TFakeRequest::HasHeader(const QByteArray &AName) const
{
    for (const TFakeHeader &header : Headers)
        if (header.first.compare(AName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArrayList TFakeRequest::HeaderNames() const
{
    QByteArrayList names;
    for (const TFakeHeader &header : Headers)
        names.append(header.first);
    return names;
}

QJsonObject TFakeRequest::Json() const
{
    return QJsonDocument::fromJson(Body).object();
}

TFakeAnswer TFakeAnswer::Json(int AStatus, const QByteArray &ABody)
{
    TFakeAnswer answer;
    answer.Status = AStatus;
    answer.Body = ABody;
    return answer;
}

TFakeAnswer TFakeAnswer::Json(int AStatus, const QJsonObject &ABody)
{
    return Json(AStatus, JsonText(ABody));
}

TFakeAnswer TFakeAnswer::Text(int AStatus, const QByteArray &ABody, const QByteArray &AContentType)
{
    TFakeAnswer answer;
    answer.Status = AStatus;
    answer.Body = ABody;
    answer.ContentType = AContentType;
    return answer;
}

TFakeCarvontelService::TFakeCarvontelService()
{
    FListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (FListen < 0 || bind(FListen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || listen(FListen, 16) != 0 || getsockname(FListen, reinterpret_cast<sockaddr *>(&address), &length) != 0
        || pipe2(FWake, O_CLOEXEC) != 0) {
        if (FListen >= 0)
            close(FListen);
        throw std::runtime_error("the fake ZEQ service cannot listen on 127.0.0.1");
    }
    FPort = ntohs(address.sin_port);
    FThread = std::thread([this] { Run(); });
}

TFakeCarvontelService::~TFakeCarvontelService()
{
    const char stop = 's';
    [[maybe_unused]] const ssize_t written = write(FWake[1], &stop, 1);
    FThread.join();
    close(FListen);
    close(FWake[0]);
    close(FWake[1]);
}

QString TFakeCarvontelService::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(FPort);
}

void TFakeCarvontelService::Script(const QByteArray &AMethod, const QByteArray &APath, const TFakeAnswer &AAnswer)
{
    Script(AMethod, APath, QList<TFakeAnswer>{AAnswer});
}

void TFakeCarvontelService::Script(const QByteArray &AMethod, const QByteArray &APath,
                                   const QList<TFakeAnswer> &AAnswers)
{
    QMutexLocker locker(&FLock);
    for (TRoute &route : FRoutes)
        if (route.Method == AMethod && route.Path == APath) {
            route.Answers = AAnswers;
            return;
        }
    FRoutes.append({AMethod, APath, AAnswers});
}

void TFakeCarvontelService::RequireToken(bool AValue)
{
    QMutexLocker locker(&FLock);
    FRequireToken = AValue;
}

QList<TFakeRequest> TFakeCarvontelService::Requests() const
{
    QMutexLocker locker(&FLock);
    return FRequests;
}

QList<TFakeRequest> TFakeCarvontelService::RequestsTo(const QByteArray &APath) const
{
    QList<TFakeRequest> result;
    for (const TFakeRequest &request : Requests())
        if (request.Path() == APath)
            result.append(request);
    return result;
}

QList<TFakeRequest> TFakeCarvontelService::Logins() const
{
    return RequestsTo(AuthPath);
}

QByteArrayList TFakeCarvontelService::IssuedTokens() const
{
    QMutexLocker locker(&FLock);
    return FIssuedTokens;
}

void TFakeCarvontelService::ClearRequests()
{
    QMutexLocker locker(&FLock);
    FRequests.clear();
}

void TFakeCarvontelService::Run()
{
    for (;;) {
        pollfd fds[2] = {{FListen, POLLIN, 0}, {FWake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int connection = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        Serve(connection);
        close(connection);
    }
}

void TFakeCarvontelService::Serve(int AConnection)
{
    TReader reader(AConnection, FWake[0]);
    const std::optional<TFakeRequest> request = ReadRequest(reader);
    if (!request)
        return;
    {
        QMutexLocker locker(&FLock);
        FRequests.append(*request);
    }
    WriteAll(AConnection, Serialise(Answer(*request)));
    shutdown(AConnection, SHUT_WR);
}

TFakeAnswer TFakeCarvontelService::Answer(const TFakeRequest &ARequest)
{
    QMutexLocker locker(&FLock);
    const QByteArray path = ARequest.Path();
    const bool authRoute = path == AuthPath;
    if (FRequireToken && !authRoute) {
        const QByteArray authorization = ARequest.Header("Authorization");
        if (!authorization.startsWith("Bearer ") || !FIssuedTokens.contains(authorization.mid(7)))
            return TFakeAnswer::Json(401, QJsonObject{{QStringLiteral("message"), QStringLiteral("Token inválido")}});
    }

    for (TRoute &route : FRoutes)
        if (route.Method == ARequest.Method && route.Path == path) {
            const TFakeAnswer answer = route.Answers.first();
            if (route.Answers.size() > 1)
                route.Answers.removeFirst();
            return answer;
        }

    if (authRoute && ARequest.Method == "POST") {
        const QByteArray token = "token-" + QByteArray::number(FIssuedTokens.size() + 1);
        FIssuedTokens.append(token);
        // Dates long past: a client that trusted them would find every token expired.
        return TFakeAnswer::Json(200, QJsonObject{{QStringLiteral("token"), QString::fromLatin1(token)},
                                                  {QStringLiteral("creationDate"), QStringLiteral("2000-01-01T00:00:00")},
                                                  {QStringLiteral("expirationDate"), QStringLiteral("2000-01-01T00:10:00")}});
    }
    return TFakeAnswer::Json(
        404, QJsonObject{{QStringLiteral("message"),
                          QStringLiteral("Rota não encontrada: %1 %2")
                              .arg(QString::fromLatin1(ARequest.Method), QString::fromUtf8(path))}});
}
