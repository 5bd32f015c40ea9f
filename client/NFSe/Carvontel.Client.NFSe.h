#pragma once

#include <memory>

class TCarvontelClient;
class TCarvontelClientNFSeNotaEletronica;
class TCarvontelClientNFSeParametros;
class TCarvontelClientNFSeSerie;
class TCarvontelClientNFSeSerieNumeracao;

// The service-note family (NFS-e and their provisional receipts, RPS). Each resource client is
// made on first use with the root client as its parent, so that it reads the company id, the
// NFS-e environment and the token settings from there, and is kept until the family goes.
class TCarvontelClientNFSe
{
public:
    // AParent: the root client, not owned.
    explicit TCarvontelClientNFSe(TCarvontelClient *AParent);
    ~TCarvontelClientNFSe();
    TCarvontelClientNFSe(const TCarvontelClientNFSe &) = delete;
    TCarvontelClientNFSe &operator=(const TCarvontelClientNFSe &) = delete;

    TCarvontelClientNFSeNotaEletronica &NotaEletronica();
    TCarvontelClientNFSeParametros &Parametros();
    TCarvontelClientNFSeSerie &Serie();
    TCarvontelClientNFSeSerieNumeracao &SerieNumeracao();

private:
    TCarvontelClient *FParent;
    std::unique_ptr<TCarvontelClientNFSeNotaEletronica> FNotaEletronica;
    std::unique_ptr<TCarvontelClientNFSeParametros> FParametros;
    std::unique_ptr<TCarvontelClientNFSeSerie> FSerie;
    std::unique_ptr<TCarvontelClientNFSeSerieNumeracao> FSerieNumeracao;
};
