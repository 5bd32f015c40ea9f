#pragma once

#include "app/NFCeUtil.Components.h"
#include "app/NFCeUtil.DAO.Interfaces.h"

// Hands out the data-access objects, each made on first use and kept, and sets the company id
// on the note, content and dead-letter objects every time it hands them out.
class TNFCeUtilDAOFactory final : public INFCeUtilDAOFactory, public std::enable_shared_from_this<TNFCeUtilDAOFactory>
{
public:
    static std::shared_ptr<INFCeUtilDAOFactory> New(std::shared_ptr<INFCeUtilComponents> AComponents);
    explicit TNFCeUtilDAOFactory(std::shared_ptr<INFCeUtilComponents> AComponents);

    std::shared_ptr<INFCeUtilDAOFactory> IdEmpresa(const QString &AValue) override;
    std::shared_ptr<INFCeUtilDAOEmpresa> Empresa() override;
    std::shared_ptr<INFCeUtilDAONotaEletronica> NotaEletronica() override;
    std::shared_ptr<INFCeUtilDAONotaEletronicaContent> NotaEletronicaContent() override;
    std::shared_ptr<INFCeUtilDAOMensagemMorta> MensagemMorta() override;

private:
    std::shared_ptr<INFCeUtilComponents> FComponents;
    QString FIdEmpresa;
    std::shared_ptr<INFCeUtilDAOEmpresa> FEmpresaDAO;
    std::shared_ptr<INFCeUtilDAONotaEletronica> FNotaEletronicaDAO;
    std::shared_ptr<INFCeUtilDAONotaEletronicaContent> FNotaEletronicaContentDAO;
    std::shared_ptr<INFCeUtilDAOMensagemMorta> FMensagemMortaDAO;
};

std::shared_ptr<INFCeUtilDAOFactory> NewDAOFactory(std::shared_ptr<INFCeUtilComponents> AComponents);
