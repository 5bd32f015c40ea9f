#pragma once

#include "app/NFCeUtil.DAO.Base.h"
#include "app/NFCeUtil.DAO.Interfaces.h"

#include <QHash>

// The per-note XML read goes out many times in a row: its query keeps its preparation (where the
// layer prepares statements, as for the utility's SQL Server), so it is prepared once and run again
// for each key while the link it was prepared on lasts, instead of being prepared, described and
// dropped for every note.
class TNFCeUtilDAONotaEletronica final : public TNFCeUtilDAOBase<TNFCeUtilModeloNotaEletronica>,
                                         public INFCeUtilDAONotaEletronica,
                                         public std::enable_shared_from_this<TNFCeUtilDAONotaEletronica>
{
public:
    static std::shared_ptr<INFCeUtilDAONotaEletronica> New(std::shared_ptr<INFCeUtilComponents> AComponents);
    explicit TNFCeUtilDAONotaEletronica(std::shared_ptr<INFCeUtilComponents> AComponents);
    ~TNFCeUtilDAONotaEletronica() override;

    std::shared_ptr<INFCeUtilDAONotaEletronica> IdEmpresa(const QString &AValue) override;
    TNFCeUtilModeloNotaEletronicaList Listar(TDateTime ADataInicio, TDateTime ADataFim) override;
    TNFCeUtilModeloNotaEletronicaList ListarAutorizadasContingencia(TDateTime ADataInicio, TDateTime ADataFim) override;
    TNFCeUtilModeloNotaEletronicaList ListarAutorizadas(TDateTime ADataInicio, TDateTime ADataFim) override;
    QString XmlContent(const QString &AChaveEletronica) override;
    std::optional<QByteArray> XmlStream(const QString &AChaveEletronica) override;
    void AnteciparXml(const QStringList &AChavesEletronicas) override;
    void EsquecerXml(const QString &AChaveEletronica) override;

    // How many times the per-note XML read was prepared: once per link it runs on.
    int PreparacoesLeituraXml() const { return FLeituraXml ? FLeituraXml->Preparations() : 0; }

protected:
    std::optional<TNFCeUtilModeloNotaEletronica> DataSetToObject(TOPXDataSet &ADataSet) override;

private:
    TNFCeUtilModeloNotaEletronicaList ListarPeriodo(const QStringList &AFiltros, TDateTime ADataInicio,
                                                    TDateTime ADataFim);
    // The stored XML's bytes, decoded from Base64, without line breaks.
    QByteArray XmlBytes(const QString &AChaveEletronica);
    // The stored Base64 text of the note, empty when there is none.
    QString Conteudo64(const QString &AChaveEletronica);

    QString FIdEmpresa;
    // What AnteciparXml read: the stored Base64 text by key, of the company FAntecipadosEmpresa;
    // each is taken by the one XmlStream call it was read for.
    QHash<QString, QString> FAntecipados;
    QString FAntecipadosEmpresa;
    std::shared_ptr<IOPXQuery> FLeituraXml;
};
