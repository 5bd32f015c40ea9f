/*
 * Hands out the product family's receipt and note clients, each held in a unique pointer and
 * obtained through Membro with the root client. The destructor releases them in a fixed order.
 */
#include "client/Produto/Carvontel.Client.Produto.h"

#include "client/Carvontel.Client.Helpers.h"
#include "client/Produto/Carvontel.Client.Produto.ImpressaoCupom.h"
#include "client/Produto/Carvontel.Client.Produto.NotaFiscal.h"

using CarvontelHelpers::Membro;

TCarvontelClientProduto::TCarvontelClientProduto(TCarvontelClient *AParent)
    : FParent(AParent)
{
}

TCarvontelClientProduto::~TCarvontelClientProduto()
{
    // In field order, not in the reverse order C++ would use.
    FImpressora.reset();
    FNotaFiscal.reset();
}

TCarvontelClientProdutoImpressaoCupom &TCarvontelClientProduto::Impressora()
{
    return Membro(FImpressora, FParent);
}

TCarvontelClientProdutoNotaFiscal &TCarvontelClientProduto::NotaFiscal()
{
    return Membro(FNotaFiscal, FParent);
}
