#pragma once

#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// Register E2: the stock of a product on a date. Measure and quantity are plain floating-point
// numbers.
class TCarvontelModeloPAFEstoqueE2
{
    Q_GADGET
    KT_PROPERTY(QString, _id)
    KT_PROPERTY(QString, cest)
    KT_PROPERTY(QString, ncm)
    KT_PROPERTY(TDateTime, dataEstoque)
    KT_PROPERTY(QString, descricao)
    KT_PROPERTY(QString, unidade)
    KT_PROPERTY(double, mensuracao)
    KT_PROPERTY(double, quantidade)
    // A new stock line has had no sale.
    KT_PROPERTY(bool, possuiVenda)

public:
    bool operator==(const TCarvontelModeloPAFEstoqueE2 &) const = default;
};
