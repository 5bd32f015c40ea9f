#include "client/Carvontel.Client.Auth.h"

#include "rest/KTClient.Core.Exceptions.h"
#include "rest/KTJSON.Deserializer.h"

#include <memory>

namespace
{
constexpr qint64 kTokenMinutes = 240;

// The process's one token; absent at start and after a failed login.
std::unique_ptr<TCarvontelModeloToken> &SharedTokenHolder()
{
    static std::unique_ptr<TCarvontelModeloToken> token;
    return token;
}
} // namespace

TCarvontelClientAuth::TCarvontelClientAuth(TCarvontelClient *AParent)
    : TCarvontelClientPadrao(AParent)
    , FClientId(QStringLiteral("3C7E05D2-8B4A-4F19-A6C3-71D0E9B5F246"))
    , FClientSecret(QStringLiteral("A41F6C08-D25E-4B73-8E90-5C2D7F1A63B9"))
{
}

TCarvontelModeloToken TCarvontelClientAuth::Login()
{
    return Authenticate();
}

QString TCarvontelClientAuth::Token()
{
    std::unique_ptr<TCarvontelModeloToken> &shared = SharedTokenHolder();
    if (TCarvontelModeloToken::Expired(shared.get())) {
        // Dropped first: a failed login leaves no token, so the next request tries again.
        shared.reset();
        shared = std::make_unique<TCarvontelModeloToken>(Authenticate());
    }
    return shared->token;
}

TCarvontelClientAuth &TCarvontelClientAuth::ClientId(const QString &AValue)
{
    FClientId = AValue;
    return *this;
}

TCarvontelClientAuth &TCarvontelClientAuth::ClientSecret(const QString &AValue)
{
    FClientSecret = AValue;
    return *this;
}

TCarvontelClientAuth &TCarvontelClientAuth::Username(const QString &AValue)
{
    FUsername = AValue;
    return *this;
}

TCarvontelClientAuth &TCarvontelClientAuth::Password(const QString &AValue)
{
    FPassword = AValue;
    return *this;
}

std::optional<TCarvontelModeloToken> TCarvontelClientAuth::SharedToken()
{
    const std::unique_ptr<TCarvontelModeloToken> &shared = SharedTokenHolder();
    return shared ? std::optional<TCarvontelModeloToken>(*shared) : std::nullopt;
}

void TCarvontelClientAuth::ResetSharedToken()
{
    SharedTokenHolder().reset();
}

TCarvontelModeloToken TCarvontelClientAuth::Authenticate()
{
    // The token's life counts from the start of the login, however long the answer takes.
    const TDateTime start = Now();

    // One line, one blank after each colon and comma, as the service has always received it;
    // the values are quoted as JSON so that a quote or backslash in them cannot break the body.
    const auto quote = &TKTJSONDeserializer<TKTObjectRef>::QuoteJSON;
    const QString body = QStringLiteral("{\"clientId\": ") + quote(FClientId) + QStringLiteral(", \"clientSecret\": ")
                         + quote(FClientSecret) + QStringLiteral(", \"username\": ") + quote(FUsername)
                         + QStringLiteral(", \"password\": ") + quote(FPassword) + QLatin1Char('}');

    TCarvontelModeloToken token;
    Request()->POST()->BaseURL(AuthBaseUrl())->Resource(QStringLiteral("carvontel_auth/v1/authenticate"));
    FRequest->Params()->BodyAddOrSet(body);

    // Sent directly, not through Execute: a login writes no request or answer line and does not
    // reach the error event, but its error answer is told as the service words it.
    try {
        FResponse = FRequest->Send();
    } catch (EKTRestException &error) {
        ApplyServiceMessage(error);
        LogError(error);
        throw;
    }

    if (const std::optional<QJsonObject> json = FResponse->GetJSONObject())
        FillObject(*json, token);
    // Whatever the service says about dates.
    token.creationDate = start;
    token.expirationDate = IncMinute(start, kTokenMinutes);
    return token;
}
