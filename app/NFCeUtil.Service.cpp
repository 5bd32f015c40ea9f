/*
 * Builds each service on the first call to its getter and returns that same instance afterwards.
 * State set on a service, such as the notes an import service has loaded, therefore survives
 * between calls.
 */
#include "app/NFCeUtil.Service.h"

#include "app/NFCeUtil.Service.DownloadXml.h"
#include "app/NFCeUtil.Service.ImportarNotasZeq.h"

std::shared_ptr<INFCeUtilService> TNFCeUtilService::New()
{
    return std::shared_ptr<TNFCeUtilService>(new TNFCeUtilService());
}

std::shared_ptr<INFCeUtilService> TNFCeUtilService::Components(std::shared_ptr<INFCeUtilComponents> AValue)
{
    FComponents = std::move(AValue);
    return shared_from_this();
}

std::shared_ptr<INFCeUtilService> TNFCeUtilService::DAOFactory(std::shared_ptr<INFCeUtilDAOFactory> AValue)
{
    FDAO = std::move(AValue);
    return shared_from_this();
}

std::shared_ptr<INFCeUtilServiceDownloadXml> TNFCeUtilService::DownloadXml()
{
    // The components and factory are handed over only at creation. Setting new ones on the hub
    // afterwards does not reach a service that already exists.
    if (!FDownloadXmlService)
        FDownloadXmlService = NewDownloadXml()->DAOFactory(FDAO)->Components(FComponents);
    return FDownloadXmlService;
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeq> TNFCeUtilService::ImportarNotasZeq()
{
    if (!FImportarNotasZeqService)
        FImportarNotasZeqService = NewImportarNotasZeq()->DAOFactory(FDAO)->Components(FComponents);
    return FImportarNotasZeqService;
}
