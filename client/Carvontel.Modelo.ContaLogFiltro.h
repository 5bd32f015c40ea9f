#pragma once

#include "platform/DateTime.h"
#include "platform/Properties.h"

// The period of the account log list, by the accounts' closing dates.
class TCarvontelModeloContaLogFiltro
{
    Q_GADGET
    KT_PROPERTY(TDateTime, dataEncerramentoInicial)
    KT_PROPERTY(TDateTime, dataEncerramentoFinal)

public:
    bool operator==(const TCarvontelModeloContaLogFiltro &) const = default;
};
