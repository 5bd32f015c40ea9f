#pragma once

#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// Where the company's distribution queries at SEFAZ stand. NSU numbers run to 15 digits and
// travel as JSON numbers, hence double.
class TCarvontelModeloControleConsultaDistribuicaoDFe
{
    Q_GADGET
    KT_PROPERTY(double, ultimoNSUConsultado)
    KT_PROPERTY(double, ultimoNSURetornado)
    KT_PROPERTY(double, ultimoNSUDisponivel)
    KT_PROPERTY(TDateTime, dataUltimaConsulta)
    KT_PROPERTY(QString, retornoUltimaConsulta)
    KT_PROPERTY(bool, ultimaConsultaErro)

public:
    bool operator==(const TCarvontelModeloControleConsultaDistribuicaoDFe &) const = default;
};
