/*
 * Builds the closing and reopening routes from the company route and the series the subclass
 * passes. With AAcao "reabertura" and FSerie "R4000", Post sends to ".../reaberturaR4000".
 * Consulta asks for ".../fechamento<series>/ano/<year>/mes/<month>" instead. The year-and-month
 * overloads only build the period with Periodo and call the overloads that take a transmission.
 */
#include "client/Reinf/Carvontel.Client.Reinf.FechamentoReabertura.h"

#include "platform/Format.h"

namespace
{
const QString kEmpresa = QStringLiteral("reinf/v1/empresa/%s");
}

TCarvontelClientReinfFechamentoReabertura::TCarvontelClientReinfFechamentoReabertura(TCarvontelClient *AParent,
                                                                                     const QString &ASerie)
    : TCarvontelClientReinfPadrao(AParent)
    , FSerie(ASerie)
{
}

TCarvontelModeloReinfFechamentoPeriodo TCarvontelClientReinfFechamentoReabertura::Consulta(int AAno, int AMes)
{
    const QString route =
        Format(QStringLiteral("%s/fechamento%s/ano/%d/mes/%d"), CompanyRoute(kEmpresa), FSerie, AAno, AMes);
    ReinfRequest(route);
    Execute();
    // ObjectNeverNil gives a model with initial values when the answer holds no JSON object.
    return ObjectNeverNil<TCarvontelModeloReinfFechamentoPeriodo>();
}

TCarvontelModeloReinfFechamentoPeriodo
TCarvontelClientReinfFechamentoReabertura::Fechamento(const TCarvontelModeloReinfTransmissaoEnvio &AEnvio)
{
    return Post(QStringLiteral("fechamento"), AEnvio);
}

TCarvontelModeloReinfFechamentoPeriodo TCarvontelClientReinfFechamentoReabertura::Fechamento(int AAno, int AMes)
{
    return Fechamento(Periodo(AAno, AMes));
}

TCarvontelModeloReinfFechamentoPeriodo
TCarvontelClientReinfFechamentoReabertura::Reabertura(const TCarvontelModeloReinfTransmissaoEnvio &AEnvio)
{
    return Post(QStringLiteral("reabertura"), AEnvio);
}

TCarvontelModeloReinfFechamentoPeriodo TCarvontelClientReinfFechamentoReabertura::Reabertura(int AAno, int AMes)
{
    return Reabertura(Periodo(AAno, AMes));
}

TCarvontelModeloReinfFechamentoPeriodo
TCarvontelClientReinfFechamentoReabertura::Post(const QString &AAcao, const TCarvontelModeloReinfTransmissaoEnvio &AEnvio)
{
    // The series is glued to the action with no separator, so "fechamento" with "R2000" becomes
    // "fechamentoR2000".
    const QString route = Format(QStringLiteral("%s/%s%s"), CompanyRoute(kEmpresa), AAcao, FSerie);
    Send(ReinfRequest(route)->POST(), AEnvio);
    return ObjectNeverNil<TCarvontelModeloReinfFechamentoPeriodo>();
}
