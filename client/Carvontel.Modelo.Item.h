#pragma once

#include "platform/Properties.h"

#include <QString>

// A product or service of the company register.
class TCarvontelModeloItem
{
    Q_GADGET
    KT_PROPERTY(QString, _id)
    KT_PROPERTY(QString, descricao)
    KT_PROPERTY(QString, unidadeMedida)
    KT_PROPERTY(QString, codigoNCM)
    KT_PROPERTY(QString, cest)
    KT_PROPERTY(QString, codigoNBS)
    KT_PROPERTY(QString, codigoEAN)
    KT_PROPERTY(double, valorUnitario)

public:
    bool operator==(const TCarvontelModeloItem &) const = default;
};
