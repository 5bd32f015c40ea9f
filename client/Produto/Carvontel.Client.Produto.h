#pragma once

#include <memory>

class TCarvontelClient;
class TCarvontelClientProdutoImpressaoCupom;
class TCarvontelClientProdutoNotaFiscal;

// The product family: one entry for the notes of both models (NF-e, model 55, and NFC-e, model 65)
// and for receipt texts. Its clients send nothing of their own: they hand each call to the note
// clients of the NF-e and NFC-e families of the same root client.
class TCarvontelClientProduto
{
public:
    // AParent: the root client, not owned.
    explicit TCarvontelClientProduto(TCarvontelClient *AParent);
    ~TCarvontelClientProduto();
    TCarvontelClientProduto(const TCarvontelClientProduto &) = delete;
    TCarvontelClientProduto &operator=(const TCarvontelClientProduto &) = delete;

    TCarvontelClientProdutoImpressaoCupom &Impressora();
    TCarvontelClientProdutoNotaFiscal &NotaFiscal();

private:
    TCarvontelClient *FParent;
    std::unique_ptr<TCarvontelClientProdutoImpressaoCupom> FImpressora;
    std::unique_ptr<TCarvontelClientProdutoNotaFiscal> FNotaFiscal;
};
