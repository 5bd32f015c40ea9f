#pragma once

#include "client/Carvontel.Types.h"
#include "platform/Currency.h"
#include "platform/Properties.h"

#include <QString>

// Register P2: a product and its price. The rounding (iat) and production (ippt) indicators
// travel as identifiers; the register files use their texts and letters (ToString, Sigla).
class TCarvontelModeloPAFMercadoriaP2
{
    Q_GADGET
    KT_PROPERTY(QString, _id)
    KT_PROPERTY(QString, cest)
    KT_PROPERTY(QString, codigoNCM)
    KT_PROPERTY(QString, descricao)
    KT_PROPERTY(QString, unidade)
    KT_PROPERTY(TCVIndicadorArredondamento, iat)
    KT_PROPERTY(TCVIndicadorProducao, ippt)
    KT_PROPERTY(Currency, valorUnitario)
    KT_PROPERTY(QString, codigoSituacaoTributaria)
    KT_PROPERTY(double, aliquota)

public:
    bool operator==(const TCarvontelModeloPAFMercadoriaP2 &) const = default;
};
