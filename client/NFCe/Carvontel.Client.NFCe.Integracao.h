#pragma once

#include "client/Carvontel.Client.Padrao.h"

#include <QString>

// Asks the service to integrate a company's NFC-e data, or the IBPT table. The company is the
// argument, not the root client's setting. No answer is read.
class TCarvontelClientNFCeIntegracao : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // POST "nfce/v1/empresa/<AIdEmpresa>/integracao".
    void IntegrarEmpresa(const QString &AIdEmpresa);
    // POST "nfce/v1/empresa/<AIdEmpresa>/serie/integracao".
    void IntegrarSerie(const QString &AIdEmpresa);
    // POST "nfce/v1/empresa/<AIdEmpresa>/regraFiscal/integracao".
    void IntegrarRegraFiscal(const QString &AIdEmpresa);
    // GET "nfce/v1/ibpt_create?limpar=true", with "&uf=<AUF>" when AUF is not empty.
    void IntegrarIBPT(const QString &AUF);

private:
    void Integrar(const QString &AFormato, const QString &AIdEmpresa);
};
