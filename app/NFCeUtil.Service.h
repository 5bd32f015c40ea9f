/*
 * Declares the service hub interface and its only implementation. The implementation keeps the
 * components and data-access factory it is given, along with the service instances it creates from
 * them.
 */
#pragma once

#include "app/NFCeUtil.Components.h"
#include "app/NFCeUtil.DAO.Interfaces.h"
#include "app/NFCeUtil.Service.DownloadXml.Interfaces.h"
#include "app/NFCeUtil.Service.ImportarNotasZeq.Interfaces.h"

#include <memory>

// The utility's services, each made on first use with the hub's components and data-access
// factory, and kept.
class INFCeUtilService
{
public:
    virtual ~INFCeUtilService() = default;
    virtual std::shared_ptr<INFCeUtilService> Components(std::shared_ptr<INFCeUtilComponents> AValue) = 0;
    virtual std::shared_ptr<INFCeUtilService> DAOFactory(std::shared_ptr<INFCeUtilDAOFactory> AValue) = 0;
    virtual std::shared_ptr<INFCeUtilServiceDownloadXml> DownloadXml() = 0;
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeq> ImportarNotasZeq() = 0;
};

class TNFCeUtilService final : public INFCeUtilService, public std::enable_shared_from_this<TNFCeUtilService>
{
public:
    // The only way to build one, so it always lives in a shared_ptr as shared_from_this requires.
    static std::shared_ptr<INFCeUtilService> New();

    std::shared_ptr<INFCeUtilService> Components(std::shared_ptr<INFCeUtilComponents> AValue) override;
    std::shared_ptr<INFCeUtilService> DAOFactory(std::shared_ptr<INFCeUtilDAOFactory> AValue) override;
    std::shared_ptr<INFCeUtilServiceDownloadXml> DownloadXml() override;
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> ImportarNotasZeq() override;

private:
    TNFCeUtilService() = default;

    std::shared_ptr<INFCeUtilComponents> FComponents;
    std::shared_ptr<INFCeUtilDAOFactory> FDAO;
    // Empty until DownloadXml is first called.
    std::shared_ptr<INFCeUtilServiceDownloadXml> FDownloadXmlService;
    // Empty until ImportarNotasZeq is first called. The window's check-then-process action relies
    // on getting this same instance back.
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> FImportarNotasZeqService;
};
