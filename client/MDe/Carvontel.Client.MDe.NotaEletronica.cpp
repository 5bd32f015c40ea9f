/*
 * Client for the company's electronic notes in the MD-e family: filtered listing, single-note
 * lookups, the PDF and XML documents, return requests, checking and marking notes as integrated.
 * The filter setters fill fields that List turns into query parameters and then clears on success
 * or failure. AddChaveEletronica gathers keys that Integrar sends and clears in one batch. Every
 * route derives from Rota and RotaNota, and each call reads FResponse after Execute.
 */
#include "client/MDe/Carvontel.Client.MDe.NotaEletronica.h"

#include "client/Carvontel.Client.Helpers.h"
#include "client/Carvontel.Utils.Shell.h"
#include "platform/Format.h"

#include <QJsonArray>
#include <utility>

using CarvontelHelpers::SetCampo;

// This value persists across calls and is sent only by Integrar, as the "app" header. ResetFiltros
// does not clear it.
TCarvontelClientMDeNotaEletronica &TCarvontelClientMDeNotaEletronica::App(const QString &AValue)
{
    FApp = AValue;
    return *this;
}

TCarvontelClientMDeNotaEletronica &TCarvontelClientMDeNotaEletronica::DataEmissaoInicio(TDateTime AValue)
{
    FDataEmissaoInicio = AValue;
    return *this;
}

TCarvontelClientMDeNotaEletronica &TCarvontelClientMDeNotaEletronica::DataEmissaoFim(TDateTime AValue)
{
    FDataEmissaoFim = AValue;
    return *this;
}

TCarvontelClientMDeNotaEletronica &TCarvontelClientMDeNotaEletronica::DataConferenciaInicio(TDateTime AValue)
{
    FDataConferenciaInicio = AValue;
    return *this;
}

TCarvontelClientMDeNotaEletronica &TCarvontelClientMDeNotaEletronica::DataConferenciaFim(TDateTime AValue)
{
    FDataConferenciaFim = AValue;
    return *this;
}

TCarvontelClientMDeNotaEletronica &TCarvontelClientMDeNotaEletronica::DataDevolucaoInicio(TDateTime AValue)
{
    FDataDevolucaoInicio = AValue;
    return *this;
}

TCarvontelClientMDeNotaEletronica &TCarvontelClientMDeNotaEletronica::DataDevolucaoFim(TDateTime AValue)
{
    FDataDevolucaoFim = AValue;
    return *this;
}

// Setting any value, even false, turns the filter on. Without a call here, List sends no integrado
// parameter.
TCarvontelClientMDeNotaEletronica &TCarvontelClientMDeNotaEletronica::Integrado(bool AValue)
{
    FIntegrado = AValue;
    FUseIntegrado = true;
    return *this;
}

TCarvontelClientMDeNotaEletronica &TCarvontelClientMDeNotaEletronica::NomeEmitente(const QString &AValue)
{
    FNomeEmitente = AValue;
    return *this;
}

TCarvontelClientMDeNotaEletronica &TCarvontelClientMDeNotaEletronica::NumeroDocumentoEmitente(const QString &AValue)
{
    FNumeroDocumentoEmitente = AValue;
    return *this;
}

TCarvontelClientMDeNotaEletronica &TCarvontelClientMDeNotaEletronica::AddSituacao(TCVSituacaoNota AValue)
{
    FSituacao.Add(AValue);
    return *this;
}

TCarvontelClientMDeNotaEletronica &TCarvontelClientMDeNotaEletronica::AddSituacaoDevolucao(TCVSituacaoDevolucao AValue)
{
    FSituacaoDevolucao.Add(AValue);
    return *this;
}

TCarvontelClientMDeNotaEletronica &TCarvontelClientMDeNotaEletronica::AddSituacaoManifesto(TCVSituacaoManifesto AValue)
{
    FSituacaoManifesto.Add(AValue);
    return *this;
}

// Duplicates are dropped only on exact text, so the same key differing in case or blanks is kept
// twice.
TCarvontelClientMDeNotaEletronica &TCarvontelClientMDeNotaEletronica::AddChaveEletronica(const QString &AValue)
{
    if (!FChaveEletronica.contains(AValue))
        FChaveEletronica.append(AValue);
    return *this;
}

