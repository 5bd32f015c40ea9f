#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.ProdutoParametros.h"

// The company's product parameters.
class TCarvontelClientBrasilProdutoParametros : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // GET "carvontel_brasil/v1/empresa/<company>/produtoParametros".
    TCarvontelModeloProdutoParametros Buscar();
};
