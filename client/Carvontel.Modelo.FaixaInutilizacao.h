#pragma once

#include "platform/Properties.h"

#include <QString>

// A range of numbers of a series to disable, with the reason given to SEFAZ.
class TCarvontelModeloFaixaInutilizacao
{
    Q_GADGET
    KT_PROPERTY(double, numeroInicial)
    KT_PROPERTY(double, numeroFinal)
    KT_PROPERTY(QString, serie)
    KT_PROPERTY(QString, justificativa)

public:
    bool operator==(const TCarvontelModeloFaixaInutilizacao &) const = default;
};
