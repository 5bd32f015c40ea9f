/*
 * Declares the tax register as the generic register client instantiated for the tax model.
 */
#pragma once

#include "client/Brasil/Carvontel.Client.Brasil.Cadastro.h"
#include "client/Carvontel.Modelo.Imposto.h"

// The company's taxes ("imposto").
class TCarvontelClientBrasilImposto : public TCarvontelClientBrasilCadastro<TCarvontelModeloImposto>
{
public:
    explicit TCarvontelClientBrasilImposto(TCarvontelClient *AParent);
};
