/*
 * Compares expirationDate with Now(); the static form also accepts a null pointer.
 */
#include "client/Carvontel.Modelo.Token.h"

bool TCarvontelModeloToken::Expired() const
{
    return Now() >= expirationDate;
}

bool TCarvontelModeloToken::Expired(const TCarvontelModeloToken *AToken)
{
    return !AToken || AToken->Expired();
}
