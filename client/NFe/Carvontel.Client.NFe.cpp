/*
 * Gives access to the three NF-e clients. Membro builds each one with the root client as its
 * parent and keeps it in its unique_ptr until the destructor resets them.
 */
#include "client/NFe/Carvontel.Client.NFe.h"

#include "client/Carvontel.Client.Helpers.h"
#include "client/NFe/Carvontel.Client.NFe.Conta.h"
#include "client/NFe/Carvontel.Client.NFe.NotaFiscal.h"
#include "client/NFe/Carvontel.Client.NFe.Serie.h"

using CarvontelHelpers::Membro;

TCarvontelClientNFe::TCarvontelClientNFe(TCarvontelClient *AParent)
    : FParent(AParent)
{
}

TCarvontelClientNFe::~TCarvontelClientNFe()
{
    // In field order, not in the reverse order C++ would use.
    FConta.reset();
    FNotaFiscal.reset();
    FSerie.reset();
}

TCarvontelClientNFeConta &TCarvontelClientNFe::Conta()
{
    // Every call after the first returns the same client.
    return Membro(FConta, FParent);
}

TCarvontelClientNFeNotaFiscal &TCarvontelClientNFe::NotaFiscal()
{
    return Membro(FNotaFiscal, FParent);
}

TCarvontelClientNFeSerie &TCarvontelClientNFe::Serie()
{
    return Membro(FSerie, FParent);
}
