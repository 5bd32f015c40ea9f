#pragma once

#include "client/Carvontel.Modelo.Reinf.EntidadeLigada.h"
#include "client/Reinf/Carvontel.Client.Reinf.Padrao.h"

#include <QList>
#include <QString>
#include <optional>

class TKTClientDataSet;

// The entities linked to the company (investment funds, holdings and the like), by document
// number.
class TCarvontelClientReinfEntidadeLigada : public TCarvontelClientReinfPadrao
{
public:
    using TCarvontelClientReinfPadrao::TCarvontelClientReinfPadrao;

    std::optional<TCarvontelModeloReinfEntidadeLigada> Buscar(const QString &ANumeroDocumento);
    // The service answers with the entity it removed, when it does.
    std::optional<TCarvontelModeloReinfEntidadeLigada> Excluir(const QString &ANumeroDocumento);
    // AEntidade takes what the service answers (its situation, receipts and so on).
    void Incluir(TCarvontelModeloReinfEntidadeLigada &AEntidade);
    std::optional<QList<TCarvontelModeloReinfEntidadeLigada>> Listar();
    // The list appended to ACds, one row per entity. An empty dataset first gets the fields
    // "nome", "numeroDocumento", "validadeInicio", "validadeFim" and "situacao"; one that has
    // fields is used as it is. Nothing changes in ACds when the list cannot be had, and a row
    // that cannot be filled is taken back before the failure passes on.
    void Listar(TKTClientDataSet &ACds);
};
