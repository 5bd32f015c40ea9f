#pragma once

#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// An entry of the account log: an account the service could not take, and why.
class TCarvontelModeloContaLog
{
    Q_GADGET
    KT_PROPERTY(double, idContaLog)
    KT_PROPERTY(QString, _idConta)
    KT_PROPERTY(QString, serie)
    KT_PROPERTY(QString, RP)
    KT_PROPERTY(TDateTime, dataEncerramento)
    KT_PROPERTY(Currency, valorTotal)
    KT_PROPERTY(QString, erro)

public:
    bool operator==(const TCarvontelModeloContaLog &) const = default;
};
