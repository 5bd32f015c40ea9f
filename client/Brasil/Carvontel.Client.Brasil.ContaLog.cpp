/*
 * Implements the error-log client. List checks the filter, writes the query straight into the
 * route string and decodes the response array. ListOle calls List and copies each entry into a new
 * data packet. Excluir deletes the route for one account number.
 */
#include "client/Brasil/Carvontel.Client.Brasil.ContaLog.h"

#include "client/Carvontel.Client.Helpers.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"

namespace
{
QString Data(TDateTime AValue)
{
    // Only the day is sent, as yyyy-MM-dd, so any time of day in the filter dates is dropped.
    return FormatDateTime(QStringLiteral("yyyy-MM-dd"), AValue);
}

QString RotaLog(const QString &AEmpresa)
{
    return QStringLiteral("carvontel_brasil/v1/empresa/") + CarvontelHelpers::Segmento(AEmpresa)
           + QStringLiteral("/contaLog");
}
} // namespace

QList<TCarvontelModeloContaLog> TCarvontelClientBrasilContaLog::List(const TCarvontelModeloContaLogFiltro *AFiltro)
{
    if (!AFiltro)
        throw Exception(QStringLiteral("Filtro não informado."));
    if (AFiltro->dataEncerramentoInicial == 0)
        throw Exception(QStringLiteral("Informe a Data Encerramento Inicial."));
    // The query is appended to the route text rather than added through Params.
    QString rota = RotaLog(IdEmpresa()) + QStringLiteral("?dataEncerramentoInicial=")
                   + Data(AFiltro->dataEncerramentoInicial);
    // An end date of 0 or less omits dataEncerramentoFinal, so only the start bound is sent.
    if (AFiltro->dataEncerramentoFinal > 0)
        rota += QStringLiteral("&dataEncerramentoFinal=") + Data(AFiltro->dataEncerramentoFinal);
    RequestNFSe()->Resource(rota);
    Execute();
    return JsonToList<TCarvontelModeloContaLog>(FResponse->GetJSONArray());
}

TKTClientDataSet TCarvontelClientBrasilContaLog::ListOle(const TCarvontelModeloContaLogFiltro *AFiltro)
{
    using CarvontelHelpers::SetCampo;
    // Exceptions from List, including the two filter checks, propagate before any packet is built.
    const QList<TCarvontelModeloContaLog> entradas = List(AFiltro);
    TKTClientDataSet pacote;
    pacote.AddField(QStringLiteral("idContaLog"), TKTFieldType::ftFloat)
        .AddField(QStringLiteral("_idConta"), TKTFieldType::ftString, 100)
        .AddField(QStringLiteral("serie"), TKTFieldType::ftString, 30)
        .AddField(QStringLiteral("RP"), TKTFieldType::ftString, 100)
        .AddField(QStringLiteral("dataEncerramento"), TKTFieldType::ftDateTime)
        .AddField(QStringLiteral("valorTotal"), TKTFieldType::ftCurrency)
        .AddField(QStringLiteral("erro"), TKTFieldType::ftString, 2000);
    for (const TCarvontelModeloContaLog &entrada : entradas) {
        pacote.Append();
        SetCampo(pacote, QStringLiteral("idContaLog"), entrada.idContaLog);
        SetCampo(pacote, QStringLiteral("_idConta"), entrada._idConta);
        SetCampo(pacote, QStringLiteral("serie"), entrada.serie);
        SetCampo(pacote, QStringLiteral("RP"), entrada.RP);
        SetCampo(pacote, QStringLiteral("dataEncerramento"), QVariant::fromValue(entrada.dataEncerramento));
        SetCampo(pacote, QStringLiteral("valorTotal"), QVariant::fromValue(entrada.valorTotal));
        SetCampo(pacote, QStringLiteral("erro"), entrada.erro);
    }
    // This moves to the first record after the appends; with no entries, the packet has its fields
    // but no records.
    pacote.First();
    return pacote;
}

void TCarvontelClientBrasilContaLog::Excluir(double AIdConta)
{
    // The number is written with FloatToStr and passed through Segmento, in the same way as the
    // accounts client.
    const QString rota = RotaLog(IdEmpresa()) + QLatin1Char('/') + CarvontelHelpers::Segmento(FloatToStr(AIdConta));
    RequestNFSe()->DELETE()->Resource(rota);
    Execute();
}
