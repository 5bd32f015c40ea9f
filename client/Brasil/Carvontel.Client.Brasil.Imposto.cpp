/*
 * Passes the name "imposto" to the generic register base.
 */
#include "client/Brasil/Carvontel.Client.Brasil.Imposto.h"

TCarvontelClientBrasilImposto::TCarvontelClientBrasilImposto(TCarvontelClient *AParent)
    : TCarvontelClientBrasilCadastro(AParent, QStringLiteral("imposto"))
{
}
