#include "app/NFCeUtil.DAO.NotaEletronicaContent.h"

#include "db/OPXConn.SqlParams.h"

std::shared_ptr<INFCeUtilDAONotaEletronicaContent> TNFCeUtilDAONotaEletronicaContent::New(
    std::shared_ptr<INFCeUtilComponents> AComponents)
{
    return std::make_shared<TNFCeUtilDAONotaEletronicaContent>(std::move(AComponents));
}

TNFCeUtilDAONotaEletronicaContent::TNFCeUtilDAONotaEletronicaContent(std::shared_ptr<INFCeUtilComponents> AComponents)
    : TNFCeUtilDAOBase(std::move(AComponents))
{
}

std::shared_ptr<INFCeUtilDAONotaEletronicaContent> TNFCeUtilDAONotaEletronicaContent::IdEmpresa(const QString &AValue)
{
    FIdEmpresa = AValue;
    return shared_from_this();
}

QString TNFCeUtilDAONotaEletronicaContent::Base64Mime(const QByteArray &ABytes)
{
    const QByteArray base64 = ABytes.toBase64();
    QString result;
    result.reserve(base64.size() + base64.size() / 38 + 2);
    for (qsizetype i = 0; i < base64.size(); i += 76) {
        if (i > 0)
            result += QLatin1String("\r\n");
        result += QLatin1String(base64.mid(i, 76));
    }
    return result;
}

void TNFCeUtilDAONotaEletronicaContent::Salvar(const QString &AChaveEletronica, const QString &AXml)
{
    // Before the statement: a save that fails may still have reached the row.
    if (FAoSalvar)
        FAoSalvar(AChaveEletronica);
    const QString content64 = Base64Mime(AXml.toUtf8());
    auto query = Query();
    query->SQL(QStringLiteral("MERGE INTO nfce_notaeletronica_content AS target"))
        ->SQL(QStringLiteral("USING (SELECT :idEmpresa AS idEmpresa, :chaveEletronica AS chaveEletronica) AS source"))
        ->SQL(QStringLiteral("ON target.idEmpresa = source.idEmpresa AND target.chaveEletronica = source.chaveEletronica"))
        ->SQL(QStringLiteral("WHEN MATCHED THEN UPDATE SET xmlContent64 = :xmlContent64"))
        ->SQL(QStringLiteral("WHEN NOT MATCHED THEN INSERT (idEmpresa, chaveEletronica, xmlContent64)"))
        ->SQL(QStringLiteral("  VALUES (:idEmpresa, :chaveEletronica, :xmlContent64);"))
        ->AddParam(QStringLiteral("idEmpresa"), FIdEmpresa)
        ->AddParam(QStringLiteral("chaveEletronica"), AChaveEletronica);
    // The content is always the Base64 text itself: an empty XML is stored as empty text, never
    // turned into NULL by the empty-value rule, and the column takes text of any length.
    query->Params()->AddParam(QStringLiteral("xmlContent64"), content64, false)->DataType(TFieldType::ftWideMemo);
    query->ExecSQL();
}
