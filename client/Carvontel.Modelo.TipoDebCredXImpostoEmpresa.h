#pragma once

#include "platform/Currency.h"
#include "platform/Properties.h"

#include <QString>

// A tax bound to a debit or credit type, with the company's base and rate and the city's code
// for it.
class TCarvontelModeloTipoDebCredXImpostoEmpresa
{
    Q_GADGET
    KT_PROPERTY(QString, _idImposto)
    KT_PROPERTY(Currency, baseCalculo)
    KT_PROPERTY(Currency, aliquota)
    KT_PROPERTY(QString, codTributacaoCidade)

public:
    bool operator==(const TCarvontelModeloTipoDebCredXImpostoEmpresa &) const = default;
};
