#pragma once

#include "client/Carvontel.Types.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// A PAF-NFC-e file that the service generates for a period: its kind, its state and, when the
// generation failed, the reason. The two descriptions are the service's own texts for display.
class TCarvontelModeloPAFArquivo
{
    Q_GADGET
    KT_PROPERTY(TDateTime, dataInicio)
    KT_PROPERTY(TDateTime, dataFim)
    KT_PROPERTY(TCVTipoArquivoPAF, tipo)
    KT_PROPERTY(TCVStatusArquivo, status)
    KT_PROPERTY(QString, erro)
    KT_PROPERTY(QString, tipoDescription)
    KT_PROPERTY(QString, statusDescription)

public:
    bool operator==(const TCarvontelModeloPAFArquivo &) const = default;
};
