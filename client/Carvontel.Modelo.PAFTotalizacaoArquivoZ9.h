#pragma once

#include "platform/Properties.h"

#include <QString>

// Register Z9: the closing totals of a PAF file.
class TCarvontelModeloPAFTotalizacaoArquivoZ9
{
    Q_GADGET
    KT_PROPERTY(QString, cnpj)
    KT_PROPERTY(QString, inscricaoEstadual)
    KT_PROPERTY(int, totalRegistrosZ4)

public:
    bool operator==(const TCarvontelModeloPAFTotalizacaoArquivoZ9 &) const = default;
};
