#pragma once

#include "platform/Properties.h"

#include <QString>

// The consumer security code (CSC) of NFC-e for one environment: its id and code.
class TCarvontelModeloCSCToken
{
    Q_GADGET
    KT_PROPERTY(QString, id)
    KT_PROPERTY(QString, codigo)

public:
    bool operator==(const TCarvontelModeloCSCToken &) const = default;
};
