#pragma once

#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// An income statement of a calendar year for one beneficiary, from one paying source. The
// values are plain floating-point numbers.
class TCarvontelModeloReinfInformeRendimento
{
    Q_GADGET
    KT_PROPERTY(QString, id)
    KT_PROPERTY(QString, numeroDocumento)
    KT_PROPERTY(QString, nome)
    KT_PROPERTY(QString, email)
    KT_PROPERTY(QString, numeroDocumentoFontePagadora)
    KT_PROPERTY(QString, nomeFontePagadora)
    KT_PROPERTY(QString, nomeResponsavel)
    KT_PROPERTY(TDateTime, dataInformacao)
    KT_PROPERTY(int, calendario)
    KT_PROPERTY(int, exercicio)
    KT_PROPERTY(double, valorDividendo)
    KT_PROPERTY(double, valorContribuicaoSocialRetidoNaFonte)
    KT_PROPERTY(double, valorIRRetidoNaFonte)
    KT_PROPERTY(double, valorRendimentos)

public:
    bool operator==(const TCarvontelModeloReinfInformeRendimento &) const = default;
};
