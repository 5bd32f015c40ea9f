#pragma once

#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// Register D3: an item of a pre-sale document. Quantity and rate are plain floating-point
// numbers; the decimal places say how the PAF program shows them.
class TCarvontelModeloPAFDAVD3
{
    Q_GADGET
    KT_PROPERTY(QString, _id)
    KT_PROPERTY(QString, numeroDAV)
    KT_PROPERTY(TDateTime, dataInclusaoItem)
    KT_PROPERTY(QString, numeroDoItem)
    KT_PROPERTY(QString, codigoProdutoServico)
    KT_PROPERTY(QString, descricao)
    KT_PROPERTY(QString, codigoNCM)
    KT_PROPERTY(QString, cest)
    KT_PROPERTY(double, quantidade)
    KT_PROPERTY(QString, unidade)
    KT_PROPERTY(Currency, valorUnitario)
    KT_PROPERTY(Currency, descontoSobreItem)
    KT_PROPERTY(Currency, acrescimoSobreItem)
    KT_PROPERTY(Currency, valorTotalLiquido)
    KT_PROPERTY(QString, codigoSituacaoTributaria)
    KT_PROPERTY(double, aliquota)
    // A new item is not cancelled.
    KT_PROPERTY(bool, indicadorCancelamento)
    KT_PROPERTY(int, casasDecimaisQuantidade)
    KT_PROPERTY(int, casasDecimaisValorUnitario)

public:
    bool operator==(const TCarvontelModeloPAFDAVD3 &) const = default;
};
