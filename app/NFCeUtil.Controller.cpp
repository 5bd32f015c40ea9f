/*
 * The controller's three hubs are built lazily, and DAOFactory and Service both go through
 * Components, so all three share one component hub whichever is called first.
 */
#include "app/NFCeUtil.Controller.h"

#include "app/NFCeUtil.DAO.Factory.h"

std::shared_ptr<INFCeUtilController> TNFCeUtilController::New()
{
    return std::shared_ptr<TNFCeUtilController>(new TNFCeUtilController());
}

std::shared_ptr<INFCeUtilComponents> TNFCeUtilController::Components()
{
    if (!FComponents)
        FComponents = TNFCeUtilComponents::New();
    return FComponents;
}

std::shared_ptr<INFCeUtilDAOFactory> TNFCeUtilController::DAOFactory()
{
    if (!FDAO)
        FDAO = NewDAOFactory(Components());
    return FDAO;
}

std::shared_ptr<INFCeUtilService> TNFCeUtilController::Service()
{
    if (!FService)
        FService = TNFCeUtilService::New()->DAOFactory(DAOFactory())->Components(Components());
    return FService;
}
