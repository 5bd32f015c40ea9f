#pragma once

#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// A correction letter of an NF-e and its place in the note's sequence of corrections.
class TCarvontelModeloCCe
{
    Q_GADGET
    KT_PROPERTY(QString, chaveEletronica)
    KT_PROPERTY(QString, textoCorrecao)
    KT_PROPERTY(TDateTime, dataEmissao)
    KT_PROPERTY(QString, protocolo)
    KT_PROPERTY(int, sequencial)

public:
    bool operator==(const TCarvontelModeloCCe &) const = default;
};
