/*
 * Keeps one resource client per register entry. Each accessor passes its owning field and the root
 * client to Membro and returns the reference Membro gives back. The header only forward-declares
 * the client types, so the includes here give the complete types that the unique_ptr members need
 * to be destroyed.
 */
#include "client/Brasil/Carvontel.Client.Brasil.h"

#include "client/Brasil/Carvontel.Client.Brasil.Conta.h"
#include "client/Brasil/Carvontel.Client.Brasil.ContaLog.h"
#include "client/Brasil/Carvontel.Client.Brasil.Empresa.h"
#include "client/Brasil/Carvontel.Client.Brasil.Imposto.h"
#include "client/Brasil/Carvontel.Client.Brasil.Item.h"
#include "client/Brasil/Carvontel.Client.Brasil.ProdutoParametros.h"
#include "client/Brasil/Carvontel.Client.Brasil.RegraFiscal.h"
#include "client/Brasil/Carvontel.Client.Brasil.TipoDebCred.h"
#include "client/Brasil/Carvontel.Client.Brasil.UsuarioSistema.h"
#include "client/Carvontel.Client.Helpers.h"

using CarvontelHelpers::Membro;

TCarvontelClientBrasil::TCarvontelClientBrasil(TCarvontelClient *AParent)
    : FParent(AParent)
{
}

// Defined out of line because unique_ptr needs each client type complete at destruction. The
// resets free the clients from the first declared to the last, the reverse of implicit member
// destruction, and all of them go before FParent.
TCarvontelClientBrasil::~TCarvontelClientBrasil()
{
    // In field order.
    FConta.reset();
    FContaLog.reset();
    FEmpresa.reset();
    FImposto.reset();
    FItem.reset();
    FProdutoParametros.reset();
    FRegraFiscal.reset();
    FTipoDebCred.reset();
    FUsuarioSistema.reset();
}

TCarvontelClientBrasilConta &TCarvontelClientBrasil::Conta()
{
    return Membro(FConta, FParent);
}

TCarvontelClientBrasilContaLog &TCarvontelClientBrasil::ContaLog()
{
    return Membro(FContaLog, FParent);
}

TCarvontelClientBrasilEmpresa &TCarvontelClientBrasil::Empresa()
{
    return Membro(FEmpresa, FParent);
}

TCarvontelClientBrasilImposto &TCarvontelClientBrasil::Imposto()
{
    return Membro(FImposto, FParent);
}

TCarvontelClientBrasilItem &TCarvontelClientBrasil::Item()
{
    return Membro(FItem, FParent);
}

TCarvontelClientBrasilProdutoParametros &TCarvontelClientBrasil::ProdutoParametros()
{
    return Membro(FProdutoParametros, FParent);
}

TCarvontelClientBrasilRegraFiscal &TCarvontelClientBrasil::RegraFiscal()
{
    return Membro(FRegraFiscal, FParent);
}

TCarvontelClientBrasilTipoDebCred &TCarvontelClientBrasil::TipoDebCred()
{
    return Membro(FTipoDebCred, FParent);
}

TCarvontelClientBrasilUsuarioSistema &TCarvontelClientBrasil::UsuarioSistema()
{
    return Membro(FUsuarioSistema, FParent);
}
