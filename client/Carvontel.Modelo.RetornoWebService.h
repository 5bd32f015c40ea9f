#pragma once

#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// The SEFAZ answer to a distribution query: how many documents came and the NSU range.
class TCarvontelModeloRetornoConsultaDistribuicao
{
    Q_GADGET
    KT_PROPERTY(int, status)
    KT_PROPERTY(QString, motivo)
    KT_PROPERTY(int, quantidadeDocumentos)
    KT_PROPERTY(TDateTime, dataResposta)
    KT_PROPERTY(double, ultimoNSU)
    KT_PROPERTY(double, maximoNSU)

public:
    bool operator==(const TCarvontelModeloRetornoConsultaDistribuicao &) const = default;
};
