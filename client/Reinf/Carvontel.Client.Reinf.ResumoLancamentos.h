#pragma once

#include "client/Carvontel.Modelo.Reinf.ResumoLancamentos.h"
#include "client/Reinf/Carvontel.Client.Reinf.Padrao.h"
#include "platform/DateTime.h"

#include <QList>
#include <optional>

// The summary of the entries of a period of assessment, per establishment.
class TCarvontelClientReinfResumoLancamentos : public TCarvontelClientReinfPadrao
{
public:
    using TCarvontelClientReinfPadrao::TCarvontelClientReinfPadrao;

    // Both dates are always sent, a zero date as 1899-12-30.
    std::optional<QList<TCarvontelModeloReinfResumoLancamentos>> Listar(TDateTime ADataApuracaoInicio,
                                                                         TDateTime ADataApuracaoFim);
};
