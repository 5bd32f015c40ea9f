#pragma once

#include "client/Carvontel.Types.h"
#include "platform/Properties.h"

#include <QString>

// A payment of an account or of a fiscal note. A new payment is cash, outside any card
// integration.
class TCarvontelModeloPagamento
{
    Q_GADGET
    Q_PROPERTY(TCVFormaPagamento forma MEMBER forma)
    KT_PROPERTY(double, valor)
    KT_PROPERTY(TCVBandeiraOperadora, bandeiraCartao)
    Q_PROPERTY(TCVTipoIntegracaoPagamento tipoIntegracao MEMBER tipoIntegracao)
    KT_PROPERTY(QString, cnpjCredenciadora)
    KT_PROPERTY(QString, codigoAutorizacao)
    KT_PROPERTY(QString, nsuTransacao)

public:
    TCVFormaPagamento forma = TCVFormaPagamento::fpDinheiro;
    TCVTipoIntegracaoPagamento tipoIntegracao = TCVTipoIntegracaoPagamento::tipNull;

    bool operator==(const TCarvontelModeloPagamento &) const = default;
};
