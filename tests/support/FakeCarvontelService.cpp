/*
 * Implements a fake HTTP service for tests on top of a raw test server. The server records every
 * request and hands each one to Answer, whose result Serialise turns into raw HTTP/1.1 bytes.
 * Answer checks the bearer token first when that is on, then the scripted routes, then the
 * built-in login, and otherwise answers 404. Routes, issued tokens, the token switch and the
 * forgotten-request count are shared with the server's threads under FLock.
 */
#include "tests/support/FakeCarvontelService.h"

#include <QJsonDocument>
#include <QMutexLocker>

namespace
{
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
    // An unlisted code still yields a parsable status line. For example, 418 gives "HTTP/1.1 418
    // Status".
    default: return "Status";
    }
}

TFakeAnswer JsonAnswer(int AStatus, const QJsonObject &ABody)
{
    return TFakeAnswer::Json(AStatus, QJsonDocument(ABody).toJson(QJsonDocument::Compact));
}

QByteArray Serialise(const TFakeAnswer &AAnswer)
{
    // For example, a 201 answer with body "{}" and a JSON type gives the status line,
    // Content-Type, "Content-Length: 2", the extra headers, "Connection: close", a blank line and
    // "{}".
    QByteArray out = "HTTP/1.1 " + QByteArray::number(AAnswer.Status) + ' ' + ReasonPhrase(AAnswer.Status) + "\r\n";
    // A 204 answer has no body by definition.
    const bool hasBody = AAnswer.Status != 204;
    // A 204 answer gets neither Content-Type nor Content-Length, and its Body is dropped even if a
    // script set one.
    if (hasBody) {
        if (!AAnswer.ContentType.isEmpty())
            out += "Content-Type: " + AAnswer.ContentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(AAnswer.Body.size()) + "\r\n";
    }
    for (const auto &[name, value] : AAnswer.Headers)
        out += name + ": " + value + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (hasBody)
        out += AAnswer.Body;
    return out;
}
} // namespace

QByteArray TFakeRequest::Path() const
{
    const qsizetype mark = Target.indexOf('?');
    // For example, "/v1/x?a=1" gives the path "/v1/x" and the query "a=1". A target ending in "?"
    // gives an empty query, and one with no "?" gives a null array.
    return mark < 0 ? Target : Target.left(mark);
}

QByteArray TFakeRequest::Query() const
{
    const qsizetype mark = Target.indexOf('?');
    return mark < 0 ? QByteArray() : Target.mid(mark + 1);
}

QJsonObject TFakeRequest::Json() const
{
    // An invalid document, or one whose top level is an array, yields an empty object.
    return QJsonDocument::fromJson(Body).object();
}

TFakeCarvontelService::TFakeCarvontelService()
{
    // The handler runs on the raw server's threads, so everything Answer touches is guarded by
    // FLock.
    FServer.SetHandler([this](const testsupport::TRawRequest &ARequest) { return Serialise(Answer(ARequest)); });
}

QString TFakeCarvontelService::BaseUrl() const
{
    return FServer.BaseUrl() + QLatin1Char('/');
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
    // The server's list is read before FLock is taken. Entries before FForgotten are then skipped,
    // so the server keeps every request while this view starts at the last ClearRequests.
    const QList<testsupport::TRawRequest> all = FServer.Requests();
    QMutexLocker locker(&FLock);
    QList<TFakeRequest> result;
    for (qsizetype i = FForgotten; i < all.size(); ++i)
        result.append(all[i]);
    return result;
}

QList<TFakeRequest> TFakeCarvontelService::RequestsTo(const QByteArray &APath) const
{
    QList<TFakeRequest> result;
    // Path() drops the query, so "/x?a=1" counts as a request to "/x".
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
    // Only a count is stored. Requests arriving after this point appear in Requests again.
    const int count = FServer.RequestCount();
    QMutexLocker locker(&FLock);
    FForgotten = count;
}

TFakeAnswer TFakeCarvontelService::Answer(const TFakeRequest &ARequest)
{
    QMutexLocker locker(&FLock);
    const QByteArray path = ARequest.Path();
    const bool authRoute = path == AuthPath;
    // The token check comes before the scripted routes, so a scripted route without a valid token
    // also answers 401. Only the authentication path is exempt, whatever the method.
    if (FRequireToken && !authRoute) {
        const QByteArray authorization = ARequest.Header("Authorization");
        // "Bearer " is 7 characters, so mid(7) is the token. Only tokens from the built-in login
        // below are accepted, and tokens sent by a scripted login route are not.
        if (!authorization.startsWith("Bearer ") || !FIssuedTokens.contains(authorization.mid(7)))
            return JsonAnswer(401, QJsonObject{{QStringLiteral("message"), QStringLiteral("Token inválido")}});
    }

    for (TRoute &route : FRoutes)
        if (route.Method == ARequest.Method && route.Path == path) {
            // The queue is consumed up to its last entry. A script of [A, B] answers A, then B on
            // every later request.
            const TFakeAnswer answer = route.Answers.first();
            if (route.Answers.size() > 1)
                route.Answers.removeFirst();
            return answer;
        }

    // Only POST gets the built-in login. A GET to the authentication path falls through to 404.
    if (authRoute && ARequest.Method == "POST") {
        // Numbering starts at 1: the first login issues "token-1", the second "token-2".
        const QByteArray token = "token-" + QByteArray::number(FIssuedTokens.size() + 1);
        FIssuedTokens.append(token);
        // Dates long past: a client that trusted them would find every token expired.
        return JsonAnswer(200, QJsonObject{{QStringLiteral("token"), QString::fromLatin1(token)},
                                           {QStringLiteral("creationDate"), QStringLiteral("2000-01-01T00:00:00")},
                                           {QStringLiteral("expirationDate"), QStringLiteral("2000-01-01T00:10:00")}});
    }
    return JsonAnswer(404, QJsonObject{{QStringLiteral("message"),
                                        QStringLiteral("Rota não encontrada: %1 %2")
                                            .arg(QString::fromLatin1(ARequest.Method), QString::fromUtf8(path))}});
}
