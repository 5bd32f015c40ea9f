#pragma once

#include "client/Carvontel.Types.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// An entity linked to the company (investment fund, club or holding) for the period of its
// validity, with the sending, protocol and receipt of its inclusion and of its exclusion.
class TCarvontelModeloReinfEntidadeLigada
{
    Q_GADGET
    KT_PROPERTY(QString, nome)
    KT_PROPERTY(QString, numeroDocumento)
    KT_PROPERTY(TCVReinfTipoEntidadeLigacao, tipoLigacao)
    KT_PROPERTY(TDateTime, validadeInicio)
    KT_PROPERTY(TDateTime, validadeFim)
    KT_PROPERTY(TCVReinfSituacaoTransmissao, situacao)
    KT_PROPERTY(TDateTime, dataEnvioInclusao)
    KT_PROPERTY(QString, protocoloInclusao)
    KT_PROPERTY(QString, reciboInclusao)
    KT_PROPERTY(TDateTime, dataProcessamentoInclusao)
    KT_PROPERTY(QString, erro)
    KT_PROPERTY(TDateTime, dataEnvioExclusao)
    KT_PROPERTY(QString, protocoloExclusao)
    KT_PROPERTY(QString, reciboExclusao)
    KT_PROPERTY(TDateTime, dataProcessamentoExclusao)

public:
    bool operator==(const TCarvontelModeloReinfEntidadeLigada &) const = default;
};
