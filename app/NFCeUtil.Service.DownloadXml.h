#pragma once

#include "app/NFCeUtil.Service.DownloadXml.Interfaces.h"

#include <QByteArray>
#include <QString>

class TNFCeUtilServiceDownloadXmlZip;

class TNFCeUtilServiceDownloadXml final : public INFCeUtilServiceDownloadXml,
                                          public std::enable_shared_from_this<TNFCeUtilServiceDownloadXml>
{
public:
    static std::shared_ptr<INFCeUtilServiceDownloadXml> New();
    ~TNFCeUtilServiceDownloadXml() override;

    std::shared_ptr<INFCeUtilServiceDownloadXml> Components(std::shared_ptr<INFCeUtilComponents> AValue) override;
    std::shared_ptr<INFCeUtilServiceDownloadXml> DAOFactory(std::shared_ptr<INFCeUtilDAOFactory> AValue) override;
    std::shared_ptr<INFCeUtilServiceDownloadXml> IdEmpresa(const QString &AValue) override;
    std::shared_ptr<INFCeUtilServiceDownloadXml> FileName(const QString &AValue) override;
    std::shared_ptr<INFCeUtilServiceDownloadXml> DataInicio(TDateTime AValue) override;
    std::shared_ptr<INFCeUtilServiceDownloadXml> DataFim(TDateTime AValue) override;
    // Writes the archive to a temporary file beside the target, each XML compressed and let go as
    // it is added, so memory stays flat however long the period; the file takes the target's
    // name only once the archive is complete, so a failure on the way leaves an existing file of
    // that name as it was.
    void Executar() override;

    // Whether a note's key can name an archive entry: one plain file name that no extracting
    // tool would place outside the folder it extracts into, short enough for a zip entry's name.
    static bool NomeDeEntradaValido(const QString &AChaveEletronica);
    // The archive entry of a note's key.
    static QString NomeDaEntrada(const QString &AChaveEletronica);

private:
    TNFCeUtilServiceDownloadXml();
    TNFCeUtilModeloNotaEletronicaList CarregarNotasPeriodo(const QString &AIdEmpresa, TDateTime ADataInicio,
                                                           TDateTime ADataFim);
    void AdicionarXmls(const QString &AIdEmpresa, const TNFCeUtilModeloNotaEletronicaList &ANotas, TNFCeUtilServiceDownloadXmlZip &AZip);
    void SalvarZip(TNFCeUtilServiceDownloadXmlZip &AZip, const QString &AFileName);

    std::shared_ptr<INFCeUtilComponents> FComponents;
    std::shared_ptr<INFCeUtilDAOFactory> FDAO;
    TNFCeUtilModeloNotaEletronicaList FNotas;
    QString FIdEmpresa;
    TDateTime FDataInicio;
    TDateTime FDataFim;
    QString FFileName;
};

std::shared_ptr<INFCeUtilServiceDownloadXml> NewDownloadXml();
