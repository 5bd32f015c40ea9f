/*
 * Wraps the company's NF-e note routes: issue, return, correction letter, cancel, lookups, file
 * downloads, e-mail, integration marks and filtered lists. Three builders produce the route
 * shapes. Private helpers run a lookup or download on a route and turn the answer into notes
 * marked meNFe, and PostComApp prepares every POST with the app header. The filter setters store
 * their values here and pass the shared ones on to the private NFC-e note client, so List can
 * query both models with the same filters; scope guards clear the collected state even when
 * Execute throws.
 */
#include "client/NFe/Carvontel.Client.NFe.NotaFiscal.h"

#include "client/Carvontel.Client.Helpers.h"
#include "client/NFCe/Carvontel.Client.NFCe.NotaFiscal.h"
#include "platform/DateMath.h"

#include <QJsonArray>
#include <QScopeGuard>

using CarvontelHelpers::Segmento;

namespace
{
// Flag query values are sent as the words true and false.
QString Booleano(bool AValue)
{
    return AValue ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

TCarvontelClientNFeNotaFiscal::TCarvontelClientNFeNotaFiscal(TCarvontelClient *AParent)
    : TCarvontelClientPadrao(AParent), FClientNFCe(std::make_unique<TCarvontelClientNFCeNotaFiscal>(AParent))
{
}

// Defined here, where the NFC-e client type is complete, because the unique_ptr deleter needs the
// full type.
TCarvontelClientNFeNotaFiscal::~TCarvontelClientNFeNotaFiscal() = default;

TCarvontelClientNFeNotaFiscal &TCarvontelClientNFeNotaFiscal::App(const QString &AValue)
{
    FApp = AValue;
    return *this;
}

TCarvontelClientNFeNotaFiscal &TCarvontelClientNFeNotaFiscal::Id(const QString &AValue)
{
    FId = AValue;
    FClientNFCe->Id(AValue);
    return *this;
}

TCarvontelClientNFeNotaFiscal &TCarvontelClientNFeNotaFiscal::DataEmissaoInicio(TDateTime AValue)
{
    FDataEmissaoInicio = AValue;
    FClientNFCe->DataEmissaoInicio(AValue);
    return *this;
}

TCarvontelClientNFeNotaFiscal &TCarvontelClientNFeNotaFiscal::DataEmissaoFim(TDateTime AValue)
{
    FDataEmissaoFim = AValue;
    FClientNFCe->DataEmissaoFim(AValue);
    return *this;
}

TCarvontelClientNFeNotaFiscal &TCarvontelClientNFeNotaFiscal::DataCancelamentoInicio(TDateTime AValue)
{
    FDataCancelamentoInicio = AValue;
    FClientNFCe->DataCancelamentoInicio(AValue);
    return *this;
}

TCarvontelClientNFeNotaFiscal &TCarvontelClientNFeNotaFiscal::DataCancelamentoFim(TDateTime AValue)
{
    FDataCancelamentoFim = AValue;
    FClientNFCe->DataCancelamentoFim(AValue);
    return *this;
}

TCarvontelClientNFeNotaFiscal &TCarvontelClientNFeNotaFiscal::AddSituacao(TCVSituacaoNota AValue)
{
    // Passed on before the duplicate check, so the NFC-e client sees every call, repeats included.
    FClientNFCe->AddSituacao(AValue);
    if (!FSituacao.contains(AValue))
        FSituacao.append(AValue);
    return *this;
}

TCarvontelClientNFeNotaFiscal &TCarvontelClientNFeNotaFiscal::Integrado(bool AValue)
{
    FIntegrado = AValue;
    // The Use flag marks the filter as set, so List sends integrado=false only when it was asked
    // for and not by default.
    FUseIntegrado = true;
    FClientNFCe->Integrado(AValue);
    return *this;
}

TCarvontelClientNFeNotaFiscal &TCarvontelClientNFeNotaFiscal::Devolucao(bool AValue)
{
    FDevolucao = AValue;
    FUseDevolucao = true;
    return *this;
}

TCarvontelClientNFeNotaFiscal &TCarvontelClientNFeNotaFiscal::AddChaveEletronica(const QString &AValue)
{
    if (!FChaveEletronica.contains(AValue))
        FChaveEletronica.append(AValue);
    return *this;
}

QString TCarvontelClientNFeNotaFiscal::RotaNotas() const
{
    return QStringLiteral("nfe/v1/empresa/") + Segmento(IdEmpresa()) + QStringLiteral("/nfe");
}

QString TCarvontelClientNFeNotaFiscal::RotaChave(const QString &AChave) const
{
    return RotaNotas() + QLatin1Char('/') + Segmento(AChave);
}

QString TCarvontelClientNFeNotaFiscal::RotaRP(const QString &ARP, const QString &ASerie) const
{
    return RotaNotas() + QStringLiteral("/rp/") + Segmento(ARP) + QStringLiteral("/serie/") + Segmento(ASerie);
}

// Set after reading, so it overrides any modelo the answer held.
TCarvontelModeloNotaEletronica TCarvontelClientNFeNotaFiscal::NotaDaResposta()
{
    TCarvontelModeloNotaEletronica nota = JsonToObject<TCarvontelModeloNotaEletronica>(FResponse->GetJSONObject());
    nota.modelo = TCVModeloEmissao::meNFe;
    return nota;
}

QList<TCarvontelModeloNotaEletronica> TCarvontelClientNFeNotaFiscal::NotasDaResposta()
{
    QList<TCarvontelModeloNotaEletronica> notas = JsonToList<TCarvontelModeloNotaEletronica>(FResponse->GetJSONArray());
    for (TCarvontelModeloNotaEletronica &nota : notas)
        nota.modelo = TCVModeloEmissao::meNFe;
    return notas;
}

TCarvontelModeloNotaEletronica TCarvontelClientNFeNotaFiscal::ConsultarEm(const QString &ARota)
{
    RequestNFe()->Resource(ARota);
    Execute();
    return NotaDaResposta();
}

TPluginModeloArquivo TCarvontelClientNFeNotaFiscal::ArquivoEm(const QString &ARota, const QString &AAccept)
{
    // Accept picks the form the service returns on the route, for example a PDF or an XML for the
    // same key.
    RequestNFe()->Resource(ARota)->Accept(AAccept);
    Execute();
    return TPluginModeloArquivo::LoadFromStream(FResponse->GetStream());
}

std::shared_ptr<IKTClientRequestParams> TCarvontelClientNFeNotaFiscal::PostComApp(const QString &ARota)
{
    const std::shared_ptr<IKTClientRequestParams> params = RequestNFe()->POST()->Resource(ARota)->Params();
    params->HeaderAddOrSet(QStringLiteral("app"), FApp, true);
    return params;
}

TCarvontelModeloNotaEletronica TCarvontelClientNFeNotaFiscal::Enviar(const TCarvontelModeloNotaFiscal &ANotaFiscal)
{
    PostComApp(RotaNotas())->BodyAddOrSet(ObjectToJsonString(ANotaFiscal));
    Execute();
    return NotaDaResposta();
}

TCarvontelModeloNotaEletronica TCarvontelClientNFeNotaFiscal::EnviarDevolucao(
    const QString &AChaveDevolvida, const QString &AMotivo, const TCarvontelModeloNotaFiscal &ANotaFiscal)
{
    // Unlike Enviar, the note is nested as a JSON object under notaFiscal, beside the reason.
    const QJsonObject body{{QStringLiteral("motivo"), AMotivo},
                           {QStringLiteral("notaFiscal"), ObjectToJsonObject(ANotaFiscal)}};
    PostComApp(RotaChave(AChaveDevolvida) + QStringLiteral("/devolucao"))->BodyAddOrSet(body);
    Execute();
    return NotaDaResposta();
}

TCarvontelModeloCCe TCarvontelClientNFeNotaFiscal::EnviarCCe(const QString &AChave, const QString &ACorrecao)
{
    // The text is written as a JSON string, so a quote or a line break in it cannot break the body.
    const QString body =
        QStringLiteral("{\"textoCorrecao\": ") + CarvontelHelpers::TextoJson(ACorrecao) + QLatin1Char('}');
    PostComApp(RotaChave(AChave) + QStringLiteral("/cce"))->BodyAddOrSet(body);
    Execute();
    TCarvontelModeloCCe carta = JsonToObject<TCarvontelModeloCCe>(FResponse->GetJSONObject());
    // The key is copied from the argument onto the letter after the answer is read.
    carta.chaveEletronica = AChave;
    return carta;
}

TCarvontelModeloNotaEletronica TCarvontelClientNFeNotaFiscal::Cancelar(const QString &AChave,
                                                                       const QString &AJustificativa)
{
    const QString rota = RotaChave(AChave);
    // The reason goes as a query parameter, since this DELETE carries no body.
    RequestNFe()->DELETE()->Resource(rota)->Params()->QueryAddOrSet(QStringLiteral("justificativa"), AJustificativa,
                                                                    true);
    Execute();
    return NotaDaResposta();
}

TCarvontelModeloNotaEletronica TCarvontelClientNFeNotaFiscal::ConsultarChaveNFe(const QString &AChave)
{
    return ConsultarEm(RotaChave(AChave));
}

TCarvontelModeloNotaEletronica TCarvontelClientNFeNotaFiscal::ConsultarPorRP(const QString &ARP, const QString &ASerie)
{
    return ConsultarEm(RotaRP(ARP, ASerie));
}

TPluginModeloArquivo TCarvontelClientNFeNotaFiscal::ArquivoEnvLot(const QString &ARP, const QString &ASerie)
{
    return ArquivoEm(RotaRP(ARP, ASerie), QStringLiteral("application/xml"));
}

TPluginModeloArquivo TCarvontelClientNFeNotaFiscal::Danfe(const QString &AChave)
{
    return ArquivoEm(RotaChave(AChave), QStringLiteral("application/pdf"));
}

TPluginModeloArquivo TCarvontelClientNFeNotaFiscal::XmlDestinatario(const QString &AChave)
{
    return ArquivoEm(RotaChave(AChave), QStringLiteral("application/xml"));
}

void TCarvontelClientNFeNotaFiscal::XmlDestinatario(const QString &AChave, const QString &ASaveAs)
{
    // Downloads first and then saves, so a failed request raises before any file is written.
    XmlDestinatario(AChave).saveToFile(ASaveAs);
}

void TCarvontelClientNFeNotaFiscal::EnviarEmail(const QString &AChave)
{
    TCarvontelModeloEmail email;
    // Only the key list is set; every other member of the e-mail keeps its default.
    email.setChaveEletronica({AChave});
    EnviarEmail(email);
}

void TCarvontelClientNFeNotaFiscal::EnviarEmail(const TCarvontelModeloEmail &AEmail)
{
    PostComApp(RotaNotas() + QStringLiteral("/email"))->BodyAddOrSet(ObjectToJsonString(AEmail));
    Execute();
}

void TCarvontelClientNFeNotaFiscal::Integrar(bool AIntegrado)
{
    // The guard clears the keys on every exit: the early return, success, and an exception from
    // Execute.
    const auto esquecer = qScopeGuard([this] { FChaveEletronica.clear(); });
    if (FChaveEletronica.isEmpty())
        return;
    const std::shared_ptr<IKTClientRequestParams> params = PostComApp(RotaNotas() + QStringLiteral("/integracao"));
    params->QueryAddOrSet(QStringLiteral("integrado"), Booleano(AIntegrado), true);
    // The keys go as a JSON array of strings in the order they were collected, for example
    // ["k1","k2"].
    params->BodyAddOrSet(QJsonArray::fromStringList(FChaveEletronica));
    Execute();
}

void TCarvontelClientNFeNotaFiscal::LimparFiltros()
{
    // Dates return to zero. FApp and the collected keys are not filters, so they stay.
    FDataEmissaoInicio = 0;
    FDataEmissaoFim = 0;
    FDataCancelamentoInicio = 0;
    FDataCancelamentoFim = 0;
    FSituacao.clear();
    FDevolucao = false;
    FUseDevolucao = false;
    FIntegrado = false;
    FUseIntegrado = false;
    FId.clear();
}

QList<TCarvontelModeloNotaEletronica> TCarvontelClientNFeNotaFiscal::List(bool AAmbosModelos)
{
    // Runs on every exit, so a failing NFC-e or NF-e request still leaves no filter for the next
    // List.
    const auto limpar = qScopeGuard([this] { LimparFiltros(); });
    QList<TCarvontelModeloNotaEletronica> notas;
    if (AAmbosModelos) {
        // The NFC-e notes come first in the result and are marked meNFCe here. If this call
        // throws, no NF-e request is made.
        notas = FClientNFCe->List();
        for (TCarvontelModeloNotaEletronica &nota : notas)
            nota.modelo = TCVModeloEmissao::meNFCe;
    }

    const QString rota = RotaNotas();
    const std::shared_ptr<IKTClientRequest> request = RequestNFe()->Resource(rota);
    AddQueryDate(request, QStringLiteral("dataEmissaoInicio"), FDataEmissaoInicio);
    AddQueryDate(request, QStringLiteral("dataEmissaoFim"), FDataEmissaoFim);
    AddQueryDate(request, QStringLiteral("dataCancelamentoInicio"), FDataCancelamentoInicio);
    AddQueryDate(request, QStringLiteral("dataCancelamentoFim"), FDataCancelamentoFim);
    // _id goes through AddQueryValue like the dates, while the flags and situations below are set
    // on the params directly.
    AddQueryValue(request, QStringLiteral("_id"), FId);
    const std::shared_ptr<IKTClientRequestParams> params = request->Params();
    // Each flag is sent only when its setter was called since the last clear.
    if (FUseIntegrado)
        params->QueryAddOrSet(QStringLiteral("integrado"), Booleano(FIntegrado), true);
    if (FUseDevolucao)
        params->QueryAddOrSet(QStringLiteral("devolucao"), Booleano(FDevolucao), true);
    if (!FSituacao.isEmpty()) {
        QStringList situacoes;
        // Situations are joined by commas in the order added, so two situations become one value
        // such as a,b.
        for (const TCVSituacaoNota situacao : std::as_const(FSituacao))
            situacoes << TEnumHelper<TCVSituacaoNota>::ToString(situacao);
        params->QueryAddOrSet(QStringLiteral("situacao"), situacoes.join(QLatin1Char(',')), true);
    }
    Execute();
    // The NF-e notes are appended after any NFC-e notes.
    notas.append(NotasDaResposta());
    return notas;
}

TKTClientDataSet TCarvontelClientNFeNotaFiscal::ListOle()
{
    // List(false) sends and clears only the NF-e filters; the NFC-e client's packing helper builds
    // the data set.
    return TCarvontelClientNFCeNotaFiscal::PacoteNotas(List(false));
}

QList<TCarvontelModeloNotaEletronica> TCarvontelClientNFeNotaFiscal::NotasComErro()
{
    // Taken once so both ends of the range come from the same instant, from one month back by
    // IncMonth up to now.
    const TDateTime agora = Now();
    const QString rota = RotaNotas();
    const std::shared_ptr<IKTClientRequest> request = RequestNFe()->Resource(rota);
    // The identifier of the error situation, as every situation filter sends it.
    request->Params()->QueryAddOrSet(QStringLiteral("situacao"),
                                     TEnumHelper<TCVSituacaoNota>::ToString(TCVSituacaoNota::snErro), true);
    AddQueryDate(request, QStringLiteral("dataEmissaoInicio"), IncMonth(agora, -1));
    AddQueryDate(request, QStringLiteral("dataEmissaoFim"), agora);
    Execute();
    return NotasDaResposta();
}

TKTClientDataSet TCarvontelClientNFeNotaFiscal::NotasComErroOle()
{
    return TCarvontelClientNFCeNotaFiscal::PacoteNotas(NotasComErro());
}
