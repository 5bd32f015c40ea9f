#pragma once

#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// The SEFAZ answer to the disablement of a range of numbers.
class TCarvontelModeloInfoInutilizacao
{
    Q_GADGET
    KT_PROPERTY(QString, serie)
    KT_PROPERTY(QString, modelo)
    KT_PROPERTY(int, status)
    KT_PROPERTY(QString, motivo)
    KT_PROPERTY(int, numeroInicial)
    KT_PROPERTY(int, numeroFinal)
    KT_PROPERTY(TDateTime, dataRecebimento)
    KT_PROPERTY(QString, numeroProtocolo)

public:
    bool operator==(const TCarvontelModeloInfoInutilizacao &) const = default;
};
