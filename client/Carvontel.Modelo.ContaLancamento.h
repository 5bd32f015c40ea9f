#pragma once

#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// A posting of an account: a service or charge line with the bases and rates of its withheld
// taxes.
class TCarvontelModeloContaLancamento
{
    Q_GADGET
    KT_PROPERTY(QString, _id)
    KT_PROPERTY(TDateTime, dataLancamento)
    KT_PROPERTY(QString, tipoDCIntegrationCode)
    KT_PROPERTY(double, quantidade)
    KT_PROPERTY(Currency, valorUnitario)
    KT_PROPERTY(Currency, valorDesconto)
    KT_PROPERTY(Currency, valorTotal)
    KT_PROPERTY(Currency, issValorRetido)
    KT_PROPERTY(QString, chaveEletronica)
    KT_PROPERTY(QString, descricao)
    KT_PROPERTY(double, pisBase)
    KT_PROPERTY(double, pisAliquota)
    KT_PROPERTY(double, cofinsBase)
    KT_PROPERTY(double, cofinsAliquota)
    KT_PROPERTY(double, csllBase)
    KT_PROPERTY(double, csllAliquota)
    KT_PROPERTY(double, irrfBase)
    KT_PROPERTY(double, irrfAliquota)

public:
    bool operator==(const TCarvontelModeloContaLancamento &) const = default;
};
