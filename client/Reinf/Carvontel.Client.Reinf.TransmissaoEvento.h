/*
 * Declares the client of transmitted events addressed by event id; each public call ends in one
 * request on the route EventRoute builds.
 */
#pragma once

#include "client/Carvontel.Modelo.Reinf.LancamentoFederal.h"
#include "client/Carvontel.Modelo.Reinf.LancamentoPrevidenciario.h"
#include "client/Carvontel.Modelo.Reinf.TransmissaoEvento.h"
#include "client/Reinf/Carvontel.Client.Reinf.Padrao.h"

#include <QList>
#include <QString>
#include <optional>

// The transmitted events, by their own id, with the entries each carried.
class TCarvontelClientReinfTransmissaoEvento : public TCarvontelClientReinfPadrao
{
public:
    using TCarvontelClientReinfPadrao::TCarvontelClientReinfPadrao;

    std::optional<TCarvontelModeloReinfTransmissaoEvento> Consultar(const QString &AIdEvento);
    // Sends a DELETE for the event and returns what the answer holds.
    std::optional<TCarvontelModeloReinfTransmissaoEvento> Excluir(const QString &AIdEvento);
    std::optional<QList<TCarvontelModeloReinfLancamentoFederal>> LancamentosFederais(const QString &AIdEvento);
    std::optional<QList<TCarvontelModeloReinfLancamentoPrevidenciario>>
    LancamentosPrevidenciarios(const QString &AIdEvento);

private:
    // Shared route of every call: the event route, with the id passed through Segment.
    QString EventRoute(const QString &AIdEvento) const;
};
