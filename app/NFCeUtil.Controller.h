#pragma once

#include "app/NFCeUtil.Components.h"
#include "app/NFCeUtil.DAO.Interfaces.h"
#include "app/NFCeUtil.Service.h"

#include <memory>

// The window's one way into the utility: one component hub, one data-access factory and one
// service hub for the window's life, each made on first use.
class INFCeUtilController
{
public:
    virtual ~INFCeUtilController() = default;
    virtual std::shared_ptr<INFCeUtilComponents> Components() = 0;
    virtual std::shared_ptr<INFCeUtilDAOFactory> DAOFactory() = 0;
    virtual std::shared_ptr<INFCeUtilService> Service() = 0;
};

class TNFCeUtilController final : public INFCeUtilController
{
public:
    static std::shared_ptr<INFCeUtilController> New();

    std::shared_ptr<INFCeUtilComponents> Components() override;
    std::shared_ptr<INFCeUtilDAOFactory> DAOFactory() override;
    std::shared_ptr<INFCeUtilService> Service() override;

private:
    TNFCeUtilController() = default;

    std::shared_ptr<INFCeUtilComponents> FComponents;
    std::shared_ptr<INFCeUtilDAOFactory> FDAO;
    std::shared_ptr<INFCeUtilService> FService;
};
