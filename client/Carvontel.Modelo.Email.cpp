/*
 * Fills the three recipient lists of an e-mail (to, Cc, Bcc) through one helper that pairs an
 * address with a name.
 */
#include "client/Carvontel.Modelo.Email.h"

namespace
{
// Neither argument is checked, so an empty address or name is stored as given, and a repeated
// recipient is appended again.
TCarvontelModeloEmailDestinatario Destinatario(const QString &email, const QString &nome)
{
    TCarvontelModeloEmailDestinatario result;
    result.email = email;
    result.nome = nome;
    return result;
}
} // namespace

TCarvontelModeloEmail &TCarvontelModeloEmail::AddDestinatario(const QString &AEmail, const QString &AName)
{
    destinatarios.append(Destinatario(AEmail, AName));
    return *this;
}

TCarvontelModeloEmail &TCarvontelModeloEmail::AddDestinatarioCc(const QString &AEmail, const QString &AName)
{
    destinatariosCc.append(Destinatario(AEmail, AName));
    return *this;
}

TCarvontelModeloEmail &TCarvontelModeloEmail::AddDestinatarioBcc(const QString &AEmail, const QString &AName)
{
    destinatariosBcc.append(Destinatario(AEmail, AName));
    return *this;
}
