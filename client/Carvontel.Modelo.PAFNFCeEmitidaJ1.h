#pragma once

#include "client/Carvontel.Types.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// Register J1: an issued NFC-e with its totals. The note number is a floating-point number;
// formaEmissaoDescription is the service's text for display.
class TCarvontelModeloPAFNFCeEmitidaJ1
{
    Q_GADGET
    KT_PROPERTY(QString, cnpjEstabelecimento)
    KT_PROPERTY(TDateTime, dataEmissao)
    KT_PROPERTY(Currency, subTotalDocumento)
    KT_PROPERTY(Currency, desconto)
    KT_PROPERTY(Currency, acrescimo)
    KT_PROPERTY(Currency, valorLiquido)
    KT_PROPERTY(TCVFormaEmissao, formaEmissao)
    KT_PROPERTY(QString, chaveEletronica)
    KT_PROPERTY(double, numeroNota)
    KT_PROPERTY(QString, serie)
    KT_PROPERTY(QString, numeroDocumentoAdquirente)
    KT_PROPERTY(QString, formaEmissaoDescription)

public:
    bool operator==(const TCarvontelModeloPAFNFCeEmitidaJ1 &) const = default;
};
