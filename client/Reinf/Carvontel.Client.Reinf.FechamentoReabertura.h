#pragma once

#include "client/Carvontel.Modelo.Reinf.FechamentoPeriodo.h"
#include "client/Carvontel.Modelo.Reinf.Transmissao.h"
#include "client/Reinf/Carvontel.Client.Reinf.Padrao.h"

#include <QString>

// Closing and reopening the periods of one series of Reinf events: the R-2000 and the R-4000
// clients differ only in the series their routes name.
class TCarvontelClientReinfFechamentoReabertura : public TCarvontelClientReinfPadrao
{
public:
    // The closing of the period; a model with its initial values when the service answers
    // without one.
    TCarvontelModeloReinfFechamentoPeriodo Consulta(int AAno, int AMes);
    TCarvontelModeloReinfFechamentoPeriodo Fechamento(const TCarvontelModeloReinfTransmissaoEnvio &AEnvio);
    TCarvontelModeloReinfFechamentoPeriodo Fechamento(int AAno, int AMes);
    TCarvontelModeloReinfFechamentoPeriodo Reabertura(const TCarvontelModeloReinfTransmissaoEnvio &AEnvio);
    TCarvontelModeloReinfFechamentoPeriodo Reabertura(int AAno, int AMes);

protected:
    // ASerie: "R2000" or "R4000", as the routes spell it.
    TCarvontelClientReinfFechamentoReabertura(TCarvontelClient *AParent, const QString &ASerie);

private:
    TCarvontelModeloReinfFechamentoPeriodo Post(const QString &AAcao,
                                                const TCarvontelModeloReinfTransmissaoEnvio &AEnvio);

    const QString FSerie;
};
