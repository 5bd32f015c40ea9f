#pragma once

#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// The bearer token of the authentication route, with the moments it was obtained and expires.
class TCarvontelModeloToken
{
    Q_GADGET
    KT_PROPERTY(QString, token)
    KT_PROPERTY(TDateTime, expirationDate)
    KT_PROPERTY(TDateTime, creationDate)

public:
    bool operator==(const TCarvontelModeloToken &) const = default;

    // True from expirationDate on (local clock).
    bool Expired() const;
    // The same, and True for no token at all.
    static bool Expired(const TCarvontelModeloToken *AToken);
};
