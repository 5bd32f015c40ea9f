#pragma once

#include "client/Carvontel.Types.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// The closing of a period (or its reopening, with the reopening's protocol and receipt). The
// period is the month of data.
class TCarvontelModeloReinfFechamentoPeriodo
{
    Q_GADGET
    KT_PROPERTY(QString, id)
    KT_PROPERTY(TDateTime, data)
    KT_PROPERTY(int, sequencial)
    KT_PROPERTY(TDateTime, dataProcessamento)
    KT_PROPERTY(TCVReinfRegistro, registro)
    KT_PROPERTY(TCVReinfSituacaoTransmissao, situacao)
    KT_PROPERTY(QString, protocolo)
    KT_PROPERTY(QString, recibo)
    KT_PROPERTY(QString, erro)
    KT_PROPERTY(QString, protocoloReabertura)
    KT_PROPERTY(QString, reciboReabertura)

public:
    bool operator==(const TCarvontelModeloReinfFechamentoPeriodo &) const = default;

    // The year and the month of data (not members of the JSON object).
    int Ano() const;
    int Mes() const;
};
