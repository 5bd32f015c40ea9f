/*
 * Implements the trimming setter of the person's state registration.
 */
#include "client/Carvontel.Modelo.Pessoa.h"

#include "platform/Text.h"

void TCarvontelModeloPessoa::setInscricaoEstadual(const QString &AValue)
{
    FInscricaoEstadual = Trim(AValue);
}
