#pragma once

#include "client/Carvontel.Modelo.Reinf.InformeRendimento.h"
#include "client/Reinf/Carvontel.Client.Reinf.Padrao.h"

#include <QList>
#include <optional>

// The income statements of the company's beneficiaries.
class TCarvontelClientReinfInformeRendimento : public TCarvontelClientReinfPadrao
{
public:
    using TCarvontelClientReinfPadrao::TCarvontelClientReinfPadrao;

    // Saves the statement; its id becomes the one the service answers with.
    void Gravar(TCarvontelModeloReinfInformeRendimento &AInformeRendimento);
    std::optional<QList<TCarvontelModeloReinfInformeRendimento>> Listar();
};
