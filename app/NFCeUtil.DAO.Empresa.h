/*
 * Declares the company data-access object: the interface's list and lookup on top of the base
 * query, with a row mapping that replaces the base's, which maps nothing.
 */
#pragma once

#include "app/NFCeUtil.DAO.Base.h"
#include "app/NFCeUtil.DAO.Interfaces.h"

class TNFCeUtilDAOEmpresa final : public TNFCeUtilDAOBase<TNFCeUtilModeloEmpresa>, public INFCeUtilDAOEmpresa
{
public:
    static std::shared_ptr<INFCeUtilDAOEmpresa> New(std::shared_ptr<INFCeUtilComponents> AComponents);
    explicit TNFCeUtilDAOEmpresa(std::shared_ptr<INFCeUtilComponents> AComponents);

    TNFCeUtilModeloEmpresaList Listar() override;
    std::optional<TNFCeUtilModeloEmpresa> Buscar(const QString &AId) override;

protected:
    std::optional<TNFCeUtilModeloEmpresa> DataSetToObject(TOPXDataSet &ADataSet) override;
};
