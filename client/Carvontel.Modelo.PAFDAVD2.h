#pragma once

#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// Register D2: a pre-sale document (DAV) with its total and buyer.
class TCarvontelModeloPAFDAVD2
{
    Q_GADGET
    KT_PROPERTY(QString, numeroDAV)
    KT_PROPERTY(TDateTime, dataDAV)
    KT_PROPERTY(QString, titulo)
    KT_PROPERTY(Currency, valorTotal)
    KT_PROPERTY(QString, nomeDoAdquirente)
    KT_PROPERTY(QString, numDocumentoAdquirente)

public:
    bool operator==(const TCarvontelModeloPAFDAVD2 &) const = default;
};
