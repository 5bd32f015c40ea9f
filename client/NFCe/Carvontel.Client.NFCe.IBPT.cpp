/*
 * Fetches one version of the IBPT table as raw zip bytes over the NFC-e request and leaves the
 * answer unparsed.
 */
#include "client/NFCe/Carvontel.Client.NFCe.IBPT.h"

#include "client/Carvontel.Client.Helpers.h"

QByteArray TCarvontelClientNFCeIBPT::Download(const QString &AVersao)
{
    RequestNFCe()
        ->Resource(QStringLiteral("nfce/v1/ibpt?versao=") + CarvontelHelpers::ValorQuery(AVersao))
        ->Accept(QStringLiteral("application/zip"));
    Execute();
    return FResponse->GetBytes();
}
