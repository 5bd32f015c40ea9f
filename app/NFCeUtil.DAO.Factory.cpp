/*
 * Hands out data-access objects that share one component hub, each created once and kept. The
 * note, content and dead-letter objects get the factory's current company id at every hand-out, so
 * IdEmpresa has to be called before asking for them. The company object gets none. The content
 * object reports each save back, so the note object drops any XML it read ahead for that key.
 */
#include "app/NFCeUtil.DAO.Factory.h"

#include "app/NFCeUtil.DAO.Empresa.h"
#include "app/NFCeUtil.DAO.MensagemMorta.h"
#include "app/NFCeUtil.DAO.NotaEletronica.h"
#include "app/NFCeUtil.DAO.NotaEletronicaContent.h"

std::shared_ptr<INFCeUtilDAOFactory> NewDAOFactory(std::shared_ptr<INFCeUtilComponents> AComponents)
{
    return TNFCeUtilDAOFactory::New(std::move(AComponents));
}

std::shared_ptr<INFCeUtilDAOFactory> TNFCeUtilDAOFactory::New(std::shared_ptr<INFCeUtilComponents> AComponents)
{
    return std::make_shared<TNFCeUtilDAOFactory>(std::move(AComponents));
}

TNFCeUtilDAOFactory::TNFCeUtilDAOFactory(std::shared_ptr<INFCeUtilComponents> AComponents)
    : FComponents(std::move(AComponents))
{
}

std::shared_ptr<INFCeUtilDAOFactory> TNFCeUtilDAOFactory::IdEmpresa(const QString &AValue)
{
    FIdEmpresa = AValue;
    return shared_from_this();
}

std::shared_ptr<INFCeUtilDAOEmpresa> TNFCeUtilDAOFactory::Empresa()
{
    if (!FEmpresaDAO)
        FEmpresaDAO = TNFCeUtilDAOEmpresa::New(FComponents);
    return FEmpresaDAO;
}

std::shared_ptr<INFCeUtilDAONotaEletronica> TNFCeUtilDAOFactory::NotaEletronica()
{
    if (!FNotaEletronicaDAO)
        FNotaEletronicaDAO = TNFCeUtilDAONotaEletronica::New(FComponents);
    return FNotaEletronicaDAO->IdEmpresa(FIdEmpresa);
}

std::shared_ptr<INFCeUtilDAONotaEletronicaContent> TNFCeUtilDAOFactory::NotaEletronicaContent()
{
    if (!FNotaEletronicaContentDAO) {
        auto content = std::make_shared<TNFCeUtilDAONotaEletronicaContent>(FComponents);
        // A note's XML stored while a download reads ahead (the log lets the window run other
        // actions meanwhile) reaches the archive as stored, not as it was read before the save.
        content->AoSalvar([fabrica = weak_from_this()](const QString &AChaveEletronica) {
            // With no note object created yet there is nothing read ahead to forget.
            if (const auto self = fabrica.lock(); self && self->FNotaEletronicaDAO)
                self->FNotaEletronicaDAO->EsquecerXml(AChaveEletronica);
        });
        FNotaEletronicaContentDAO = content;
    }
    return FNotaEletronicaContentDAO->IdEmpresa(FIdEmpresa);
}

std::shared_ptr<INFCeUtilDAOMensagemMorta> TNFCeUtilDAOFactory::MensagemMorta()
{
    if (!FMensagemMortaDAO)
        FMensagemMortaDAO = TNFCeUtilDAOMensagemMorta::New(FComponents);
    return FMensagemMortaDAO->IdEmpresa(FIdEmpresa);
}
