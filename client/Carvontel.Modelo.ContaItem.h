/*
 * Holds one product line of an account. Its price, quantity, discount, surcharge and freight are
 * doubles, while outrosValores alone uses Currency.
 */
#pragma once

#include "platform/Currency.h"
#include "platform/Properties.h"

#include <QString>

// An item (a product line) of an account.
class TCarvontelModeloContaItem
{
    Q_GADGET
    KT_PROPERTY(QString, _id)
    KT_PROPERTY(QString, descricao)
    KT_PROPERTY(QString, unidadeMedida)
    KT_PROPERTY(QString, codigoNCM)
    KT_PROPERTY(QString, codigoNBS)
    KT_PROPERTY(QString, cest)
    KT_PROPERTY(QString, codigoEAN)
    KT_PROPERTY(double, valorUnitario)
    KT_PROPERTY(double, quantidade)
    KT_PROPERTY(double, valorDesconto)
    KT_PROPERTY(double, valorAcrescimo)
    KT_PROPERTY(double, valorFrete)
    KT_PROPERTY(Currency, outrosValores)
    KT_PROPERTY(QString, chaveEletronica)

public:
    // Two items are equal only when every field matches, including _id and chaveEletronica.
    bool operator==(const TCarvontelModeloContaItem &) const = default;
};
