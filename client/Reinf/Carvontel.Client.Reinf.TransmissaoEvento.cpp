/*
 * Reads, deletes and lists the entries of one transmitted event, addressed by the event's own id
 * rather than through its transmission. Every call starts from EventRoute, prepares the request
 * with ReinfRequest, runs it with Execute and reads the answer as an optional object or list.
 */
#include "client/Reinf/Carvontel.Client.Reinf.TransmissaoEvento.h"

#include "platform/Format.h"

namespace
{
const QString kTransmissaoEvento = QStringLiteral("reinf/v1/empresa/%s/transmissaoEvento");
}

QString TCarvontelClientReinfTransmissaoEvento::EventRoute(const QString &AIdEvento) const
{
    // Gives the company route of "transmissaoEvento" followed by the event id passed through
    // Segment; the two entry lists add one more fixed segment.
    return Format(QStringLiteral("%s/%s"), CompanyRoute(kTransmissaoEvento), Segment(AIdEvento));
}

std::optional<TCarvontelModeloReinfTransmissaoEvento>
TCarvontelClientReinfTransmissaoEvento::Consultar(const QString &AIdEvento)
{
    ReinfRequest(EventRoute(AIdEvento));
    Execute();
    return ObjectOrNil<TCarvontelModeloReinfTransmissaoEvento>();
}

std::optional<TCarvontelModeloReinfTransmissaoEvento>
TCarvontelClientReinfTransmissaoEvento::Excluir(const QString &AIdEvento)
{
    // The verb is set on the request just prepared, before Execute runs it.
    ReinfRequest(EventRoute(AIdEvento))->DELETE();
    Execute();
    return ObjectOrNil<TCarvontelModeloReinfTransmissaoEvento>();
}

std::optional<QList<TCarvontelModeloReinfLancamentoFederal>>
TCarvontelClientReinfTransmissaoEvento::LancamentosFederais(const QString &AIdEvento)
{
    ReinfRequest(EventRoute(AIdEvento) + QStringLiteral("/lancamentoFederal"));
    Execute();
    return ListOrNil<TCarvontelModeloReinfLancamentoFederal>();
}

std::optional<QList<TCarvontelModeloReinfLancamentoPrevidenciario>>
TCarvontelClientReinfTransmissaoEvento::LancamentosPrevidenciarios(const QString &AIdEvento)
{
    ReinfRequest(EventRoute(AIdEvento) + QStringLiteral("/lancamentoPrevidenciario"));
    Execute();
    return ListOrNil<TCarvontelModeloReinfLancamentoPrevidenciario>();
}
