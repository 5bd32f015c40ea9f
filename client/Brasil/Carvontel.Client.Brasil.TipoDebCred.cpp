/*
 * Passes the name "tipoDebCred" to the generic register base.
 */
#include "client/Brasil/Carvontel.Client.Brasil.TipoDebCred.h"

TCarvontelClientBrasilTipoDebCred::TCarvontelClientBrasilTipoDebCred(TCarvontelClient *AParent)
    : TCarvontelClientBrasilCadastro(AParent, QStringLiteral("tipoDebCred"))
{
}
