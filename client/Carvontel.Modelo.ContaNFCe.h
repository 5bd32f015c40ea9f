/*
 * Records the NFC-e issued for an account: its situation with a text description, the
 * authorisation number, protocol and series, the cancellation date, protocol and justification,
 * and motivoErro.
 */
#pragma once

#include "client/Carvontel.Types.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// The NFC-e issued for an account.
class TCarvontelModeloContaNFCe
{
    Q_GADGET
    KT_PROPERTY(QString, rpCarvontel)
    KT_PROPERTY(TCVSituacaoNota, situacao)
    KT_PROPERTY(TDateTime, dataAutorizacao)
    KT_PROPERTY(QString, numeroEletronico)
    KT_PROPERTY(QString, protocolo)
    KT_PROPERTY(QString, serie)
    KT_PROPERTY(TDateTime, dataCancelamento)
    KT_PROPERTY(QString, protocoloCancelamento)
    KT_PROPERTY(QString, justificativaCancelamento)
    KT_PROPERTY(QString, motivoErro)
    KT_PROPERTY(QString, situacaoDescription)

public:
    bool operator==(const TCarvontelModeloContaNFCe &) const = default;
};
