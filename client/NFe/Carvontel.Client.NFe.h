#pragma once

#include <memory>

class TCarvontelClient;
class TCarvontelClientNFeConta;
class TCarvontelClientNFeNotaFiscal;
class TCarvontelClientNFeSerie;

// The NF-e family (the company's own model-55 notes). Each client is made on first use with the
// root client as its parent and lives as long as this object; all of them send the root client's
// NF-e environment.
class TCarvontelClientNFe
{
public:
    // AParent: the root client, not owned.
    explicit TCarvontelClientNFe(TCarvontelClient *AParent);
    ~TCarvontelClientNFe();
    TCarvontelClientNFe(const TCarvontelClientNFe &) = delete;
    TCarvontelClientNFe &operator=(const TCarvontelClientNFe &) = delete;

    TCarvontelClientNFeConta &Conta();
    TCarvontelClientNFeNotaFiscal &NotaFiscal();
    TCarvontelClientNFeSerie &Serie();

private:
    TCarvontelClient *FParent;
    std::unique_ptr<TCarvontelClientNFeConta> FConta;
    std::unique_ptr<TCarvontelClientNFeNotaFiscal> FNotaFiscal;
    std::unique_ptr<TCarvontelClientNFeSerie> FSerie;
};
