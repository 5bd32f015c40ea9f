#pragma once

#include "client/Carvontel.Types.h"
#include "platform/Properties.h"

#include <QString>

// A tax of the company register.
class TCarvontelModeloImposto
{
    Q_GADGET
    KT_PROPERTY(QString, _id)
    KT_PROPERTY(QString, nome)
    KT_PROPERTY(TCVTipoImposto, tipoImposto)

public:
    bool operator==(const TCarvontelModeloImposto &) const = default;
};
