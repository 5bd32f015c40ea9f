#pragma once

#include "platform/Exceptions.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// An answer with an HTTP status of 400 or more. The message is "<code> <status text>: <content>";
// callers that know the service's error format replace it with the service's own text.
class EKTRestException : public Exception
{
public:
    // When AJSON is given, Content becomes its compact JSON text and JSON a copy of it.
    EKTRestException(int AStatusCode, const QString &AStatusText, const QString &AContent,
                     const std::optional<QJsonObject> &AJSON = std::nullopt);

    int StatusCode() const { return FStatusCode; }
    const QString &StatusText() const { return FStatusText; }
    const QString &Content() const { return FContent; }
    const std::optional<QJsonObject> &JSON() const { return FJSON; }

private:
    int FStatusCode = 0;
    QString FStatusText;
    QString FContent;
    std::optional<QJsonObject> FJSON;
};

// The transport gave up waiting for the server; the message is the transport's own.
PLATFORM_DECLARE_EXCEPTION(EKTRestExceptionTimeout, Exception)

// Any other failure of the transport (refused connection, unknown host, TLS failure, malformed
// address); the message is the transport's own, and TransportCode its error number.
class EKTRestExceptionTransport : public Exception
{
public:
    explicit EKTRestExceptionTransport(const QString &AMessage, int ATransportCode = 0)
        : Exception(AMessage)
        , FTransportCode(ATransportCode)
    {
    }
    int TransportCode() const { return FTransportCode; }

private:
    int FTransportCode = 0;
};
