#pragma once

#include "platform/Properties.h"

#include <QString>

// A document series of a company: whether it is the main and an active one, and its range.
class TCarvontelModeloSerie
{
    Q_GADGET
    KT_PROPERTY(QString, serie)
    KT_PROPERTY(bool, principal)
    KT_PROPERTY(bool, ativo)
    KT_PROPERTY(int, ultimoNumero)
    KT_PROPERTY(int, numeroInicial)
    KT_PROPERTY(int, numeroFinal)

public:
    bool operator==(const TCarvontelModeloSerie &) const = default;
};
