#pragma once

#include "client/Carvontel.Modelo.Reinf.LancamentoPrevidenciario.h"
#include "client/Reinf/Carvontel.Client.Reinf.Lancamento.h"

// The social-security withholding entries (records R-2010 and R-2020 and the like).
class TCarvontelClientReinfLancamentoPrevidenciario
    : public TCarvontelClientReinfLancamentoDe<TCarvontelClientReinfLancamentoPrevidenciario,
                                               TCarvontelModeloReinfLancamentoPrevidenciario>
{
public:
    explicit TCarvontelClientReinfLancamentoPrevidenciario(TCarvontelClient *AParent);
};
