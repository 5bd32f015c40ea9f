#pragma once

#include <memory>

class TCarvontelClient;
class TCarvontelClientMDeDistribuicao;
class TCarvontelClientMDeHistoricoConsulta;
class TCarvontelClientMDeNotaEletronica;
class TCarvontelClientMDeNotaEletronicaAnexo;
class TCarvontelClientMDeProcesso;

// The received-document family (MD-e: NF-e notes that other issuers addressed to the company).
// Each resource client is made on first use with the root client as its parent, so that it reads
// the company id, the MD-e environment and the token settings from there, and is kept until the
// family goes.
class TCarvontelClientMDe
{
public:
    // AParent: the root client, not owned.
    explicit TCarvontelClientMDe(TCarvontelClient *AParent);
    ~TCarvontelClientMDe();
    TCarvontelClientMDe(const TCarvontelClientMDe &) = delete;
    TCarvontelClientMDe &operator=(const TCarvontelClientMDe &) = delete;

    TCarvontelClientMDeDistribuicao &Distribuicao();
    TCarvontelClientMDeHistoricoConsulta &HistoricoConsulta();
    TCarvontelClientMDeNotaEletronica &NotaEletronica();
    TCarvontelClientMDeNotaEletronicaAnexo &NotaEletronicaAnexo();
    TCarvontelClientMDeProcesso &Processo();

private:
    TCarvontelClient *FParent;
    std::unique_ptr<TCarvontelClientMDeDistribuicao> FDistribuicao;
    std::unique_ptr<TCarvontelClientMDeHistoricoConsulta> FHistoricoConsulta;
    std::unique_ptr<TCarvontelClientMDeNotaEletronica> FNotaEletronica;
    std::unique_ptr<TCarvontelClientMDeNotaEletronicaAnexo> FNotaEletronicaAnexo;
    std::unique_ptr<TCarvontelClientMDeProcesso> FProcesso;
};
