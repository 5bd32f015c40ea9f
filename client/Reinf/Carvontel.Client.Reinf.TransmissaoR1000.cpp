/*
 * Includes, reads, deletes and imports the company's R-1000 registrations. The collection route
 * takes a POST to include or import, an id to read one record, and a year-and-month path to read
 * or delete by period. Each call prepares a request with ReinfRequest, runs it with Execute or
 * Send, and reads the answer as an optional registration.
 */
#include "client/Reinf/Carvontel.Client.Reinf.TransmissaoR1000.h"

#include "platform/Format.h"

namespace
{
const QString kTransmissaoR1000 = QStringLiteral("reinf/v1/empresa/%s/transmissaoR1000");
}

QString TCarvontelClientReinfTransmissaoR1000::PeriodRoute(int AAno, int AMes) const
{
    // The numbers go in through %d, unpadded: year 2024 and month 3 give ".../ano/2024/mes/3".
    return Format(QStringLiteral("%s/ano/%d/mes/%d"), CompanyRoute(kTransmissaoR1000), AAno, AMes);
}

std::optional<TCarvontelModeloReinfTransmissaoR1000>
TCarvontelClientReinfTransmissaoR1000::Incluir(const TCarvontelModeloReinfTransmissaoEnvio &ATransmissao)
{
    Send(ReinfRequest(CompanyRoute(kTransmissaoR1000))->POST(), ATransmissao);
    return ObjectOrNil<TCarvontelModeloReinfTransmissaoR1000>();
}

std::optional<TCarvontelModeloReinfTransmissaoR1000> TCarvontelClientReinfTransmissaoR1000::Incluir(int AAno, int AMes)
{
    return Incluir(Periodo(AAno, AMes));
}

std::optional<TCarvontelModeloReinfTransmissaoR1000> TCarvontelClientReinfTransmissaoR1000::Consultar(const QString &AId)
{
    ReinfRequest(Format(QStringLiteral("%s/%s"), CompanyRoute(kTransmissaoR1000), Segment(AId)));
    Execute();
    return ObjectOrNil<TCarvontelModeloReinfTransmissaoR1000>();
}

std::optional<TCarvontelModeloReinfTransmissaoR1000>
TCarvontelClientReinfTransmissaoR1000::Consultar(int AAno, int AMes, bool APeriodoExato)
{
    // The flag travels as the header periodoExato with the text "true" or "false", not as a query
    // value.
    ReinfRequest(PeriodRoute(AAno, AMes))
        ->Params()
        ->HeaderAddOrSet(QStringLiteral("periodoExato"),
                         APeriodoExato ? QStringLiteral("true") : QStringLiteral("false"), true);
    Execute();
    return ObjectOrNil<TCarvontelModeloReinfTransmissaoR1000>();
}

std::optional<TCarvontelModeloReinfTransmissaoR1000>
TCarvontelClientReinfTransmissaoR1000::Excluir(const TCarvontelModeloReinfTransmissaoEnvio &ATransmissao)
{
    // Only the year and month of ATransmissao are used.
    return Excluir(ATransmissao.ano, ATransmissao.mes);
}

std::optional<TCarvontelModeloReinfTransmissaoR1000> TCarvontelClientReinfTransmissaoR1000::Excluir(int AAno, int AMes)
{
    ReinfRequest(PeriodRoute(AAno, AMes))->DELETE();
    Execute();
    return ObjectOrNil<TCarvontelModeloReinfTransmissaoR1000>();
}

std::optional<TCarvontelModeloReinfTransmissaoR1000> TCarvontelClientReinfTransmissaoR1000::Importar()
{
    // A POST on the "importacao" sub-route with no body, run by Execute rather than Send.
    ReinfRequest(CompanyRoute(kTransmissaoR1000) + QStringLiteral("/importacao"))->POST();
    Execute();
    return ObjectOrNil<TCarvontelModeloReinfTransmissaoR1000>();
}
