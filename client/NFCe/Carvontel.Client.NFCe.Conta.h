#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.Conta.h"
#include "client/Carvontel.Modelo.NotaEletronica.h"

#include <QString>

// Issues the NFC-e of a sales account. Route A = "nfce/v1/empresa/<company>/conta", the company
// being the root client's; the NFC-e environment and the bearer token go with every request.
class TCarvontelClientNFCeConta : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // POST A with the account (every member), "app: plugin" and "offline: true/false". The note
    // issued comes back with modelo meNFCe, and AConta's contaNFCe takes its number (rpCarvontel),
    // date, protocol, series, key and situation. A failed call leaves AConta as it was.
    TCarvontelModeloNotaEletronica Enviar(TCarvontelModeloConta &AConta, bool AOffline);
    // POST A/<account number>/nfce {"numeroEletronico": "<key>"} with "app: plugin".
    void AtualizarNotaEletronica(double AIdConta, const QString &AChaveEletronica);

private:
    QString RotaContas() const;
};
