#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.NFSeParametros.h"

// The company's municipal NFS-e parameters. They live under the company register's service but
// travel with the NFS-e environment.
class TCarvontelClientNFSeParametros : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // Saves the parameters; the logo, which the model keeps apart from its members, goes last in
    // the body when there is one.
    void Salvar(const TCarvontelModeloNFSeParametros &AValue);
    TCarvontelModeloNFSeParametros Buscar();

private:
    QString Rota() const;
};
