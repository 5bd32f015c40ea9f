#pragma once

#include "client/Brasil/Carvontel.Client.Brasil.Cadastro.h"
#include "client/Carvontel.Modelo.TipoDebCred.h"

// The company's debit and credit types ("tipoDebCred").
class TCarvontelClientBrasilTipoDebCred : public TCarvontelClientBrasilCadastro<TCarvontelModeloTipoDebCred>
{
public:
    explicit TCarvontelClientBrasilTipoDebCred(TCarvontelClient *AParent);
};
