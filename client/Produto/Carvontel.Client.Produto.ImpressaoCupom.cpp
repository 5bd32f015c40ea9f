/*
 * Keeps receipt-printer settings set through chained setters and fetches an NFC-e's receipt text
 * from the root client's NFC-e note client, adding the key to any error message on the way out.
 */
#include "client/Produto/Carvontel.Client.Produto.ImpressaoCupom.h"

#include "client/Carvontel.Client.h"
#include "client/NFCe/Carvontel.Client.NFCe.NotaFiscal.h"
#include "client/NFCe/Carvontel.Client.NFCe.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"

TCarvontelClientProdutoImpressaoCupom::TCarvontelClientProdutoImpressaoCupom(TCarvontelClient *AParent)
    : FParent(AParent)
{
}

TCarvontelClientProdutoImpressaoCupom &TCarvontelClientProdutoImpressaoCupom::Modelo(TCVModeloImpressora AValue)
{
    FModelo = AValue;
    return *this;
}

TCarvontelClientProdutoImpressaoCupom &TCarvontelClientProdutoImpressaoCupom::Porta(const QString &AValue)
{
    FPorta = AValue;
    return *this;
}

TCarvontelClientProdutoImpressaoCupom &TCarvontelClientProdutoImpressaoCupom::CortaPapel(bool AValue)
{
    FCortaPapel = AValue;
    return *this;
}

QString TCarvontelClientProdutoImpressaoCupom::ImprimirCupom(const QString &AChave)
{
    try {
        // The text is fetched anew on each call; nothing is cached here.
        return FParent->NFCe().NotaFiscal().Cupom(AChave);
    } catch (Exception &error) {
        // The bare throw rethrows the same object, so its kind and its other data survive and only
        // the message changes.
        error.SetMessage(Format(QStringLiteral("Erro ao buscar cupom da nota %s: %s."), AChave, error.Message()));
        throw;
    }
}
