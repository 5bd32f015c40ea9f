#pragma once

#include <memory>

class TCarvontelClient;
class TCarvontelClientReportNFe;
class TCarvontelClientReportNFCe;

// The report family: printable reports made by the service from stored XML documents. Each
// client is made on first use with the root client as its parent and lives as long as this
// object.
class TCarvontelClientReport
{
public:
    // AParent: the root client, not owned.
    explicit TCarvontelClientReport(TCarvontelClient *AParent);
    ~TCarvontelClientReport();
    TCarvontelClientReport(const TCarvontelClientReport &) = delete;
    TCarvontelClientReport &operator=(const TCarvontelClientReport &) = delete;

    TCarvontelClientReportNFe &NFe();
    TCarvontelClientReportNFCe &NFCe();

private:
    TCarvontelClient *FParent;
    std::unique_ptr<TCarvontelClientReportNFe> FNFe;
    std::unique_ptr<TCarvontelClientReportNFCe> FNFCe;
};
