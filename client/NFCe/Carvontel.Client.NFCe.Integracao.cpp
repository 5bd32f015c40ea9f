/*
 * Starts the service's NFC-e integration jobs. The three company jobs share Integrar, a POST with
 * no body, while IntegrarIBPT always asks for limpar=true.
 */
#include "client/NFCe/Carvontel.Client.NFCe.Integracao.h"

#include "client/Carvontel.Client.Helpers.h"
#include "platform/Format.h"

void TCarvontelClientNFCeIntegracao::IntegrarEmpresa(const QString &AIdEmpresa)
{
    Integrar(QStringLiteral("nfce/v1/empresa/%s/integracao"), AIdEmpresa);
}

void TCarvontelClientNFCeIntegracao::IntegrarSerie(const QString &AIdEmpresa)
{
    Integrar(QStringLiteral("nfce/v1/empresa/%s/serie/integracao"), AIdEmpresa);
}

void TCarvontelClientNFCeIntegracao::IntegrarRegraFiscal(const QString &AIdEmpresa)
{
    Integrar(QStringLiteral("nfce/v1/empresa/%s/regraFiscal/integracao"), AIdEmpresa);
}

void TCarvontelClientNFCeIntegracao::IntegrarIBPT(const QString &AUF)
{
    QString rota = QStringLiteral("nfce/v1/ibpt_create?limpar=true");
    // An empty AUF leaves out the uf parameter, while "SP" gives
    // "nfce/v1/ibpt_create?limpar=true&uf=SP".
    if (!AUF.isEmpty())
        rota += QStringLiteral("&uf=") + CarvontelHelpers::ValorQuery(AUF);
    // No verb is set, so the request's default applies, unlike the POST in Integrar.
    RequestNFCe()->Resource(rota);
    Execute();
}

void TCarvontelClientNFCeIntegracao::Integrar(const QString &AFormato, const QString &AIdEmpresa)
{
    // The single %s in AFormato takes the escaped company id.
    RequestNFCe()->POST()->Resource(Format(AFormato, CarvontelHelpers::Segmento(AIdEmpresa)));
    Execute();
}
