/*
 * Declares the data access for a company's dead cloud messages, with public calls to pick the
 * company, remove the messages that match a note's keys and list the notes they describe, backed
 * by private query steps and a parser. It derives from enable_shared_from_this so that IdEmpresa
 * can return the object itself for chaining.
 */
#pragma once

#include "app/NFCeUtil.DAO.Base.h"
#include "app/NFCeUtil.DAO.Interfaces.h"

class TNFCeUtilDAOMensagemMorta final : public TNFCeUtilDAOBase<TNFCeUtilDAOSemModelo>,
                                        public INFCeUtilDAOMensagemMorta,
                                        public std::enable_shared_from_this<TNFCeUtilDAOMensagemMorta>
{
public:
    static std::shared_ptr<INFCeUtilDAOMensagemMorta> New(std::shared_ptr<INFCeUtilComponents> AComponents);
    explicit TNFCeUtilDAOMensagemMorta(std::shared_ptr<INFCeUtilComponents> AComponents);

    std::shared_ptr<INFCeUtilDAOMensagemMorta> IdEmpresa(const QString &AValue) override;
    bool Remover(const QString &AChaveEletronica, const QString &AChaveContingencia) override;
    TNFCeUtilModeloNotaEletronicaList Listar() override;

private:
    bool Existe(const QString &AChaveEletronica, const QString &AChaveContingencia);
    void ExcluirMensagens(const QString &AChaveEletronica, const QString &AChaveContingencia);
    // The statement's company and key condition with its parameters, after its first line.
    void CondicaoChaves(const QString &AChaveEletronica, const QString &AChaveContingencia);
    static std::optional<TNFCeUtilModeloNotaEletronica> MensagemToNota(const QString &AMensagem);

    // The company that every statement filters by; it stays empty until IdEmpresa is called.
    QString FIdEmpresa;
};
