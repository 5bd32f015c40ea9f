/*
 * Holds the NFC-e clients. Each accessor gets its client through CarvontelHelpers::Membro from its
 * unique_ptr and the root client, and this object owns the clients.
 */
#include "client/NFCe/Carvontel.Client.NFCe.h"

#include "client/Carvontel.Client.Helpers.h"
#include "client/NFCe/Carvontel.Client.NFCe.Conta.h"
#include "client/NFCe/Carvontel.Client.NFCe.IBPT.h"
#include "client/NFCe/Carvontel.Client.NFCe.Integracao.h"
#include "client/NFCe/Carvontel.Client.NFCe.NotaFiscal.h"
#include "client/NFCe/Carvontel.Client.NFCe.Serie.h"

TCarvontelClientNFCe::TCarvontelClientNFCe(TCarvontelClient *AParent)
    : FParent(AParent)
{
}

// Defined here, where the client types are complete, because unique_ptr needs the full type to
// delete. The explicit resets destroy the clients in declaration order, instead of the reverse
// order of implicit member destruction.
TCarvontelClientNFCe::~TCarvontelClientNFCe()
{
    // In field order.
    FConta.reset();
    FIBPT.reset();
    FIntegracao.reset();
    FNotaFiscal.reset();
    FSerie.reset();
}

// The reference stays valid for as long as this object lives.
TCarvontelClientNFCeConta &TCarvontelClientNFCe::Conta()
{
    return CarvontelHelpers::Membro(FConta, FParent);
}

TCarvontelClientNFCeIBPT &TCarvontelClientNFCe::IBPT()
{
    return CarvontelHelpers::Membro(FIBPT, FParent);
}

TCarvontelClientNFCeIntegracao &TCarvontelClientNFCe::Integracao()
{
    return CarvontelHelpers::Membro(FIntegracao, FParent);
}

TCarvontelClientNFCeNotaFiscal &TCarvontelClientNFCe::NotaFiscal()
{
    return CarvontelHelpers::Membro(FNotaFiscal, FParent);
}

TCarvontelClientNFCeSerie &TCarvontelClientNFCe::Serie()
{
    return CarvontelHelpers::Membro(FSerie, FParent);
}
