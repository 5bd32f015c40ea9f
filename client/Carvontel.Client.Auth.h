#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.Token.h"

#include <QString>
#include <optional>

// Login to ZEQ's authentication route and the bearer token it gives. The token is one for the
// whole process: every root client and every Auth object use it, whatever their addresses. It
// is obtained by the first request that needs it and kept for 240 minutes from the moment that
// login began; the first request after that logs in again.
class TCarvontelClientAuth : public TCarvontelClientPadrao
{
public:
    explicit TCarvontelClientAuth(TCarvontelClient *AParent);

    // Logs in now and returns the new token; the shared token is left as it is.
    TCarvontelModeloToken Login();
    // The text of the shared token, logging in first when there is none or it has expired.
    QString Token();

    TCarvontelClientAuth &ClientId(const QString &AValue);
    TCarvontelClientAuth &ClientSecret(const QString &AValue);
    TCarvontelClientAuth &Username(const QString &AValue);
    TCarvontelClientAuth &Password(const QString &AValue);

    // The shared token as it stands; none before the first login or after a failed one.
    static std::optional<TCarvontelModeloToken> SharedToken();
    // Forgets the shared token, so that the next request logs in (tests start from scratch).
    static void ResetSharedToken();

private:
    TCarvontelModeloToken Authenticate();

    QString FClientId;
    QString FClientSecret;
    QString FUsername;
    QString FPassword;
};
