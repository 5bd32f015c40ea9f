#pragma once

#include "app/NFCeUtil.DAO.Base.h"
#include "app/NFCeUtil.DAO.Interfaces.h"

class TNFCeUtilDAONotaEletronica final : public TNFCeUtilDAOBase<TNFCeUtilModeloNotaEletronica>,
                                         public INFCeUtilDAONotaEletronica,
                                         public std::enable_shared_from_this<TNFCeUtilDAONotaEletronica>
{
public:
    static std::shared_ptr<INFCeUtilDAONotaEletronica> New(std::shared_ptr<INFCeUtilComponents> AComponents);
    explicit TNFCeUtilDAONotaEletronica(std::shared_ptr<INFCeUtilComponents> AComponents);

    std::shared_ptr<INFCeUtilDAONotaEletronica> IdEmpresa(const QString &AValue) override;
    TNFCeUtilModeloNotaEletronicaList Listar(TDateTime ADataInicio, TDateTime ADataFim) override;
    TNFCeUtilModeloNotaEletronicaList ListarAutorizadasContingencia(TDateTime ADataInicio, TDateTime ADataFim) override;
    TNFCeUtilModeloNotaEletronicaList ListarAutorizadas(TDateTime ADataInicio, TDateTime ADataFim) override;
    QString XmlContent(const QString &AChaveEletronica) override;
    std::optional<QByteArray> XmlStream(const QString &AChaveEletronica) override;

protected:
    std::optional<TNFCeUtilModeloNotaEletronica> DataSetToObject(TOPXDataSet &ADataSet) override;

private:
    TNFCeUtilModeloNotaEletronicaList ListarPeriodo(const QStringList &AFiltros, TDateTime ADataInicio,
                                                    TDateTime ADataFim);
    // The stored XML's bytes, decoded from Base64, without line breaks.
    QByteArray XmlBytes(const QString &AChaveEletronica);

    QString FIdEmpresa;
};
