#pragma once

#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// Register Z4: the sales of a month to one buyer document.
class TCarvontelModeloPAFTotalizacaoVendasZ4
{
    Q_GADGET
    KT_PROPERTY(QString, numeroCpfCnpj)
    KT_PROPERTY(Currency, totalizacaoMensal)
    KT_PROPERTY(TDateTime, dataInicial)
    KT_PROPERTY(TDateTime, dataFinal)
    KT_PROPERTY(TDateTime, dataGeracaoRelatorio)

public:
    bool operator==(const TCarvontelModeloPAFTotalizacaoVendasZ4 &) const = default;
};