QList<TCarvontelModeloNotaEletronica> TCarvontelClientMDeNotaEletronica::List()
{
    QList<TCarvontelModeloNotaEletronica> notas;
    try {
        const QString rota = Rota();
        const std::shared_ptr<IKTClientRequest> request = RequestMDe()->Resource(rota);
        AddQueryDate(request, QStringLiteral("dataEmissaoInicio"), FDataEmissaoInicio);
        AddQueryDate(request, QStringLiteral("dataEmissaoFim"), FDataEmissaoFim);
        AddQueryDate(request, QStringLiteral("dataConferenciaInicio"), FDataConferenciaInicio);
        AddQueryDate(request, QStringLiteral("dataConferenciaFim"), FDataConferenciaFim);
        AddQueryDate(request, QStringLiteral("dataDevolucaoInicio"), FDataDevolucaoInicio);
        AddQueryDate(request, QStringLiteral("dataDevolucaoFim"), FDataDevolucaoFim);
        AddQueryValue(request, QStringLiteral("nomeEmitente"), FNomeEmitente);
        AddQueryValue(request, QStringLiteral("numeroDocumentoEmitente"), FNumeroDocumentoEmitente);
        const std::shared_ptr<IKTClientRequestParams> params = request->Params();
        // FUseIntegrado, not FIntegrado, decides whether the parameter goes out, so a requested
        // false is sent as "false".
        if (FUseIntegrado)
            params->QueryAddOrSet(QStringLiteral("integrado"),
                                  FIntegrado ? QStringLiteral("true") : QStringLiteral("false"), true);
        if (!FSituacao.IsEmpty())
            params->QueryAddOrSet(QStringLiteral("situacao"), FSituacao.Text(), true);
        if (!FSituacaoDevolucao.IsEmpty())
            params->QueryAddOrSet(QStringLiteral("devolucaoSituacao"), FSituacaoDevolucao.Text(), true);
        if (!FSituacaoManifesto.IsEmpty())
            params->QueryAddOrSet(QStringLiteral("manifestoTipo"), FSituacaoManifesto.Text(), true);
        Execute();
        notas = JsonToList<TCarvontelModeloNotaEletronica>(FResponse->GetJSONArray());
    } catch (...) {
        // Filters are cleared before rethrowing so that a failed list does not carry them into the
        // next request. The keys gathered for Integrar are not touched.
        ResetFiltros();
        throw;
    }
    ResetFiltros();
    // Every listed note is marked as an NF-e after mapping, whatever modelo the response held, as
    // Manifesto does for a single note.
    for (TCarvontelModeloNotaEletronica &nota : notas)
        nota.modelo = TCVModeloEmissao::meNFe;
    return notas;
}

TKTClientDataSet TCarvontelClientMDeNotaEletronica::ListOle()
{
    // Calling List here consumes and resets the filters that were set before ListOle.
    const QList<TCarvontelModeloNotaEletronica> notas = List();

    TKTClientDataSet dataSet;
    dataSet.AddField(QStringLiteral("RP"), TKTFieldType::ftString, 10)
        .AddField(QStringLiteral("numeroNota"), TKTFieldType::ftFloat)
        .AddField(QStringLiteral("serie"), TKTFieldType::ftString, 5)
        .AddField(QStringLiteral("dataEmissao"), TKTFieldType::ftDateTime)
        .AddField(QStringLiteral("valorTotal"), TKTFieldType::ftCurrency)
        .AddField(QStringLiteral("nomeEmitente"), TKTFieldType::ftString, 255)
        .AddField(QStringLiteral("numeroDocumentoEmitente"), TKTFieldType::ftString, 20)
        .AddField(QStringLiteral("inscricaoEstadualEmitente"), TKTFieldType::ftString, 255)
        .AddField(QStringLiteral("nomeDestinatario"), TKTFieldType::ftString, 255)
        .AddField(QStringLiteral("numeroDocumentoDestinatario"), TKTFieldType::ftString, 20)
        .AddField(QStringLiteral("emailDestinatario"), TKTFieldType::ftString, 255)
        .AddField(QStringLiteral("protocolo"), TKTFieldType::ftString, 100)
        .AddField(QStringLiteral("chaveEletronica"), TKTFieldType::ftString, 50)
        .AddField(QStringLiteral("integrado"), TKTFieldType::ftBoolean)
        .AddField(QStringLiteral("situacao"), TKTFieldType::ftString, 50)
        .AddField(QStringLiteral("situacaoManifesto"), TKTFieldType::ftString, 50);
    for (const TCarvontelModeloNotaEletronica &nota : notas) {
        dataSet.Append();
        SetCampo(dataSet, QStringLiteral("RP"), nota.RP);
        SetCampo(dataSet, QStringLiteral("numeroNota"), nota.numeroNota);
        SetCampo(dataSet, QStringLiteral("serie"), nota.serie);
        SetCampo(dataSet, QStringLiteral("dataEmissao"), QVariant::fromValue(nota.dataEmissao));
        SetCampo(dataSet, QStringLiteral("valorTotal"), QVariant::fromValue(nota.valorTotal));
        SetCampo(dataSet, QStringLiteral("nomeEmitente"), nota.nomeEmitente);
        SetCampo(dataSet, QStringLiteral("numeroDocumentoEmitente"), nota.numeroDocumentoEmitente);
        SetCampo(dataSet, QStringLiteral("inscricaoEstadualEmitente"), nota.inscricaoEstadualEmitente);
        SetCampo(dataSet, QStringLiteral("nomeDestinatario"), nota.nomeDestinatario);
        SetCampo(dataSet, QStringLiteral("numeroDocumentoDestinatario"), nota.numeroDocumentoDestinatario);
        SetCampo(dataSet, QStringLiteral("emailDestinatario"), nota.emailDestinatario);
        SetCampo(dataSet, QStringLiteral("protocolo"), nota.protocolo);
        SetCampo(dataSet, QStringLiteral("chaveEletronica"), nota.chaveEletronica);
        // "integrado" stays null: the grid shows the integration state it keeps itself.
        SetCampo(dataSet, QStringLiteral("situacao"), TEnumHelper<TCVSituacaoNota>::EnumName(nota.situacao));
        // This column shows the kind from the note's manifesto record, by its enum name.
        SetCampo(dataSet, QStringLiteral("situacaoManifesto"),
                 TEnumHelper<TCVSituacaoManifesto>::EnumName(nota.manifesto.tipo));
    }
    return dataSet;
}

