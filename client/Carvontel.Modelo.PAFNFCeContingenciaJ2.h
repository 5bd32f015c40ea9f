#pragma once

#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// Register J2: an item of an NFC-e issued in contingency. Unlike the other registers the
// quantity and the rates are money values; the note number is a floating-point number.
class TCarvontelModeloPAFNFCeContingenciaJ2
{
    Q_GADGET
    KT_PROPERTY(QString, cnpjEstabelecimento)
    KT_PROPERTY(TDateTime, dataEmissao)
    KT_PROPERTY(int, numeroItem)
    KT_PROPERTY(QString, codigoProdutoServico)
    KT_PROPERTY(QString, descricao)
    KT_PROPERTY(QString, unidadeMedida)
    KT_PROPERTY(Currency, quantidade)
    KT_PROPERTY(Currency, valorUnitario)
    KT_PROPERTY(Currency, desconto)
    KT_PROPERTY(Currency, acrescimo)
    KT_PROPERTY(Currency, valorLiquido)
    KT_PROPERTY(Currency, aliquotaIcms)
    KT_PROPERTY(Currency, aliquotaIssqn)
    KT_PROPERTY(QString, chaveEletronica)
    KT_PROPERTY(double, numeroNota)
    KT_PROPERTY(QString, serie)

public:
    bool operator==(const TCarvontelModeloPAFNFCeContingenciaJ2 &) const = default;
};
