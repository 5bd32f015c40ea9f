/*
 * A plain value type whose five properties are exposed through Q_GADGET and all compared by the
 * defaulted equality.
 */
#pragma once

#include "platform/Properties.h"

#include <QString>

// A user of the system.
class TCarvontelModeloUsuarioSistema
{
    Q_GADGET
    KT_PROPERTY(QString, email)
    KT_PROPERTY(QString, senha)
    KT_PROPERTY(QString, nome)
    KT_PROPERTY(QString, numeroDocumento)
    KT_PROPERTY(double, idUsuarioCM)

public:
    bool operator==(const TCarvontelModeloUsuarioSistema &) const = default;
};
