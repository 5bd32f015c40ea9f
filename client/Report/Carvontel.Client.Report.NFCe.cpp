/*
 * Asks for an NFC-e report, with the JSON type also sent as its own header.
 */
#include "client/Report/Carvontel.Client.Report.NFCe.h"

void TCarvontelClientReportNFCe::GerarReportNFCe()
{
    Gerar(QStringLiteral("carvontel_report/v1/nfce"), true);
}
