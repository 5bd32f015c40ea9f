/*
 * Passes the name "item" to the generic register base.
 */
#include "client/Brasil/Carvontel.Client.Brasil.Item.h"

TCarvontelClientBrasilItem::TCarvontelClientBrasilItem(TCarvontelClient *AParent)
    : TCarvontelClientBrasilCadastro(AParent, QStringLiteral("item"))
{
}
