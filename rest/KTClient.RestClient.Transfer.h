#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <cstddef>
#include <exception>
#include <optional>

// One HTTP exchange over libcurl: what goes out, exactly as it goes out, and what came back.
// A request fills the outgoing part, calls Perform once, and its response reads the rest.
//
// The transfer always speaks HTTP/1.1 (so that the answer has a status text), never sends
// "Expect: 100-continue", sends no header it was not given (curl's default Accept and form
// Content-Type are switched off), follows redirects over http and https only, and verifies TLS
// peers and host names. Connections are kept alive and reused by later transfers of the same
// thread (see SetConnectionReuse).
class TKTClientRestClientTransfer
{
public:
    using THeader = QPair<QByteArray, QByteArray>;

    // Outgoing.
    QByteArray Method = QByteArrayLiteral("GET");
    QByteArray Url;
    // In order; an empty value goes out as "Name:" with nothing after it.
    QList<THeader> Headers;
    // Added after Headers, by the authorization in force (basic or bearer).
    QByteArray AuthorizationHeader;
    std::optional<QByteArray> Body;
    // Milliseconds for the whole exchange; 0 waits without limit.
    int TimeOut = 0;
    // An empty host means no proxy, whatever the environment's proxy variables say.
    QString ProxyServer;
    int ProxyPort = 0;
    QString ProxyUsername;
    QString ProxyPassword;

    // Incoming: the final answer (after redirects and interim answers).
    int StatusCode = 0;
    QString StatusText;
    QList<THeader> ResponseHeaders;
    QByteArray ResponseBody;

    // Sends the request and reads the answer, synchronously. Raises EKTRestExceptionTimeout
    // when the time-out runs out and EKTRestExceptionTransport for any other failure of the
    // transport, a failure while taking in the answer included (memory running out while the
    // body grows: there is no size limit of its own); an HTTP error status is not a failure here.
    void Perform();

    // First answer header named AName, without regard to case; none when absent.
    std::optional<QByteArray> ResponseHeader(const QByteArray &AName) const;

    // Process-wide: whether transfers reuse kept-alive connections (on by default). With reuse
    // off every transfer opens, and closes, its own connection.
    static void SetConnectionReuse(bool AValue);
    static bool ConnectionReuse();
    // Process-wide: a PEM file of certificate authorities to trust instead of the system's
    // (empty: the system's store).
    static void SetCertificateAuthorityFile(const QString &AFileName);
    static QString CertificateAuthorityFile();

private:
    // libcurl's callbacks. An exception must not unwind through libcurl's C code: a callback
    // keeps it here and makes curl abort the transfer, and Perform reports it afterwards.
    static size_t WriteBody(char *AData, size_t ASize, size_t ACount, void *AUser);
    static size_t WriteHeader(char *AData, size_t ASize, size_t ACount, void *AUser);
    void ReceiveHeader(const QByteArray &ALine);
    [[noreturn]] void RaiseCallbackFailure();

    std::exception_ptr FCallbackFailure;
};
