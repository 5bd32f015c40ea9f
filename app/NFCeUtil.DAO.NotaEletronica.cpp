#include "app/NFCeUtil.DAO.NotaEletronica.h"

#include "db/OPXConn.SqlConnection.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace
{
const QStringList kLeituraXml{QStringLiteral("select xmlContent64 from nfce_notaeletronica_content"),
                              QStringLiteral("where idEmpresa = :idEmpresa"),
                              QStringLiteral("and chaveEletronica = :chaveEletronica")};
// The same statement as a preparing driver takes it, lines ended as the layer ends them.
const QString kLeituraXmlPreparada = QStringLiteral("select xmlContent64 from nfce_notaeletronica_content\r\n"
                                                    "where idEmpresa = ?\r\n"
                                                    "and chaveEletronica = ?\r\n");
} // namespace

// The statement, the link it was prepared on, and that link's connection.
struct TNFCeUtilDAONotaEletronica::TLeituraPreparada
{
    std::weak_ptr<IOPXConnection> Conexao;
    quint64 Link = 0;
    QSqlQuery Query;
};

std::shared_ptr<INFCeUtilDAONotaEletronica> TNFCeUtilDAONotaEletronica::New(
    std::shared_ptr<INFCeUtilComponents> AComponents)
{
    return std::make_shared<TNFCeUtilDAONotaEletronica>(std::move(AComponents));
}

TNFCeUtilDAONotaEletronica::TNFCeUtilDAONotaEletronica(std::shared_ptr<INFCeUtilComponents> AComponents)
    : TNFCeUtilDAOBase(std::move(AComponents))
{
}

TNFCeUtilDAONotaEletronica::~TNFCeUtilDAONotaEletronica() = default;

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

void TNFCeUtilDAONotaEletronica::AnteciparXml(const QStringList &AChavesEletronicas)
{
    FAntecipados.clear();
    FAntecipadosEmpresa = FIdEmpresa;
    if (AChavesEletronicas.isEmpty())
        return;
    auto query = Query();
    query->SQL(QStringLiteral("select chaveEletronica, xmlContent64 from nfce_notaeletronica_content"))
        ->SQL(QStringLiteral("where idEmpresa = :idEmpresa"))
        ->AddParam(QStringLiteral("idEmpresa"), FIdEmpresa);
    QStringList marcas;
    for (int i = 0; i < AChavesEletronicas.size(); ++i) {
        const QString nome = QStringLiteral("c%1").arg(i);
        marcas << QLatin1Char(':') + nome;
        query->AddParam(nome, AChavesEletronicas[i]);
    }
    query->SQL(QStringLiteral("and chaveEletronica in (%1)").arg(marcas.join(QStringLiteral(", "))));
    const std::unique_ptr<TOPXDataSet> dataSet = query->OpenDataSet();
    // Only a key exactly as asked for is kept: the server may match keys more loosely (SQL Server's
    // collations ignore letter case and trailing blanks), and such a key goes on to its own read,
    // which finds what it always found. The first row of a key counts, as in that read.
    const QSet<QString> pedidas(AChavesEletronicas.cbegin(), AChavesEletronicas.cend());
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        const QString chave = dataSet->FieldByName(QStringLiteral("chaveEletronica")).AsString();
        if (pedidas.contains(chave) && !FAntecipados.contains(chave))
            FAntecipados.insert(chave, dataSet->FieldByName(QStringLiteral("xmlContent64")).AsString());
    }
}

QString TNFCeUtilDAONotaEletronica::Conteudo64(const QString &AChaveEletronica)
{
    // The connection component reconnects a link that was lost since the last statement.
    const std::shared_ptr<IOPXConnection> connection = FComponents->Connection()->Connection();
    TOPXSqlConnection *sql = connection ? connection->Connection() : nullptr;
    // The layer writes PostgreSQL's values into the text and prepares nothing; the other engines
    // it prepares for run in the tests only.
    if (sql && sql->Database().driverName() == QLatin1String("QODBC"))
        return Conteudo64Preparado(connection, AChaveEletronica);

    auto query = Query();
    for (const QString &linha : kLeituraXml)
        query->SQL(linha);
    query->AddParam(QStringLiteral("idEmpresa"), FIdEmpresa)->AddParam(QStringLiteral("chaveEletronica"), AChaveEletronica);
    const std::unique_ptr<TOPXDataSet> dataSet = query->OpenDataSet();
    if (dataSet->IsEmpty() || dataSet->Eof())
        return {};
    return dataSet->FieldByName(QStringLiteral("xmlContent64")).AsString();
}

