#pragma once

#include "client/Reinf/Carvontel.Client.Reinf.FechamentoReabertura.h"

// Closing and reopening the periods of the R-2000 series.
class TCarvontelClientReinfFechamentoReaberturaR2000 : public TCarvontelClientReinfFechamentoReabertura
{
public:
    explicit TCarvontelClientReinfFechamentoReaberturaR2000(TCarvontelClient *AParent);
};
