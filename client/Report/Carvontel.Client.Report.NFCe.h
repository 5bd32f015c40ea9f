#pragma once

#include "client/Report/Carvontel.Client.Report.Base.h"

// The DANFE of an NFC-e.
class TCarvontelClientReportNFCe : public TCarvontelClientReportBase<TCarvontelClientReportNFCe>
{
public:
    using TCarvontelClientReportBase::TCarvontelClientReportBase;

    // POST "carvontel_report/v1/nfce".
    void GerarReportNFCe();
};
