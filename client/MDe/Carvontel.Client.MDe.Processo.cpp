/*
 * Drives the MD-e process resource. Every call builds its route from the company through Rota,
 * runs Execute on the MD-e request and reads FResponse. The dataset form of Listar wraps the list
 * form, GerarLoteXML wraps GerarProcesso, and Downalod wraps Download, so each wrapper sends the
 * same request as the call it wraps.
 */
#include "client/MDe/Carvontel.Client.MDe.Processo.h"

#include "client/Carvontel.Client.Helpers.h"
#include "client/Plugin.Modelo.Arquivo.h"
#include "platform/Format.h"

using CarvontelHelpers::SetCampo;

QList<TCarvontelModeloProcesso> TCarvontelClientMDeProcesso::Listar(TDateTime ADataInicio, TDateTime ADataFim)
{
    const QString rota = Rota();
    const std::shared_ptr<IKTClientRequest> request = RequestMDe()->Resource(rota);
    // AddQueryDate is given the request, so the two dates become query parameters of this same
    // GET.
    AddQueryDate(request, QStringLiteral("dataInicio"), ADataInicio);
    AddQueryDate(request, QStringLiteral("dataFim"), ADataFim);
    Execute();
    return JsonToList<TCarvontelModeloProcesso>(FResponse->GetJSONArray());
}

void TCarvontelClientMDeProcesso::Listar(TDateTime ADataInicio, TDateTime ADataFim, TKTClientDataSet &ADataSet)
{
    // The request runs before any dataset is touched, so ADataSet is replaced only after the list
    // has come back.
    const QList<TCarvontelModeloProcesso> processos = Listar(ADataInicio, ADataFim);

    TKTClientDataSet dataSet;
    dataSet.AddField(QStringLiteral("Id"), TKTFieldType::ftString, 50)
        .AddField(QStringLiteral("Descricao"), TKTFieldType::ftString, 150)
        .AddField(QStringLiteral("Tipo"), TKTFieldType::ftString, 50)
        .AddField(QStringLiteral("DataSolicitacao"), TKTFieldType::ftDateTime)
        .AddField(QStringLiteral("DataInicio"), TKTFieldType::ftDateTime)
        .AddField(QStringLiteral("DataFim"), TKTFieldType::ftDateTime)
        .AddField(QStringLiteral("DataStatus"), TKTFieldType::ftDateTime)
        .AddField(QStringLiteral("Situacao"), TKTFieldType::ftString, 50)
        .AddField(QStringLiteral("EmailNotificacao"), TKTFieldType::ftString, 100)
        .AddField(QStringLiteral("Mensagem"), TKTFieldType::ftString, 1000);
    for (const TCarvontelModeloProcesso &processo : processos) {
        // Append opens a new row that the following SetCampo calls fill; enum members pass through
        // ToString and dates through QVariant.
        dataSet.Append();
        SetCampo(dataSet, QStringLiteral("Id"), processo.id);
        SetCampo(dataSet, QStringLiteral("Descricao"), processo.descricao);
        SetCampo(dataSet, QStringLiteral("Tipo"), ToString(processo.tipo));
        SetCampo(dataSet, QStringLiteral("DataSolicitacao"), QVariant::fromValue(processo.dataSolicitacao));
        SetCampo(dataSet, QStringLiteral("DataInicio"), QVariant::fromValue(processo.dataInicio));
        SetCampo(dataSet, QStringLiteral("DataFim"), QVariant::fromValue(processo.dataFim));
        SetCampo(dataSet, QStringLiteral("DataStatus"), QVariant::fromValue(processo.dataStatus));
        SetCampo(dataSet, QStringLiteral("Situacao"), ToString(processo.situacao));
        SetCampo(dataSet, QStringLiteral("EmailNotificacao"), processo.emailNotificacao);
        SetCampo(dataSet, QStringLiteral("Mensagem"), processo.mensagem);
    }
    // The caller's dataset takes the packet whole, its structure included.
    ADataSet = dataSet;
    // Puts the cursor on the first row so the caller reads from the top.
    ADataSet.First();
}

TCarvontelModeloProcesso TCarvontelClientMDeProcesso::Consultar(const QString &AId)
{
    // Consultar and Download share this route; only the Accept header makes the service answer
    // with JSON or with the zip.
    const QString rota = Rota(QLatin1Char('/') + CarvontelHelpers::Segmento(AId));
    RequestMDe()->Resource(rota);
    Execute();
    return JsonToObject<TCarvontelModeloProcesso>(FResponse->GetJSONObject());
}

QByteArray TCarvontelClientMDeProcesso::Download(const QString &AId)
{
    const QString rota = Rota(QLatin1Char('/') + CarvontelHelpers::Segmento(AId));
    RequestMDe()->Resource(rota)->Accept(QStringLiteral("application/zip"));
    Execute();
    // The answer is taken as raw bytes because it is not JSON.
    return FResponse->GetBytes();
}

void TCarvontelClientMDeProcesso::Downalod(const QString &AId, const QString &ASaveAs)
{
    // Base64ToFile takes Base64 text, so the bytes pass through BytesToBase64 first.
    TPluginModeloArquivo::Base64ToFile(TPluginModeloArquivo::BytesToBase64(Download(AId)), ASaveAs);
}

void TCarvontelClientMDeProcesso::GerarProcesso(const TCarvontelModeloProcesso &AProcesso, bool AReprocessar)
{
    const QString rota = Rota();
    const QJsonObject body = ObjectToJsonObject(AProcesso);
    const std::shared_ptr<IKTClientRequestParams> params = RequestMDe()->POST()->Resource(rota)->Params();
    // Without AReprocessar no header is sent at all, rather than "reprocessar: false".
    if (AReprocessar)
        params->HeaderAddOrSet(QStringLiteral("reprocessar"), QStringLiteral("true"), true);
    params->BodyAddOrSet(body);
    Execute();
}

void TCarvontelClientMDeProcesso::GerarLoteXML(TDateTime ADataInicio, TDateTime ADataFim, bool AReprocessar)
{
    // Only the kind and the two dates are set; every other member keeps its default when the
    // process is posted.
    TCarvontelModeloProcesso processo;
    processo.tipo = TCVProcessoTipo::ptDownloadXML;
    processo.dataInicio = ADataInicio;
    processo.dataFim = ADataFim;
    GerarProcesso(processo, AReprocessar);
}

QString TCarvontelClientMDeProcesso::Rota(const QString &ASuffix) const
{
    // ASuffix is joined after Format, so a '%' in it is never read as a format mark.
    return Format(QStringLiteral("mde/v1/empresa/%s/processo"), CarvontelHelpers::Segmento(IdEmpresa())) + ASuffix;
}
