#pragma once

#include "app/NFCeUtil.Components.h"
#include "app/NFCeUtil.DAO.Interfaces.h"
#include "platform/DateTime.h"

#include <QString>
#include <memory>

// Writes the stored XML of every note of a company and period into one zip archive.
class INFCeUtilServiceDownloadXml
{
public:
    virtual ~INFCeUtilServiceDownloadXml() = default;
    virtual std::shared_ptr<INFCeUtilServiceDownloadXml> Components(std::shared_ptr<INFCeUtilComponents> AValue) = 0;
    virtual std::shared_ptr<INFCeUtilServiceDownloadXml> DAOFactory(std::shared_ptr<INFCeUtilDAOFactory> AValue) = 0;
    virtual std::shared_ptr<INFCeUtilServiceDownloadXml> IdEmpresa(const QString &AValue) = 0;
    // The full name of the archive to write.
    virtual std::shared_ptr<INFCeUtilServiceDownloadXml> FileName(const QString &AValue) = 0;
    virtual std::shared_ptr<INFCeUtilServiceDownloadXml> DataInicio(TDateTime AValue) = 0;
    virtual std::shared_ptr<INFCeUtilServiceDownloadXml> DataFim(TDateTime AValue) = 0;
    virtual void Executar() = 0;
};
