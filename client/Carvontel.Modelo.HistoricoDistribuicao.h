#pragma once

#include "client/Carvontel.Types.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// One distribution query made at SEFAZ: how it asked, for what, and the answer.
class TCarvontelModeloHistoricoDistribuicao
{
    Q_GADGET
    KT_PROPERTY(QString, id)
    KT_PROPERTY(TCVTipoConsultaDistribuicao, tipo)
    KT_PROPERTY(TDateTime, data)
    KT_PROPERTY(QString, valorConsultado)
    KT_PROPERTY(int, status)
    KT_PROPERTY(QString, motivo)

public:
    bool operator==(const TCarvontelModeloHistoricoDistribuicao &) const = default;
};
