/*
 * Holds the NF-e and NFC-e report clients in unique_ptr fields, hands each out through
 * CarvontelHelpers::Membro with the root pointer, and resets NF-e before NFC-e on destruction.
 */
#include "client/Report/Carvontel.Client.Report.h"

#include "client/Carvontel.Client.Helpers.h"
#include "client/Report/Carvontel.Client.Report.NFCe.h"
#include "client/Report/Carvontel.Client.Report.NFe.h"

TCarvontelClientReport::TCarvontelClientReport(TCarvontelClient *AParent)
    : FParent(AParent)
{
}

TCarvontelClientReport::~TCarvontelClientReport()
{
    // In field order.
    FNFe.reset();
    FNFCe.reset();
}

TCarvontelClientReportNFe &TCarvontelClientReport::NFe()
{
    return CarvontelHelpers::Membro(FNFe, FParent);
}

TCarvontelClientReportNFCe &TCarvontelClientReport::NFCe()
{
    return CarvontelHelpers::Membro(FNFCe, FParent);
}