TCarvontelModeloNotaEletronica TCarvontelClientMDeNotaEletronica::Consultar(const QString &AChave)
{
    const QString rota = RotaNota(AChave);
    RequestMDe()->Resource(rota);
    Execute();
    // Unlike List, this single lookup keeps the modelo the response gives; nothing forces it to
    // NF-e.
    return JsonToObject<TCarvontelModeloNotaEletronica>(FResponse->GetJSONObject());
}

TCarvontelModeloNotaFiscal TCarvontelClientMDeNotaEletronica::NotaFiscal(const QString &AChave)
{
    const QString rota = RotaNota(AChave, QStringLiteral("/notaFiscal"));
    RequestMDe()->Resource(rota);
    Execute();
    TCarvontelModeloNotaFiscal nota = JsonToObject<TCarvontelModeloNotaFiscal>(FResponse->GetJSONObject());
    // Setting the key from the argument ensures the returned note carries it. The fiscal-note
    // overload of Conferencia builds its route from that key.
    nota.chaveEletronica = AChave;
    return nota;
}

TPluginModeloArquivo TCarvontelClientMDeNotaEletronica::PDF(const QString &AChave)
{
    // Uses the note's own route, as Consultar does; only the Accept value asks for the PDF.
    return Documento(AChave, QStringLiteral("application/pdf"));
}

void TCarvontelClientMDeNotaEletronica::PDF(const QString &AChave, const QString &ASaveAs, bool AOpen)
{
    // The file is saved before any attempt to open it, and AbrirArquivo's result is ignored. A
    // program without a desktop still gets the saved file.
    PDF(AChave).saveToFile(ASaveAs);
    if (AOpen)
        AbrirArquivo(ASaveAs);
}

TPluginModeloArquivo TCarvontelClientMDeNotaEletronica::XmlDestinatario(const QString &AChave)
{
    return Documento(AChave, QStringLiteral("application/xml"));
}

QString TCarvontelClientMDeNotaEletronica::XmlDestinatario(const QString &AChave, const QString &ASaveAs)
{
    const TPluginModeloArquivo arquivo = XmlDestinatario(AChave);
    // The saved file and the returned text come from the same download.
    arquivo.saveToFile(ASaveAs);
    return arquivo.decode();
}

QString TCarvontelClientMDeNotaEletronica::XMLContent(const QString &AChave)
{
    // Downloads the XML and decodes it without saving a file.
    return XmlDestinatario(AChave).decode();
}

TCarvontelModeloNotaEletronica TCarvontelClientMDeNotaEletronica::PedidoDevolucao(const QString &AChave)
{
    const QString rota = RotaNota(AChave, QStringLiteral("/devolucaoPedido"));
    // A POST with no body; the key in the route is all the request carries.
    RequestMDe()->POST()->Resource(rota);
    Execute();
    return JsonToObject<TCarvontelModeloNotaEletronica>(FResponse->GetJSONObject());
}

void TCarvontelClientMDeNotaEletronica::Conferencia(const TCarvontelModeloNotaEletronicaConferencia &AConferencia)
{
    const QString rota = RotaNota(AConferencia.chaveEletronica, QStringLiteral("/conferencia"));
    // The checking model is sent as a JSON object. The status and integration calls instead send
    // text built by ObjetoJsonAscii.
    const QJsonObject body = ObjectToJsonObject(AConferencia);
    RequestMDe()->POST()->Resource(rota)->Params()->BodyAddOrSet(body);
    Execute();
}

