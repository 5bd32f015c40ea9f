#pragma once

#include <memory>

class TCarvontelClient;
class TCarvontelClientReinfEntidadeLigada;
class TCarvontelClientReinfFechamentoReaberturaR2000;
class TCarvontelClientReinfFechamentoReaberturaR4000;
class TCarvontelClientReinfInformeRendimento;
class TCarvontelClientReinfLancamentoFederal;
class TCarvontelClientReinfLancamentoPrevidenciario;
class TCarvontelClientReinfResumoLancamentos;
class TCarvontelClientReinfTransmissao;
class TCarvontelClientReinfTransmissaoEvento;
class TCarvontelClientReinfTransmissaoR1000;

// The EFD-Reinf family of ZEQ: linked entities, withholding entries, income statements, the
// summary of a period's entries, the closing, reopening and transmission of periods, and the
// R-1000 registration. Each resource client is made on first use, with the root client as its
// parent, and then kept until the family goes.
class TCarvontelClientReinf
{
public:
    // AParent: the root client, not owned; it must outlive this object.
    explicit TCarvontelClientReinf(TCarvontelClient *AParent);
    ~TCarvontelClientReinf();
    TCarvontelClientReinf(const TCarvontelClientReinf &) = delete;
    TCarvontelClientReinf &operator=(const TCarvontelClientReinf &) = delete;

    TCarvontelClientReinfEntidadeLigada &EntidadeLigada();
    TCarvontelClientReinfFechamentoReaberturaR2000 &FechamentoReaberturaR2000();
    TCarvontelClientReinfFechamentoReaberturaR4000 &FechamentoReaberturaR4000();
    TCarvontelClientReinfInformeRendimento &InformeRendimento();
    TCarvontelClientReinfLancamentoFederal &LancamentoFederal();
    TCarvontelClientReinfLancamentoPrevidenciario &LancamentoPrevidenciario();
    TCarvontelClientReinfResumoLancamentos &ResumoLancamentos();
    TCarvontelClientReinfTransmissao &Transmissao();
    TCarvontelClientReinfTransmissaoEvento &TransmissaoEvento();
    TCarvontelClientReinfTransmissaoR1000 &TransmissaoR1000();

private:
    TCarvontelClient *FParent;
    std::unique_ptr<TCarvontelClientReinfEntidadeLigada> FEntidadeLigada;
    std::unique_ptr<TCarvontelClientReinfFechamentoReaberturaR2000> FFechamentoReaberturaR2000;
    std::unique_ptr<TCarvontelClientReinfFechamentoReaberturaR4000> FFechamentoReaberturaR4000;
    std::unique_ptr<TCarvontelClientReinfInformeRendimento> FInformeRendimento;
    std::unique_ptr<TCarvontelClientReinfLancamentoFederal> FLancamentoFederal;
    std::unique_ptr<TCarvontelClientReinfLancamentoPrevidenciario> FLancamentoPrevidenciario;
    std::unique_ptr<TCarvontelClientReinfResumoLancamentos> FResumoLancamentos;
    std::unique_ptr<TCarvontelClientReinfTransmissao> FTransmissao;
    std::unique_ptr<TCarvontelClientReinfTransmissaoEvento> FTransmissaoEvento;
    std::unique_ptr<TCarvontelClientReinfTransmissaoR1000> FTransmissaoR1000;
};