QString TNFCeUtilDAONotaEletronica::Conteudo64Preparado(const std::shared_ptr<IOPXConnection> &AConnection,
                                                       const QString &AChaveEletronica)
{
    TOPXSqlConnection &sql = *AConnection->Connection();
    sql.CheckTransactionNotLost();
    // A statement prepared on a link that has since been closed (and perhaps made anew) is gone
    // with it.
    if (FLeitura && (FLeitura->Conexao.lock() != AConnection || FLeitura->Link != sql.LinkSerial()))
        FLeitura.reset();
    try {
        if (!FLeitura) {
            auto leitura = std::make_unique<TLeituraPreparada>();
            leitura->Conexao = AConnection;
            leitura->Link = sql.LinkSerial();
            leitura->Query = QSqlQuery(sql.Database());
            leitura->Query.setForwardOnly(true);
            if (!leitura->Query.prepare(kLeituraXmlPreparada))
                sql.RaiseError(leitura->Query.lastError(), leitura->Query.result());
            FLeitura = std::move(leitura);
            ++FPreparacoes;
        }
        QSqlQuery &query = FLeitura->Query;
        sql.BeforeStatement();
        // Qt binds a null text as NULL: an empty key or company stays text.
        query.bindValue(0, FIdEmpresa.isNull() ? QString(QLatin1String("")) : FIdEmpresa);
        query.bindValue(1, AChaveEletronica.isNull() ? QString(QLatin1String("")) : AChaveEletronica);
        if (!query.exec())
            sql.RaiseError(query.lastError(), query.result());
        QString content64;
        if (query.next())
            content64 = query.value(0).toString();
        else if (query.lastError().isValid())
            sql.RaiseError(query.lastError(), query.result());
        // Some drivers (FreeTDS) allow one open result on the link: done with this one.
        query.finish();
        return content64;
    } catch (...) {
        // Whatever failed, the next read starts from a statement prepared afresh.
        FLeitura.reset();
        throw;
    }
}

namespace
{
// The stored XML's bytes, decoded from Base64, without line breaks.
QByteArray BytesDoConteudo(const QString &AConteudo64)
{
    // Line breaks inside the Base64 are skipped by the decoder.
    QByteArray bytes = FromBase64Text(AConteudo64);
    bytes.replace('\n', QByteArray()).replace('\r', QByteArray());
    return bytes;
}
} // namespace

QByteArray TNFCeUtilDAONotaEletronica::XmlBytes(const QString &AChaveEletronica)
{
    return BytesDoConteudo(Conteudo64(AChaveEletronica));
}

QString TNFCeUtilDAONotaEletronica::XmlContent(const QString &AChaveEletronica)
{
    // The content is written as UTF-8; older rows of the point-of-sale side may hold Windows-1252.
    return DecodeText(XmlBytes(AChaveEletronica));
}

namespace
{
// Whether the XML, read as text, is blank. Without a byte-order mark, a byte from 0x21 to 0x7F is
// the same character in UTF-8 and in Windows-1252, so one of them settles it without decoding the
// whole XML (the first byte of a real XML already does); anything else is decoded and trimmed.
bool XmlEmBranco(const QByteArray &ABytes)
{
    const bool marca = ABytes.startsWith("\xEF\xBB\xBF") || ABytes.startsWith("\xFF\xFE") || ABytes.startsWith("\xFE\xFF");
    if (!marca && std::any_of(ABytes.cbegin(), ABytes.cend(), [](char c) { return c > 0x20; }))
        return false;
    return Trim(DecodeText(ABytes)).isEmpty();
}
} // namespace

std::optional<QByteArray> TNFCeUtilDAONotaEletronica::XmlStream(const QString &AChaveEletronica)
{
    // What AnteciparXml read for this key, taken once; a key it did not find is read on its own.
    const bool antecipado = FAntecipadosEmpresa == FIdEmpresa && FAntecipados.contains(AChaveEletronica);
    const QByteArray bytes = antecipado ? BytesDoConteudo(FAntecipados.take(AChaveEletronica)) : XmlBytes(AChaveEletronica);
    if (XmlEmBranco(bytes))
        return std::nullopt;
    return bytes;
}
