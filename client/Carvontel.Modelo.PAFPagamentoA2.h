#pragma once

#include "client/Carvontel.Types.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// Register A2: the payments of a day by means of payment. meioPagamentoDescription is the
// service's text for display.
class TCarvontelModeloPAFPagamentoA2
{
    Q_GADGET
    KT_PROPERTY(TDateTime, data)
    KT_PROPERTY(TCVFormaPagamento, meioPagamento)
    KT_PROPERTY(QString, codigoTipoDocumento)
    KT_PROPERTY(Currency, valor)
    KT_PROPERTY(QString, numeroDocumentoCliente)
    KT_PROPERTY(QString, numeroDocumento)
    KT_PROPERTY(QString, meioPagamentoDescription)

public:
    bool operator==(const TCarvontelModeloPAFPagamentoA2 &) const = default;
};
