#pragma once

#include <memory>

class TCarvontelClient;
class TCarvontelClientNFCeConta;
class TCarvontelClientNFCeIBPT;
class TCarvontelClientNFCeIntegracao;
class TCarvontelClientNFCeNotaFiscal;
class TCarvontelClientNFCeSerie;

// The NFC-e family of ZEQ. Each client is made on first use with the root client as its parent
// and lives as long as this object; all of them send the root client's NFC-e environment.
class TCarvontelClientNFCe
{
public:
    // AParent: the root client, not owned.
    explicit TCarvontelClientNFCe(TCarvontelClient *AParent);
    ~TCarvontelClientNFCe();
    TCarvontelClientNFCe(const TCarvontelClientNFCe &) = delete;
    TCarvontelClientNFCe &operator=(const TCarvontelClientNFCe &) = delete;

    TCarvontelClientNFCeConta &Conta();
    TCarvontelClientNFCeIBPT &IBPT();
    TCarvontelClientNFCeIntegracao &Integracao();
    TCarvontelClientNFCeNotaFiscal &NotaFiscal();
    TCarvontelClientNFCeSerie &Serie();

private:
    TCarvontelClient *FParent;
    std::unique_ptr<TCarvontelClientNFCeConta> FConta;
    std::unique_ptr<TCarvontelClientNFCeIBPT> FIBPT;
    std::unique_ptr<TCarvontelClientNFCeIntegracao> FIntegracao;
    std::unique_ptr<TCarvontelClientNFCeNotaFiscal> FNotaFiscal;
    std::unique_ptr<TCarvontelClientNFCeSerie> FSerie;
};
