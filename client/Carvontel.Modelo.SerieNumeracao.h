#pragma once

#include "client/Carvontel.Types.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// The RPS numbering of an NFS-e series.
class TCarvontelModeloSerieNumeracao
{
    Q_GADGET
    KT_PROPERTY(QString, serieRPS)
    KT_PROPERTY(double, numeroRPSCarvontel)
    KT_PROPERTY(QString, RP)
    KT_PROPERTY(bool, bloqueado)
    KT_PROPERTY(QString, serieRP)
    KT_PROPERTY(TDateTime, dataEmissao)

public:
    bool operator==(const TCarvontelModeloSerieNumeracao &) const = default;
};

// The status of one number of a series; sent alone to change it. A new one is blocked (the
// first value).
class TCarvontelModeloProdutoSerieNumeracaoStatus
{
    Q_GADGET
    KT_PROPERTY(int, numeroNota)
    KT_PROPERTY(QString, RP)
    KT_PROPERTY(TDateTime, data)
    KT_PROPERTY(TCVSituacaoSerieNumeracaoStatus, situacao)

public:
    bool operator==(const TCarvontelModeloProdutoSerieNumeracaoStatus &) const = default;
};

// The state of one number of an NFC-e series.
class TCarvontelModeloProdutoSerieNumeracao
{
    Q_GADGET
    KT_PROPERTY(int, numeroNota)
    KT_PROPERTY(QString, RP)
    KT_PROPERTY(TDateTime, dataEmissao)
    KT_PROPERTY(TCarvontelModeloProdutoSerieNumeracaoStatus, status)

public:
    bool operator==(const TCarvontelModeloProdutoSerieNumeracao &) const = default;
};
