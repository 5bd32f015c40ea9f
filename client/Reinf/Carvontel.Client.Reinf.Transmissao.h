#pragma once

#include "client/Carvontel.Modelo.Reinf.LancamentoFederal.h"
#include "client/Carvontel.Modelo.Reinf.LancamentoPrevidenciario.h"
#include "client/Carvontel.Modelo.Reinf.Transmissao.h"
#include "client/Reinf/Carvontel.Client.Reinf.Padrao.h"
#include "platform/DateTime.h"

#include <QList>
#include <QString>
#include <optional>

// The transmissions of the company's periods, and the entries each transmitted event carried.
class TCarvontelClientReinfTransmissao : public TCarvontelClientReinfPadrao
{
public:
    using TCarvontelClientReinfPadrao::TCarvontelClientReinfPadrao;

    std::optional<TCarvontelModeloReinfTransmissao> Consultar(const QString &AId);
    std::optional<QList<TCarvontelModeloReinfLancamentoFederal>> LancamentosFederais(const QString &AIdTransmissao,
                                                                                     const QString &AIdEvento);
    std::optional<QList<TCarvontelModeloReinfLancamentoPrevidenciario>>
    LancamentosPrevidenciarios(const QString &AIdTransmissao, const QString &AIdEvento);
    // A date that is not above 0 is not sent.
    std::optional<QList<TCarvontelModeloReinfTransmissao>> Listar(TDateTime ADataInicio, TDateTime ADataFim);
    // The transmissions from the first to the last day of the month; a year and month that make
    // no date raise EConvertError before anything is sent.
    std::optional<QList<TCarvontelModeloReinfTransmissao>> Listar(int AAno, int AMes);
    // AFilialDocumento: the branch to transmit, sent as it is unless it is blank.
    std::optional<TCarvontelModeloReinfTransmissao> TransmitirPeriodo(
        const TCarvontelModeloReinfTransmissaoEnvio &ATransmissao, const QString &AFilialDocumento);
    std::optional<TCarvontelModeloReinfTransmissao> TransmitirPeriodo(int AAno, int AMes,
                                                                      const QString &AFilialDocumento);

private:
    QString EventRoute(const QString &AIdTransmissao, const QString &AIdEvento, const QString &ALancamentos) const;
};
