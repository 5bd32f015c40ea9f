/*
 * Each accessor returns a reference to a client held in a unique_ptr field, so the reference stays
 * valid until this object's destructor resets the fields one by one. All ten clients get the same
 * FParent pointer. The constructor builds none of them, so a family that is never used creates no
 * resource clients.
 */
#include "client/Reinf/Carvontel.Client.Reinf.h"

#include "client/Reinf/Carvontel.Client.Reinf.EntidadeLigada.h"
#include "client/Reinf/Carvontel.Client.Reinf.FechamentoReaberturaR2000.h"
#include "client/Reinf/Carvontel.Client.Reinf.FechamentoReaberturaR4000.h"
#include "client/Reinf/Carvontel.Client.Reinf.InformeRendimento.h"
#include "client/Reinf/Carvontel.Client.Reinf.LancamentoFederal.h"
#include "client/Reinf/Carvontel.Client.Reinf.LancamentoPrevidenciario.h"
#include "client/Reinf/Carvontel.Client.Reinf.ResumoLancamentos.h"
#include "client/Reinf/Carvontel.Client.Reinf.Transmissao.h"
#include "client/Reinf/Carvontel.Client.Reinf.TransmissaoEvento.h"
#include "client/Reinf/Carvontel.Client.Reinf.TransmissaoR1000.h"

namespace
{
// Creates the client only while the pointer is empty, so repeated calls return the same object; T
// must be constructible from a TCarvontelClient pointer.
template <class T>
T &Member(std::unique_ptr<T> &AMember, TCarvontelClient *AParent)
{
    if (!AMember)
        AMember = std::make_unique<T>(AParent);
    return *AMember;
}
} // namespace

// A null AParent is stored as given and reaches every client made later.
TCarvontelClientReinf::TCarvontelClientReinf(TCarvontelClient *AParent)
    : FParent(AParent)
{
}

TCarvontelClientReinf::~TCarvontelClientReinf()
{
    // In field order, not in the reverse order C++ would use.
    FEntidadeLigada.reset();
    // Resetting an empty pointer does nothing, so clients that were never requested cost nothing
    // here.
    FFechamentoReaberturaR2000.reset();
    FFechamentoReaberturaR4000.reset();
    FInformeRendimento.reset();
    FLancamentoFederal.reset();
    FLancamentoPrevidenciario.reset();
    FResumoLancamentos.reset();
    FTransmissao.reset();
    FTransmissaoEvento.reset();
    FTransmissaoR1000.reset();
}

TCarvontelClientReinfEntidadeLigada &TCarvontelClientReinf::EntidadeLigada()
{
    // Every accessor below follows this pattern with its own field; callers must not keep the
    // returned reference past this object.
    return Member(FEntidadeLigada, FParent);
}

TCarvontelClientReinfFechamentoReaberturaR2000 &TCarvontelClientReinf::FechamentoReaberturaR2000()
{
    return Member(FFechamentoReaberturaR2000, FParent);
}

TCarvontelClientReinfFechamentoReaberturaR4000 &TCarvontelClientReinf::FechamentoReaberturaR4000()
{
    return Member(FFechamentoReaberturaR4000, FParent);
}

TCarvontelClientReinfInformeRendimento &TCarvontelClientReinf::InformeRendimento()
{
    return Member(FInformeRendimento, FParent);
}

TCarvontelClientReinfLancamentoFederal &TCarvontelClientReinf::LancamentoFederal()
{
    return Member(FLancamentoFederal, FParent);
}

TCarvontelClientReinfLancamentoPrevidenciario &TCarvontelClientReinf::LancamentoPrevidenciario()
{
    return Member(FLancamentoPrevidenciario, FParent);
}

TCarvontelClientReinfResumoLancamentos &TCarvontelClientReinf::ResumoLancamentos()
{
    return Member(FResumoLancamentos, FParent);
}

TCarvontelClientReinfTransmissao &TCarvontelClientReinf::Transmissao()
{
    return Member(FTransmissao, FParent);
}

TCarvontelClientReinfTransmissaoEvento &TCarvontelClientReinf::TransmissaoEvento()
{
    return Member(FTransmissaoEvento, FParent);
}

TCarvontelClientReinfTransmissaoR1000 &TCarvontelClientReinf::TransmissaoR1000()
{
    return Member(FTransmissaoR1000, FParent);
}
