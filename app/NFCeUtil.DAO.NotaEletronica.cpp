#include "app/NFCeUtil.DAO.NotaEletronica.h"

#include "platform/DateTime.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

#include <QSet>
#include <algorithm>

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
    // Whole days: from the start of the first up to, not including, the start of the day after the
    // last. A column finer than the millisecond (datetime2 keeps 100 ns) may hold a note after
    // 23:59:59.999 that is still of the last day.
    const TDateTime ultimoDia = DateOf(ADataFim);
    const bool ultimoDiaDoCalendario = ultimoDia.Value >= EncodeDate(9999, 12, 31).Value;
    query->SQL(QStringLiteral("and dataEmissao >= :dataInicio"));
    // No database holds a day after 9999-12-31: there the last millisecond of the day is the end.
    if (ultimoDiaDoCalendario)
        query->SQL(QStringLiteral("and dataEmissao <= :dataFim"));
    else
        query->SQL(QStringLiteral("and dataEmissao < :dataFim"));
    query->SQL(QStringLiteral("order by numeroNota"))
        ->AddParam(QStringLiteral("idEmpresa"), FIdEmpresa)
        ->AddParam(QStringLiteral("dataInicio"), DateOf(ADataInicio))
        ->AddParam(QStringLiteral("dataFim"), ultimoDiaDoCalendario
                                                  ? TDateTime(ultimoDia.Value + EncodeTime(23, 59, 59, 999).Value)
                                                  : IncDay(ultimoDia, 1));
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

void TNFCeUtilDAONotaEletronica::EsquecerXml(const QString &AChaveEletronica)
{
    // Every key the server could take for this one: SQL Server's collations ignore letter case and
    // trailing blanks, so a save of "abc " replaces the row of "ABC".
    auto chaveServidor = [](const QString &AChave) {
        qsizetype fim = AChave.size();
        while (fim > 0 && AChave[fim - 1] == QLatin1Char(' '))
            --fim;
        return AChave.left(fim).toCaseFolded();
    };
    const QString salva = chaveServidor(AChaveEletronica);
    for (auto it = FAntecipados.begin(); it != FAntecipados.end();) {
        if (chaveServidor(it.key()) == salva)
            it = FAntecipados.erase(it);
        else
            ++it;
    }
}

QString TNFCeUtilDAONotaEletronica::Conteudo64(const QString &AChaveEletronica)
{
    // A query of its own, which keeps its preparation between reads: the other statements of the
    // object would otherwise replace it.
    const std::unique_ptr<TOPXDataSet> dataSet = Query(FLeituraXml)
                                                     ->KeepPrepared(true)
                                                     ->SQL(QStringLiteral("select xmlContent64 from nfce_notaeletronica_content"))
                                                     ->SQL(QStringLiteral("where idEmpresa = :idEmpresa"))
                                                     ->SQL(QStringLiteral("and chaveEletronica = :chaveEletronica"))
                                                     ->AddParam(QStringLiteral("idEmpresa"), FIdEmpresa)
                                                     ->AddParam(QStringLiteral("chaveEletronica"), AChaveEletronica)
                                                     ->OpenDataSet();
    if (dataSet->IsEmpty() || dataSet->Eof())
        return {};
    return dataSet->FieldByName(QStringLiteral("xmlContent64")).AsString();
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
