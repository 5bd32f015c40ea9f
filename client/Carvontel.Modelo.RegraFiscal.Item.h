#pragma once

#include "platform/Properties.h"

#include <QString>

// A product bound to a tax rule.
class TCarvontelModeloRegraFiscalItem
{
    Q_GADGET
    KT_PROPERTY(QString, codigoProduto)
    KT_PROPERTY(QString, descricao)

public:
    bool operator==(const TCarvontelModeloRegraFiscalItem &) const = default;
};
