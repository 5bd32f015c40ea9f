#pragma once

#include "client/Carvontel.Modelo.Reinf.Transmissao.h"
#include "client/Carvontel.Modelo.Reinf.TransmissaoR1000.h"
#include "client/Reinf/Carvontel.Client.Reinf.Padrao.h"

#include <QString>
#include <optional>

// The taxpayer's registration (record R-1000) of a period.
class TCarvontelClientReinfTransmissaoR1000 : public TCarvontelClientReinfPadrao
{
public:
    using TCarvontelClientReinfPadrao::TCarvontelClientReinfPadrao;

    std::optional<TCarvontelModeloReinfTransmissaoR1000> Incluir(const TCarvontelModeloReinfTransmissaoEnvio &ATransmissao);
    std::optional<TCarvontelModeloReinfTransmissaoR1000> Incluir(int AAno, int AMes);
    std::optional<TCarvontelModeloReinfTransmissaoR1000> Consultar(const QString &AId);
    // APeriodoExato: only a registration of exactly that period, not one still in force then.
    std::optional<TCarvontelModeloReinfTransmissaoR1000> Consultar(int AAno, int AMes, bool APeriodoExato);
    std::optional<TCarvontelModeloReinfTransmissaoR1000> Excluir(const TCarvontelModeloReinfTransmissaoEnvio &ATransmissao);
    std::optional<TCarvontelModeloReinfTransmissaoR1000> Excluir(int AAno, int AMes);
    // Has the service take the registration from the tax authority.
    std::optional<TCarvontelModeloReinfTransmissaoR1000> Importar();

private:
    QString PeriodRoute(int AAno, int AMes) const;
};
