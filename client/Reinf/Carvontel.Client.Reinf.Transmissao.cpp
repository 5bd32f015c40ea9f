/*
 * Reads, lists and sends the company's period transmissions, and reads the entries of one event
 * inside a transmission. Each call builds its request with ReinfRequest on a route from
 * CompanyRoute. It then runs the request with Execute, or with Send when a body goes, and reads
 * the answer as an optional object or list. Execute is given no request, so it must follow the
 * ReinfRequest whose request it runs.
 */
#include "client/Reinf/Carvontel.Client.Reinf.Transmissao.h"

#include "platform/Format.h"
#include "platform/Text.h"

#include <QDate>

namespace
{
const QString kTransmissao = QStringLiteral("reinf/v1/empresa/%s/transmissao");
}

std::optional<TCarvontelModeloReinfTransmissao> TCarvontelClientReinfTransmissao::Consultar(const QString &AId)
{
    ReinfRequest(Format(QStringLiteral("%s/%s"), CompanyRoute(kTransmissao), Segment(AId)));
    Execute();
    return ObjectOrNil<TCarvontelModeloReinfTransmissao>();
}

QString TCarvontelClientReinfTransmissao::EventRoute(const QString &AIdTransmissao, const QString &AIdEvento,
                                                     const QString &ALancamentos) const
{
    // Joins the company route, the transmission id, "transmissaoEvento", the event id and
    // ALancamentos; the two ids pass through Segment, while ALancamentos is appended as given.
    return Format(QStringLiteral("%s/%s/transmissaoEvento/%s/%s"), CompanyRoute(kTransmissao),
                  Segment(AIdTransmissao), Segment(AIdEvento), ALancamentos);
}

std::optional<QList<TCarvontelModeloReinfLancamentoFederal>>
TCarvontelClientReinfTransmissao::LancamentosFederais(const QString &AIdTransmissao, const QString &AIdEvento)
{
    ReinfRequest(EventRoute(AIdTransmissao, AIdEvento, QStringLiteral("lancamentoFederal")));
    Execute();
    return ListOrNil<TCarvontelModeloReinfLancamentoFederal>();
}

std::optional<QList<TCarvontelModeloReinfLancamentoPrevidenciario>>
TCarvontelClientReinfTransmissao::LancamentosPrevidenciarios(const QString &AIdTransmissao, const QString &AIdEvento)
{
    ReinfRequest(EventRoute(AIdTransmissao, AIdEvento, QStringLiteral("lancamentoPrevidenciario")));
    Execute();
    return ListOrNil<TCarvontelModeloReinfLancamentoPrevidenciario>();
}

std::optional<QList<TCarvontelModeloReinfTransmissao>> TCarvontelClientReinfTransmissao::Listar(TDateTime ADataInicio,
                                                                                               TDateTime ADataFim)
{
    const std::shared_ptr<IKTClientRequest> request = ReinfRequest(CompanyRoute(kTransmissao));
    AddQueryDate(request, QStringLiteral("dataInicio"), ADataInicio);
    AddQueryDate(request, QStringLiteral("dataFim"), ADataFim);
    Execute();
    return ListOrNil<TCarvontelModeloReinfTransmissao>();
}

std::optional<QList<TCarvontelModeloReinfTransmissao>> TCarvontelClientReinfTransmissao::Listar(int AAno, int AMes)
{
    // The last day comes from QDate::daysInMonth, so a leap-year February ends on day 29 and a
    // 30-day month on day 30.
    const TDateTime inicio = EncodeDate(AAno, AMes, 1);
    const TDateTime fim = EncodeDate(AAno, AMes, ToQDate(inicio).daysInMonth());
    return Listar(inicio, fim);
}

std::optional<TCarvontelModeloReinfTransmissao>
TCarvontelClientReinfTransmissao::TransmitirPeriodo(const TCarvontelModeloReinfTransmissaoEnvio &ATransmissao,
                                                    const QString &AFilialDocumento)
{
    const std::shared_ptr<IKTClientRequest> request = ReinfRequest(CompanyRoute(kTransmissao))->POST();
    // Blankness is judged on the trimmed text, so a branch of only spaces sends no header.
    if (!Trim(AFilialDocumento).isEmpty())
        request->Params()->HeaderAddOrSet(QStringLiteral("filialNumeroDocumento"), AFilialDocumento, true);
    // Send, not Execute, runs the call here, with ATransmissao as the body.
    Send(request, ATransmissao);
    return ObjectOrNil<TCarvontelModeloReinfTransmissao>();
}

std::optional<TCarvontelModeloReinfTransmissao>
TCarvontelClientReinfTransmissao::TransmitirPeriodo(int AAno, int AMes, const QString &AFilialDocumento)
{
    // The body is whatever Periodo makes of the year and month.
    return TransmitirPeriodo(Periodo(AAno, AMes), AFilialDocumento);
}
