#pragma once

#include "client/Carvontel.Types.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// The NFS-e issued for an account. A new one is in processing and open (the first values of
// both enumerations).
class TCarvontelModeloContaNFSe
{
    Q_GADGET
    KT_PROPERTY(double, idContaNFSe)
    KT_PROPERTY(double, idConta)
    KT_PROPERTY(QString, idEmpresa)
    KT_PROPERTY(QString, rpCarvontel)
    KT_PROPERTY(TCVStatus, status)
    KT_PROPERTY(TCVSituacaoNota, situacao)
    KT_PROPERTY(TDateTime, dataEnvio)
    KT_PROPERTY(TDateTime, dataAutorizacao)
    KT_PROPERTY(QString, numeroEletronico)
    KT_PROPERTY(QString, codVerificacao)
    KT_PROPERTY(QString, protocolo)
    KT_PROPERTY(QString, serie)
    KT_PROPERTY(TDateTime, dataCancelamento)
    KT_PROPERTY(QString, chaveCancelamento)
    KT_PROPERTY(QString, motivoErro)
    KT_PROPERTY(QString, situacaoDescription)

public:
    bool operator==(const TCarvontelModeloContaNFSe &) const = default;
};
