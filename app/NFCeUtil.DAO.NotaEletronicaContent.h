#pragma once

#include "app/NFCeUtil.DAO.Base.h"
#include "app/NFCeUtil.DAO.Interfaces.h"

#include <functional>

class TNFCeUtilDAONotaEletronicaContent final : public TNFCeUtilDAOBase<TNFCeUtilDAOSemModelo>,
                                                public INFCeUtilDAONotaEletronicaContent,
                                                public std::enable_shared_from_this<TNFCeUtilDAONotaEletronicaContent>
{
public:
    static std::shared_ptr<INFCeUtilDAONotaEletronicaContent> New(std::shared_ptr<INFCeUtilComponents> AComponents);
    explicit TNFCeUtilDAONotaEletronicaContent(std::shared_ptr<INFCeUtilComponents> AComponents);

    std::shared_ptr<INFCeUtilDAONotaEletronicaContent> IdEmpresa(const QString &AValue) override;
    void Salvar(const QString &AChaveEletronica, const QString &AXml) override;
    // Called with the key before each save: what was read ahead of the note's XML must not
    // outlive it.
    void AoSalvar(std::function<void(const QString &AChaveEletronica)> AValue) { FAoSalvar = std::move(AValue); }

    // Base64 in lines of 76 characters separated by CR LF, no break after the last line.
    static QString Base64Mime(const QByteArray &ABytes);

private:
    QString FIdEmpresa;
    std::function<void(const QString &)> FAoSalvar;
};
