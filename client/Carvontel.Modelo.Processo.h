#pragma once

#include "client/Carvontel.Types.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// A background process of the service (a batch download of XML files or an e-mail sending) and
// how far it has got.
class TCarvontelModeloProcesso
{
    Q_GADGET
    KT_PROPERTY(QString, id)
    KT_PROPERTY(QString, descricao)
    KT_PROPERTY(TCVProcessoTipo, tipo)
    KT_PROPERTY(TCVProcessoSituacao, situacao)
    KT_PROPERTY(TDateTime, dataSolicitacao)
    KT_PROPERTY(TDateTime, dataInicio)
    KT_PROPERTY(TDateTime, dataFim)
    KT_PROPERTY(TDateTime, dataStatus)
    KT_PROPERTY(QString, emailNotificacao)
    KT_PROPERTY(QString, hook)
    KT_PROPERTY(QString, mensagem)

public:
    bool operator==(const TCarvontelModeloProcesso &) const = default;
};
