#pragma once

#include "client/Carvontel.Types.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// One event of a transmission: the record it belongs to, its receipt or its errors, and its
// exclusion when there was one.
class TCarvontelModeloReinfTransmissaoEvento
{
    Q_GADGET
    KT_PROPERTY(TCVReinfRegistro, registro)
    KT_PROPERTY(QString, idTransmissao)
    KT_PROPERTY(QString, idEvento)
    KT_PROPERTY(QString, pessoaNumeroDocumento)
    KT_PROPERTY(TCVReinfSituacaoTransmissao, situacao)
    KT_PROPERTY(TDateTime, dataProcessamento)
    KT_PROPERTY(QString, recibo)
    KT_PROPERTY(QString, erro)
    KT_PROPERTY(QString, erroCodigos)
    KT_PROPERTY(QString, protocoloExclusao)
    KT_PROPERTY(QString, reciboExclusao)
    KT_PROPERTY(TDateTime, dataProcessamentoExclusao)

public:
    bool operator==(const TCarvontelModeloReinfTransmissaoEvento &) const = default;
};