void TCarvontelClientMDeNotaEletronica::Conferencia(const TCarvontelModeloNotaEletronica &ANotaEletronica)
{
    TCarvontelModeloNotaEletronicaConferencia conferencia;
    // The overall observation comes from the note itself. Each item is copied by its number with
    // its checked quantity, unit, expiry date and observation.
    conferencia.chaveEletronica = ANotaEletronica.chaveEletronica;
    conferencia.observacao = ANotaEletronica.conferencia.observacao;
    for (const TCarvontelModeloItemNota &item : ANotaEletronica.itens)
        conferencia.AddItem(item.numeroItem, item.conferencia.quantidadeConferida, item.conferencia.unidadeConferida,
                            item.conferencia.dataValidade, item.conferencia.observacao);
    Conferencia(conferencia);
}

void TCarvontelClientMDeNotaEletronica::Conferencia(const TCarvontelModeloNotaFiscal &ANotaFiscal,
                                                    const QString &AObservacao)
{
    TCarvontelModeloNotaEletronicaConferencia conferencia;
    conferencia.chaveEletronica = ANotaFiscal.chaveEletronica;
    // Here the overall observation comes from the argument, while the items' check data come from
    // the fiscal note, as in the overload above.
    conferencia.observacao = AObservacao;
    for (const TCarvontelModeloItemNota &item : ANotaFiscal.itens)
        conferencia.AddItem(item.numeroItem, item.conferencia.quantidadeConferida, item.conferencia.unidadeConferida,
                            item.conferencia.dataValidade, item.conferencia.observacao);
    Conferencia(conferencia);
}

void TCarvontelClientMDeNotaEletronica::AtualizarStatusConferencia(const QString &AChave, TCVStatusConferencia AStatus,
                                                                   const QString &AObservacao)
{
    const QString rota = RotaNota(AChave, QStringLiteral("/conferencia/status"));
    // The body holds the observation and the status, the status by its enum name.
    const QString body = CarvontelHelpers::ObjetoJsonAscii(
        {{QStringLiteral("observacao"), AObservacao},
         {QStringLiteral("status"), TEnumHelper<TCVStatusConferencia>::EnumName(AStatus)}});
    RequestMDe()->PATCH()->Resource(rota)->Params()->BodyAddOrSet(body);
    Execute();
}

void TCarvontelClientMDeNotaEletronica::Integrar(bool AIntegrado)
{
    // The keys are consumed by this call whatever happens, so that a failed call does not send
    // them again with the next batch.
    const QStringList chaves = std::exchange(FChaveEletronica, QStringList());
    // With no keys gathered, nothing is sent.
    if (chaves.isEmpty())
        return;
    const QString rota = Rota(QStringLiteral("/integrado"));
    const QString body =
        CarvontelHelpers::ObjetoJsonAscii({{QStringLiteral("integrado"), AIntegrado},
                                           {QStringLiteral("chavesEletronicas"), QJsonArray::fromStringList(chaves)}});
    // This PATCH goes to the collection route rather than to one note's route. One request covers
    // every gathered key, with FApp as the "app" header.
    RequestMDe()
        ->PATCH()
        ->Resource(rota)
        ->Params()
        ->HeaderAddOrSet(QStringLiteral("app"), FApp, true)
        ->BodyAddOrSet(body);
    Execute();
}

QString TCarvontelClientMDeNotaEletronica::Rota(const QString &ASuffix) const
{
    return Format(QStringLiteral("mde/v1/empresa/%s/notaEletronica"), CarvontelHelpers::Segmento(IdEmpresa()))
           + ASuffix;
}

QString TCarvontelClientMDeNotaEletronica::RotaNota(const QString &AChave, const QString &ASuffix) const
{
    // The key goes through Segmento before it joins the path. For example, key K with suffix
    // "/conferencia" gives mde/v1/empresa/<company>/notaEletronica/K/conferencia.
    return Rota(QLatin1Char('/') + CarvontelHelpers::Segmento(AChave) + ASuffix);
}

TPluginModeloArquivo TCarvontelClientMDeNotaEletronica::Documento(const QString &AChave, const QString &AAccept)
{
    const QString rota = RotaNota(AChave);
    // The Accept header chooses the format. The answer is read as a stream and turned into a file
    // model, not parsed as JSON.
    RequestMDe()->Resource(rota)->Accept(AAccept);
    Execute();
    return StreamToArquivo(FResponse->GetStream());
}

void TCarvontelClientMDeNotaEletronica::ResetFiltros()
{
    FDataEmissaoInicio = TDateTime();
    FDataEmissaoFim = TDateTime();
    FDataConferenciaInicio = TDateTime();
    FDataConferenciaFim = TDateTime();
    FDataDevolucaoInicio = TDateTime();
    FDataDevolucaoFim = TDateTime();
    FIntegrado = false;
    FUseIntegrado = false;
    FNomeEmitente.clear();
    FNumeroDocumentoEmitente.clear();
    FSituacao.Clear();
    FSituacaoDevolucao.Clear();
    FSituacaoManifesto.Clear();
}
