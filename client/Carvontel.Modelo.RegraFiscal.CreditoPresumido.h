#pragma once

#include "platform/Properties.h"

#include <QString>

// A presumed credit of a tax rule: its code and percentage.
class TCarvontelModeloRegraFiscalCreditoPresumido
{
    Q_GADGET
    KT_PROPERTY(QString, codigo)
    KT_PROPERTY(double, percentual)

public:
    bool operator==(const TCarvontelModeloRegraFiscalCreditoPresumido &) const = default;
};
