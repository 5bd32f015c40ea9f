/*
 * Declares the federal entries client; every operation comes from the shared template, with this
 * class as TSelf so chained filters return it.
 */
#pragma once

#include "client/Carvontel.Modelo.Reinf.LancamentoFederal.h"
#include "client/Reinf/Carvontel.Client.Reinf.Lancamento.h"

// The federal withholding entries (records R-4010 and R-4020).
class TCarvontelClientReinfLancamentoFederal
    : public TCarvontelClientReinfLancamentoDe<TCarvontelClientReinfLancamentoFederal,
                                               TCarvontelModeloReinfLancamentoFederal>
{
public:
    explicit TCarvontelClientReinfLancamentoFederal(TCarvontelClient *AParent);
};
