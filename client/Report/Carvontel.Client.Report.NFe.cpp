/*
 * Both NF-e reports post to one base route, the CC-e one with "/cce" appended, and without the
 * extra header.
 */
#include "client/Report/Carvontel.Client.Report.NFe.h"

namespace
{
const QString kRotaNFe = QStringLiteral("carvontel_report/v1/nfe");
}

void TCarvontelClientReportNFe::GerarReportNFe()
{
    Gerar(kRotaNFe);
}

void TCarvontelClientReportNFe::GerarReportCCe()
{
    Gerar(kRotaNFe + QStringLiteral("/cce"));
}
