#pragma once

#include "client/Reinf/Carvontel.Client.Reinf.FechamentoReabertura.h"

// Closing and reopening the periods of the R-4000 series.
class TCarvontelClientReinfFechamentoReaberturaR4000 : public TCarvontelClientReinfFechamentoReabertura
{
public:
    explicit TCarvontelClientReinfFechamentoReaberturaR4000(TCarvontelClient *AParent);
};
