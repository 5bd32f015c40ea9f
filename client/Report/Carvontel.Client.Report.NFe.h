#pragma once

#include "client/Report/Carvontel.Client.Report.Base.h"

// Printouts of an NF-e: the DANFE and the correction letter (CC-e).
class TCarvontelClientReportNFe : public TCarvontelClientReportBase<TCarvontelClientReportNFe>
{
public:
    using TCarvontelClientReportBase::TCarvontelClientReportBase;

    // POST "carvontel_report/v1/nfe".
    void GerarReportNFe();
    // POST "carvontel_report/v1/nfe/cce".
    void GerarReportCCe();
};
