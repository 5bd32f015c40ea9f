/*
 * Reads companies from the carvontel_empresa table through the base's kept query. Listar selects
 * four columns of every row, and Buscar selects all columns of one id. Both set the statement and
 * let the base open it and map the rows with DataSetToObject, which fills the remaining fields
 * only when the result carries them.
 */
#include "app/NFCeUtil.DAO.Empresa.h"

#include <QLocale>

std::shared_ptr<INFCeUtilDAOEmpresa> TNFCeUtilDAOEmpresa::New(std::shared_ptr<INFCeUtilComponents> AComponents)
{
    return std::make_shared<TNFCeUtilDAOEmpresa>(std::move(AComponents));
}

TNFCeUtilDAOEmpresa::TNFCeUtilDAOEmpresa(std::shared_ptr<INFCeUtilComponents> AComponents)
    : TNFCeUtilDAOBase(std::move(AComponents))
{
}

TNFCeUtilModeloEmpresaList TNFCeUtilDAOEmpresa::Listar()
{
    Query()->SQL(QStringLiteral("select id, nome, nomeFantasia, numDocumento from carvontel_empresa"));
    return TNFCeUtilDAOBase::Listar();
}

std::optional<TNFCeUtilModeloEmpresa> TNFCeUtilDAOEmpresa::Buscar(const QString &AId)
{
    // The id is bound by name to the :id parameter rather than pasted into the text.
    Query()
        ->SQL(QStringLiteral("select id, nome, nomeFantasia, numDocumento, inscricaoEstadual, UF, CscHomId, CscHomCodigo,"))
        ->SQL(QStringLiteral("  CscProdId, CscProdCodigo, CertificadoSenha"))
        ->SQL(QStringLiteral("from carvontel_empresa"))
        ->SQL(QStringLiteral("where id = :id"))
        ->AddParam(QStringLiteral("id"), AId);
    return TNFCeUtilDAOBase::Buscar();
}

std::optional<TNFCeUtilModeloEmpresa> TNFCeUtilDAOEmpresa::DataSetToObject(TOPXDataSet &ADataSet)
{
    // No row means no model, so Buscar with an unknown id returns none and the base list skips the
    // row.
    if (ADataSet.IsEmpty() || ADataSet.Eof())
        return std::nullopt;
    TNFCeUtilModeloEmpresa empresa;
    QString id = ADataSet.FieldByName(QStringLiteral("Id")).AsString();
    // Braces are stripped and the id lowercased with the current locale, so "{AB-1}" becomes
    // "ab-1".
    id.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    empresa.Id = QLocale().toLower(id);
    empresa.Nome = ADataSet.FieldByName(QStringLiteral("Nome")).AsString();
    empresa.NomeFantasia = ADataSet.FieldByName(QStringLiteral("NomeFantasia")).AsString();
    empresa.NumDocumento = ADataSet.FieldByName(QStringLiteral("NumDocumento")).AsString();
    // Only the statement that reads one company brings the rest of the columns.
    if (ADataSet.FindField(QStringLiteral("UF"))) {
        empresa.InscricaoEstadual = ADataSet.FieldByName(QStringLiteral("InscricaoEstadual")).AsString();
        empresa.UF = ADataSet.FieldByName(QStringLiteral("UF")).AsString();
        empresa.CscHomId = ADataSet.FieldByName(QStringLiteral("CscHomId")).AsString();
        empresa.CscHomCodigo = ADataSet.FieldByName(QStringLiteral("CscHomCodigo")).AsString();
        empresa.CscProdId = ADataSet.FieldByName(QStringLiteral("CscProdId")).AsString();
        empresa.CscProdCodigo = ADataSet.FieldByName(QStringLiteral("CscProdCodigo")).AsString();
        empresa.CertificadoSenha = ADataSet.FieldByName(QStringLiteral("CertificadoSenha")).AsString();
    }
    return empresa;
}
