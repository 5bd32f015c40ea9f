#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.Conta.h"
#include "client/Carvontel.Modelo.NotaEletronica.h"

#include <QString>

// Issues the NF-e of a sales account. Route C = "nfe/v1/empresa/<company>/conta", the company
// being the root client's; the NF-e environment and the bearer token go with every request.
class TCarvontelClientNFeConta : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // POST C with the account (every member), "app: plugin" and "offline: true/false". The note
    // issued comes back with modelo meNFe.
    TCarvontelModeloNotaEletronica Enviar(const TCarvontelModeloConta &AConta, bool AOffline);
    // POST C/<account id>/nfe {"numeroEletronico": "<key>"} with "app: plugin"; the id in its
    // shortest decimal form.
    void AtualizarNotaEletronica(double AIdConta, const QString &AChaveEletronica);

private:
    QString RotaContas() const;
};
