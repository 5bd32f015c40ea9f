#pragma once

#include "client/Carvontel.Types.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// The recipient's manifest of a received note and the SEFAZ answer to it. A new one is no
// manifest at all.
class TCarvontelModeloNotaEletronicaManifesto
{
    Q_GADGET
    KT_PROPERTY(TCVSituacaoManifesto, tipo)
    KT_PROPERTY(QString, justificativa)
    KT_PROPERTY(TDateTime, data)
    KT_PROPERTY(TDateTime, dataRecebimento)
    KT_PROPERTY(QString, protocolo)
    KT_PROPERTY(int, status)
    KT_PROPERTY(QString, motivo)
    KT_PROPERTY(QString, tipoEvento)
    KT_PROPERTY(QString, descricaoEvento)
    KT_PROPERTY(QString, cnpjDestinatario)
    KT_PROPERTY(QString, emailDestinatario)
    KT_PROPERTY(int, sequencial)

public:
    bool operator==(const TCarvontelModeloNotaEletronicaManifesto &) const = default;
};
