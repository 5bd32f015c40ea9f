#include "rest/KTClient.RestClient.Transfer.h"

#include "rest/KTClient.Core.Exceptions.h"

#include <curl/curl.h>

#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace
{
std::atomic<bool> gConnectionReuse{true};

QMutex &CAFileLock()
{
    static QMutex mutex;
    return mutex;
}

QString &CAFile()
{
    static QString file;
    return file;
}

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The connection cache, DNS cache and TLS sessions of one thread. libcurl cannot share a
// connection cache between threads that run transfers at the same time, so each thread has its
// own; transfers of one thread to the same host then reuse one kept-alive connection (no new TCP
// or TLS handshake), however many request objects they belong to.
class TThreadShare
{
public:
    TThreadShare()
        : FHandle(curl_share_init())
    {
        curl_share_setopt(FHandle, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(FHandle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(FHandle, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    ~TThreadShare() { curl_share_cleanup(FHandle); }
    TThreadShare(const TThreadShare &) = delete;
    TThreadShare &operator=(const TThreadShare &) = delete;
    CURLSH *Handle() const { return FHandle; }

private:
    CURLSH *FHandle;
};

CURLSH *ThreadShare()
{
    thread_local TThreadShare share;
    return share.Handle();
}

struct TEasyDeleter
{
    void operator()(CURL *AHandle) const { curl_easy_cleanup(AHandle); }
};
struct TListDeleter
{
    void operator()(curl_slist *AList) const { curl_slist_free_all(AList); }
};

bool HasHeader(const QList<TKTClientRestClientTransfer::THeader> &AHeaders, const QByteArray &AName)
{
    for (const auto &header : AHeaders)
        if (header.first.compare(AName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

size_t TKTClientRestClientTransfer::WriteBody(char *AData, size_t ASize, size_t ACount, void *AUser)
{
    auto *transfer = static_cast<TKTClientRestClientTransfer *>(AUser);
    try {
        transfer->ResponseBody.append(AData, qsizetype(ASize * ACount));
    } catch (...) {
        // Anything but the size handed in aborts the transfer (CURLE_WRITE_ERROR).
        transfer->FCallbackFailure = std::current_exception();
        return 0;
    }
    return ASize * ACount;
}

size_t TKTClientRestClientTransfer::WriteHeader(char *AData, size_t ASize, size_t ACount, void *AUser)
{
    auto *transfer = static_cast<TKTClientRestClientTransfer *>(AUser);
    try {
        transfer->ReceiveHeader(QByteArray(AData, qsizetype(ASize * ACount)).trimmed());
    } catch (...) {
        transfer->FCallbackFailure = std::current_exception();
        return 0;
    }
    return ASize * ACount;
}

// Each status line ("HTTP/1.1 404 Not Found") starts a new answer: interim answers, proxy
// answers and redirects are forgotten, so the last answer's status and headers remain.
void TKTClientRestClientTransfer::ReceiveHeader(const QByteArray &ALine)
{
    if (ALine.startsWith("HTTP/")) {
        const qsizetype firstBlank = ALine.indexOf(' ');
        const qsizetype secondBlank = firstBlank < 0 ? -1 : ALine.indexOf(' ', firstBlank + 1);
        StatusCode = ALine.mid(firstBlank + 1, secondBlank < 0 ? -1 : secondBlank - firstBlank - 1).toInt();
        StatusText = secondBlank < 0 ? QString() : QString::fromLatin1(ALine.mid(secondBlank + 1));
        ResponseHeaders.clear();
        ResponseBody.clear();
    } else if (const qsizetype colon = ALine.indexOf(':'); colon > 0) {
        ResponseHeaders.append({ALine.left(colon).trimmed(), ALine.mid(colon + 1).trimmed()});
    }
}

// The failure of a callback as the client's own error. What was received is dropped first: after
// memory ran out, the partial body is what gives it back.
void TKTClientRestClientTransfer::RaiseCallbackFailure()
{
    const std::exception_ptr failure = std::exchange(FCallbackFailure, nullptr);
    ResponseBody.clear();
    ResponseHeaders.clear();
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc &) {
        throw EKTRestExceptionTransport(QStringLiteral("Out of memory while receiving the answer"),
                                        CURLE_OUT_OF_MEMORY);
    } catch (const std::exception &e) {
        throw EKTRestExceptionTransport(
            QStringLiteral("Failed while receiving the answer: %1").arg(QString::fromUtf8(e.what())),
            CURLE_WRITE_ERROR);
    } catch (...) {
        throw EKTRestExceptionTransport(QStringLiteral("Failed while receiving the answer"), CURLE_WRITE_ERROR);
    }
}

void TKTClientRestClientTransfer::Perform()
{
    FCallbackFailure = nullptr;
    GlobalInit();
    StatusCode = 0;
    StatusText.clear();
    ResponseHeaders.clear();
    ResponseBody.clear();

    std::unique_ptr<CURL, TEasyDeleter> easy(curl_easy_init());
    if (!easy)
        throw EKTRestExceptionTransport(QStringLiteral("Could not create an HTTP transfer"), CURLE_FAILED_INIT);
    CURL *curl = easy.get();
    char error[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, Url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (TimeOut > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(TimeOut));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &WriteHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);

    const QByteArray caFile = CertificateAuthorityFile().toLocal8Bit();
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());

    if (gConnectionReuse.load()) {
        curl_easy_setopt(curl, CURLOPT_SHARE, ThreadShare());
    } else {
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    }

    // The proxy given, or none at all: an empty host also switches off http_proxy and friends,
    // and a proxy given explicitly is not bypassed by the environment's no_proxy list.
    const QByteArray proxyServer = ProxyServer.toUtf8();
    const QByteArray proxyUsername = ProxyUsername.toUtf8();
    const QByteArray proxyPassword = ProxyPassword.toUtf8();
    curl_easy_setopt(curl, CURLOPT_PROXY, proxyServer.constData());
    if (!proxyServer.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
        if (ProxyPort > 0)
            curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(ProxyPort));
        if (!proxyUsername.isEmpty() || !proxyPassword.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUsername.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        }
    }

    // Headers exactly as given, then what switches off curl's own additions.
    std::unique_ptr<curl_slist, TListDeleter> headers;
    const auto addLine = [&headers](const QByteArray &ALine) {
        curl_slist *list = curl_slist_append(headers.get(), ALine.constData());
        if (!list)
            throw EKTRestExceptionTransport(QStringLiteral("Out of memory building the request headers"),
                                            CURLE_OUT_OF_MEMORY);
        (void)headers.release();
        headers.reset(list);
    };
    for (const auto &[name, value] : std::as_const(Headers))
        addLine(value.isEmpty() ? name + ';' : name + ": " + value);
    if (!AuthorizationHeader.isEmpty())
        addLine("Authorization: " + AuthorizationHeader);
    addLine("Expect:");
    if (!HasHeader(Headers, "Accept"))
        addLine("Accept:");
    if (!HasHeader(Headers, "Content-Type"))
        addLine("Content-Type:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    // A caller that asks for a compressed answer gets it decoded.
    if (HasHeader(Headers, "Accept-Encoding"))
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");

    // Verb and body. POST, PUT and PATCH always carry a body (maybe empty, with Content-Length 0);
    // GET and DELETE only when one was given.
    const bool bodyVerb = Method == "POST" || Method == "PUT" || Method == "PATCH";
    const QByteArray body = Body.value_or(QByteArray());
    if (Method == "GET" && !Body) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        if (Method == "POST")
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
        else
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, Method.constData());
        if (Body || bodyVerb) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        }
    }

    const CURLcode code = curl_easy_perform(curl);
    if (FCallbackFailure)
        RaiseCallbackFailure();
    if (code != CURLE_OK) {
        const QString message = error[0] ? QString::fromUtf8(error) : QString::fromUtf8(curl_easy_strerror(code));
        if (code == CURLE_OPERATION_TIMEDOUT)
            throw EKTRestExceptionTimeout(message);
        throw EKTRestExceptionTransport(message, int(code));
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    StatusCode = int(status);
}

std::optional<QByteArray> TKTClientRestClientTransfer::ResponseHeader(const QByteArray &AName) const
{
    for (const auto &[name, value] : ResponseHeaders)
        if (name.compare(AName, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

void TKTClientRestClientTransfer::SetConnectionReuse(bool AValue)
{
    gConnectionReuse.store(AValue);
}

bool TKTClientRestClientTransfer::ConnectionReuse()
{
    return gConnectionReuse.load();
}

void TKTClientRestClientTransfer::SetCertificateAuthorityFile(const QString &AFileName)
{
    QMutexLocker lock(&CAFileLock());
    CAFile() = AFileName;
}

QString TKTClientRestClientTransfer::CertificateAuthorityFile()
{
    QMutexLocker lock(&CAFileLock());
    return CAFile();
}
