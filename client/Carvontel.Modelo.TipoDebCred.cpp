/*
 * Builds the tax list of a debit or credit type: AddImposto appends a binding that carries only
 * the id, and ActiveImposto hands back that last binding, through which its base, rate and city
 * code can then be set in place.
 */
#include "client/Carvontel.Modelo.TipoDebCred.h"

#include "platform/Lists.h"
#include "platform/Text.h"

TCarvontelModeloTipoDebCred &TCarvontelModeloTipoDebCred::AddImposto(const QString &AIdImposto)
{
    if (!Trim(AIdImposto).isEmpty()) {
        TCarvontelModeloTipoDebCredXImpostoEmpresa imposto;
        imposto._idImposto = AIdImposto;
        impostos.append(imposto);
    }
    return *this;
}

TCarvontelModeloTipoDebCredXImpostoEmpresa &TCarvontelModeloTipoDebCred::ActiveImposto()
{
    return LastItem(impostos);
}
