#include "app/NFCeUtil.DAO.NotaEletronica.h"

#include "platform/Text.h"
#include "platform/TextFile.h"

std::shared_ptr<INFCeUtilDAONotaEletronica> TNFCeUtilDAONotaEletronica::New(
    std::shared_ptr<INFCeUtilComponents> AComponents)
{
    return std::make_shared<TNFCeUtilDAONotaEletronica>(std::move(AComponents));
}

TNFCeUtilDAONotaEletronica::TNFCeUtilDAONotaEletronica(std::shared_ptr<INFCeUtilComponents> AComponents)
    : TNFCeUtilDAOBase(std::move(AComponents))
{
}

std::shared_ptr<INFCeUtilDAONotaEletronica> TNFCeUtilDAONotaEletronica::IdEmpresa(const QString &AValue)
{
    FIdEmpresa = AValue;
    return shared_from_this();
}

TNFCeUtilModeloNotaEletronicaList TNFCeUtilDAONotaEletronica::Listar(TDateTime ADataInicio, TDateTime ADataFim)
{
    return ListarPeriodo({}, ADataInicio, ADataFim);
}

TNFCeUtilModeloNotaEletronicaList TNFCeUtilDAONotaEletronica::ListarAutorizadasContingencia(TDateTime ADataInicio,
                                                                                         TDateTime ADataFim)
{
    return ListarPeriodo({QStringLiteral("and situacao = 'AUTORIZADA'"),
                          QStringLiteral("and chaveContingencia is not null"),
                          QStringLiteral("and chaveContingencia <> ''")},
                         ADataInicio, ADataFim);
}

TNFCeUtilModeloNotaEletronicaList TNFCeUtilDAONotaEletronica::ListarAutorizadas(TDateTime ADataInicio,
                                                                              TDateTime ADataFim)
{
    return ListarPeriodo({QStringLiteral("and situacao = 'AUTORIZADA'")}, ADataInicio, ADataFim);
}

TNFCeUtilModeloNotaEletronicaList TNFCeUtilDAONotaEletronica::ListarPeriodo(const QStringList &AFiltros,
                                                                          TDateTime ADataInicio, TDateTime ADataFim)
{
    auto query = Query();
    query->SQL(QStringLiteral("select idEmpresa, rp, serie, numeroNota, dataEmissao, valorTotal, chaveEletronica, situacao,"))
        ->SQL(QStringLiteral("  ambiente, chaveContingencia, pathXml, pathXmlEnvio"))
        ->SQL(QStringLiteral("from nfce_notaeletronica"))
        ->SQL(QStringLiteral("where idEmpresa = :idEmpresa"));
    for (const QString &filtro : AFiltros)
        query->SQL(filtro);
    // Whole days: from the start of the first to the last millisecond of the last.
    query->SQL(QStringLiteral("and dataEmissao >= :dataInicio"))
        ->SQL(QStringLiteral("and dataEmissao <= :dataFim"))
        ->SQL(QStringLiteral("order by numeroNota"))
        ->AddParam(QStringLiteral("idEmpresa"), FIdEmpresa)
        ->AddParam(QStringLiteral("dataInicio"), DateOf(ADataInicio))
        ->AddParam(QStringLiteral("dataFim"), TDateTime(DateOf(ADataFim).Value + EncodeTime(23, 59, 59, 999).Value));
    return TNFCeUtilDAOBase::Listar();
}

std::optional<TNFCeUtilModeloNotaEletronica> TNFCeUtilDAONotaEletronica::DataSetToObject(TOPXDataSet &ADataSet)
{
    if (ADataSet.IsEmpty() || ADataSet.Eof())
        return std::nullopt;
    TNFCeUtilModeloNotaEletronica nota;
    nota.IdEmpresa = ADataSet.FieldByName(QStringLiteral("IdEmpresa")).AsString();
    nota.NumeroRP = ADataSet.FieldByName(QStringLiteral("RP")).AsString();
    nota.Serie = ADataSet.FieldByName(QStringLiteral("Serie")).AsString();
    nota.NumeroNota = ADataSet.FieldByName(QStringLiteral("NumeroNota")).AsFloat();
    nota.DataEmissao = ADataSet.FieldByName(QStringLiteral("DataEmissao")).AsDateTime();
    nota.ValorTotal = ADataSet.FieldByName(QStringLiteral("ValorTotal")).AsFloat();
    nota.ChaveEletronica = ADataSet.FieldByName(QStringLiteral("ChaveEletronica")).AsString();
    StrToSituacaoNotaEletronica(nota.Situacao, ADataSet.FieldByName(QStringLiteral("Situacao")).AsString());
    StrToAmbiente(nota.Ambiente, ADataSet.FieldByName(QStringLiteral("Ambiente")).AsString());
    nota.ChaveContingencia = ADataSet.FieldByName(QStringLiteral("ChaveContingencia")).AsString();
    nota.PathXml = ADataSet.FieldByName(QStringLiteral("PathXml")).AsString();
    nota.PathXmlEnvio = ADataSet.FieldByName(QStringLiteral("PathXmlEnvio")).AsString();
    return nota;
}

QByteArray TNFCeUtilDAONotaEletronica::XmlBytes(const QString &AChaveEletronica)
{
    Query()
        ->SQL(QStringLiteral("select xmlContent64 from nfce_notaeletronica_content"))
        ->SQL(QStringLiteral("where idEmpresa = :idEmpresa"))
        ->SQL(QStringLiteral("and chaveEletronica = :chaveEletronica"))
        ->AddParam(QStringLiteral("idEmpresa"), FIdEmpresa)
        ->AddParam(QStringLiteral("chaveEletronica"), AChaveEletronica);
    const std::unique_ptr<TOPXDataSet> dataSet = Query()->OpenDataSet();
    QString content64;
    if (!dataSet->IsEmpty() && !dataSet->Eof())
        content64 = dataSet->FieldByName(QStringLiteral("xmlContent64")).AsString();
    // Line breaks inside the Base64 are skipped by the decoder.
    QByteArray bytes = QByteArray::fromBase64(content64.toLatin1());
    bytes.replace('\n', QByteArray()).replace('\r', QByteArray());
    return bytes;
}

QString TNFCeUtilDAONotaEletronica::XmlContent(const QString &AChaveEletronica)
{
    // The content is written as UTF-8; older rows of the point-of-sale side may hold Windows-1252.
    return DecodeText(XmlBytes(AChaveEletronica));
}

std::optional<QByteArray> TNFCeUtilDAONotaEletronica::XmlStream(const QString &AChaveEletronica)
{
    const QByteArray bytes = XmlBytes(AChaveEletronica);
    if (Trim(DecodeText(bytes)).isEmpty())
        return std::nullopt;
    return bytes;
}
