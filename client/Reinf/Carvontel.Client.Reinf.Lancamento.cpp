/*
 * Builds the entry routes from the route each subclass passes. Each Execute method only sends its
 * request; the template in the header reads FResponse afterwards.
 */
#include "client/Reinf/Carvontel.Client.Reinf.Lancamento.h"

#include "platform/Format.h"

TCarvontelClientReinfLancamento::TCarvontelClientReinfLancamento(TCarvontelClient *AParent, const QString &ARoute)
    : TCarvontelClientReinfPadrao(AParent)
    , FRoute(ARoute)
{
}

QString TCarvontelClientReinfLancamento::EntriesRoute() const
{
    return CompanyRoute(FRoute);
}

QString TCarvontelClientReinfLancamento::EntryRoute(const QString &AId) const
{
    // The id is encoded as one segment, so "/" or "?" in it stays inside this entry's route.
    return Format(QStringLiteral("%s/%s"), EntriesRoute(), Segment(AId));
}

void TCarvontelClientReinfLancamento::ExecuteBuscar(const QString &AId)
{
    ReinfRequest(EntryRoute(AId));
    Execute();
}

void TCarvontelClientReinfLancamento::ExecuteExcluir(const QString &AId)
{
    ReinfRequest(EntryRoute(AId))->DELETE();
    Execute();
}

void TCarvontelClientReinfLancamento::ExecuteListar()
{
    // A filter serves one listing only, also when the listing fails.
    struct TResetFilters
    {
        TCarvontelClientReinfLancamento &Client;
        // The destructor runs on both return and throw, so the next listing never inherits these
        // dates.
        ~TResetFilters()
        {
            Client.FDataEmissaoInicio = 0;
            Client.FDataEmissaoFim = 0;
        }
    } reset{*this};

    const std::shared_ptr<IKTClientRequest> request = ReinfRequest(EntriesRoute());
    AddQueryDate(request, QStringLiteral("dataEmissaoInicio"), FDataEmissaoInicio);
    AddQueryDate(request, QStringLiteral("dataEmissaoFim"), FDataEmissaoFim);
    Execute();
}
