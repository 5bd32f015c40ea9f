#pragma once

#include <memory>

class TCarvontelClient;
class TCarvontelClientPAFEmpresa;
class TCarvontelClientPAFEmpresaDesenvolvedora;
class TCarvontelClientPAFDAVD2;
class TCarvontelClientPAFDAVD3;
class TCarvontelClientPAFDAVD4;
class TCarvontelClientPAFArquivo;
class TCarvontelClientPAFEstoqueE2;
class TCarvontelClientPAFPagamentoA2;
class TCarvontelClientPAFMercadoriaP2;
class TCarvontelClientPAFNFCeEmitidaJ1;
class TCarvontelClientPAFNFCeContingenciaJ2;
class TCarvontelClientPAFTotalizacaoVendasZ4;
class TCarvontelClientPAFTotalizacaoArquivoZ9;

// The PAF-NFC-e family: the company and developer company, the registers of the file, and the
// generation and download of the file. Each client is made on first use with the root client as
// its parent, so it reads the company id, environments, addresses and token from there.
class TCarvontelClientPAF
{
public:
    // AParent: the root client, not owned.
    explicit TCarvontelClientPAF(TCarvontelClient *AParent);
    ~TCarvontelClientPAF();
    TCarvontelClientPAF(const TCarvontelClientPAF &) = delete;
    TCarvontelClientPAF &operator=(const TCarvontelClientPAF &) = delete;

    TCarvontelClientPAFEmpresa &Empresa();
    TCarvontelClientPAFEmpresaDesenvolvedora &EmpresaDesenvolvedora();
    TCarvontelClientPAFDAVD2 &DAVD2();
    TCarvontelClientPAFDAVD3 &DAVD3();
    TCarvontelClientPAFDAVD4 &DAVD4();
    TCarvontelClientPAFArquivo &Arquivo();
    TCarvontelClientPAFEstoqueE2 &EstoqueE2();
    TCarvontelClientPAFPagamentoA2 &PagamentoA2();
    TCarvontelClientPAFMercadoriaP2 &MercadoriaP2();
    TCarvontelClientPAFNFCeEmitidaJ1 &NFCeEmitidaJ1();
    TCarvontelClientPAFNFCeContingenciaJ2 &NFCeContingenciaJ2();
    TCarvontelClientPAFTotalizacaoVendasZ4 &TotalizacaoVendasZ4();
    TCarvontelClientPAFTotalizacaoArquivoZ9 &TotalizacaoArquivoZ9();

private:
    TCarvontelClient *FParent;
    std::unique_ptr<TCarvontelClientPAFEmpresa> FEmpresa;
    std::unique_ptr<TCarvontelClientPAFEmpresaDesenvolvedora> FEmpresaDesenvolvedora;
    std::unique_ptr<TCarvontelClientPAFDAVD2> FDAVD2;
    std::unique_ptr<TCarvontelClientPAFDAVD3> FDAVD3;
    std::unique_ptr<TCarvontelClientPAFDAVD4> FDAVD4;
    std::unique_ptr<TCarvontelClientPAFArquivo> FArquivo;
    std::unique_ptr<TCarvontelClientPAFEstoqueE2> FEstoqueE2;
    std::unique_ptr<TCarvontelClientPAFPagamentoA2> FPagamentoA2;
    std::unique_ptr<TCarvontelClientPAFMercadoriaP2> FMercadoriaP2;
    std::unique_ptr<TCarvontelClientPAFNFCeEmitidaJ1> FNFCeEmitidaJ1;
    std::unique_ptr<TCarvontelClientPAFNFCeContingenciaJ2> FNFCeContingenciaJ2;
    std::unique_ptr<TCarvontelClientPAFTotalizacaoVendasZ4> FTotalizacaoVendasZ4;
    std::unique_ptr<TCarvontelClientPAFTotalizacaoArquivoZ9> FTotalizacaoArquivoZ9;
};
