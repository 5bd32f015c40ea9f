/*
 * Builds and sends the NFC-e note requests for one company and turns the answers into note models,
 * files, text or a data packet. Each public method picks a route from RotaNotas, RotaImpressao or
 * RotaRP. It then sets the verb, Accept, headers, query and body on the request that RequestNFCe
 * returns, calls Execute, and reads FResponse through NotaDaResposta, NotasDaResposta or the file
 * and text readers. FApp lasts for the object's life. The list filters last only until the next
 * List, and the collected keys only until the next Integrar; scope guards clear both. Request and
 * response are held in members, so calls must not overlap.
 */
#include "client/NFCe/Carvontel.Client.NFCe.NotaFiscal.h"

#include "client/Carvontel.Client.Helpers.h"
#include "platform/DateMath.h"

#include <QJsonArray>
#include <QScopeGuard>

using CarvontelHelpers::Segmento;

namespace
{
// Shared by the four requests that send FApp (Enviar, Integrar, ImportarJson and EnviarEmail), so
// the header name is the same in each of them.
const QString kApp = QStringLiteral("app");

// Text form of a flag for headers and query values: true gives "true" and false gives "false", as
// offline and integrado expect.
QString Booleano(bool AValue)
{
    return AValue ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

TCarvontelClientNFCeNotaFiscal &TCarvontelClientNFCeNotaFiscal::App(const QString &AValue)
{
    FApp = AValue;
    return *this;
}

TCarvontelClientNFCeNotaFiscal &TCarvontelClientNFCeNotaFiscal::Id(const QString &AValue)
{
    FId = AValue;
    return *this;
}

TCarvontelClientNFCeNotaFiscal &TCarvontelClientNFCeNotaFiscal::DataEmissaoInicio(TDateTime AValue)
{
    FDataEmissaoInicio = AValue;
    return *this;
}

TCarvontelClientNFCeNotaFiscal &TCarvontelClientNFCeNotaFiscal::DataEmissaoFim(TDateTime AValue)
{
    FDataEmissaoFim = AValue;
    return *this;
}

TCarvontelClientNFCeNotaFiscal &TCarvontelClientNFCeNotaFiscal::DataCancelamentoInicio(TDateTime AValue)
{
    FDataCancelamentoInicio = AValue;
    return *this;
}

TCarvontelClientNFCeNotaFiscal &TCarvontelClientNFCeNotaFiscal::DataCancelamentoFim(TDateTime AValue)
{
    FDataCancelamentoFim = AValue;
    return *this;
}

// Besides the value, this marks the filter as in use, so Integrado(false) still sends
// integrado=false; without any call, List leaves the parameter out entirely.
TCarvontelClientNFCeNotaFiscal &TCarvontelClientNFCeNotaFiscal::Integrado(bool AValue)
{
    FIntegrado = AValue;
    FUseIntegrado = true;
    return *this;
}

// The linear search keeps each situation once: adding A, B, A leaves [A, B], which List later
// joins into one comma-separated parameter in that order.
TCarvontelClientNFCeNotaFiscal &TCarvontelClientNFCeNotaFiscal::AddSituacao(TCVSituacaoNota AValue)
{
    if (!FSituacao.contains(AValue))
        FSituacao.append(AValue);
    return *this;
}

// The comparison is exact, so two keys that differ only in letter case are both kept and both
// sent.
TCarvontelClientNFCeNotaFiscal &TCarvontelClientNFCeNotaFiscal::AddChaveEletronica(const QString &AValue)
{
    if (!FChaveEletronica.contains(AValue, Qt::CaseSensitive))
        FChaveEletronica.append(AValue);
    return *this;
}

QString TCarvontelClientNFCeNotaFiscal::RotaNotas() const
{
    return QStringLiteral("nfce/v1/empresa/") + Segmento(IdEmpresa()) + QStringLiteral("/nfce");
}

QString TCarvontelClientNFCeNotaFiscal::RotaImpressao() const
{
    return QStringLiteral("nfce-impressao/v1/empresa/") + Segmento(IdEmpresa()) + QStringLiteral("/nfce");
}

// Builds N/rp/<RP>/serie/<series>; RP "123" and series "1" give ".../nfce/rp/123/serie/1".
// ConsultarPorRP and ArquivoEnvLot share it and differ only in what they ask for.
QString TCarvontelClientNFCeNotaFiscal::RotaRP(const QString &ARP, const QString &ASerie) const
{
    return RotaNotas() + QStringLiteral("/rp/") + Segmento(ARP) + QStringLiteral("/serie/") + Segmento(ASerie);
}

// Parses the answer body as one JSON object. With AModeloNFCe true, the modelo read from it is
// overwritten by meNFCe; with false, it stays as the service sent it.
TCarvontelModeloNotaEletronica TCarvontelClientNFCeNotaFiscal::NotaDaResposta(bool AModeloNFCe)
{
    TCarvontelModeloNotaEletronica nota = JsonToObject<TCarvontelModeloNotaEletronica>(FResponse->GetJSONObject());
    if (AModeloNFCe)
        nota.modelo = TCVModeloEmissao::meNFCe;
    return nota;
}

// Parses a JSON array and sets modelo to meNFCe on every note, with no way to keep the service's
// value; an empty array gives an empty list.
QList<TCarvontelModeloNotaEletronica> TCarvontelClientNFCeNotaFiscal::NotasDaResposta()
{
    QList<TCarvontelModeloNotaEletronica> notas = JsonToList<TCarvontelModeloNotaEletronica>(FResponse->GetJSONArray());
    for (TCarvontelModeloNotaEletronica &nota : notas)
        nota.modelo = TCVModeloEmissao::meNFCe;
    return notas;
}

// No verb is set here, so the request keeps the default of RequestNFCe; the answer must be a
// single JSON object.
TCarvontelModeloNotaEletronica TCarvontelClientNFCeNotaFiscal::ConsultarEm(const QString &ARota)
{
    RequestNFCe()->Resource(ARota);
    Execute();
    return NotaDaResposta();
}

// The Accept header picks which representation the service returns at the same route, and the raw
// response stream becomes the file model.
TPluginModeloArquivo TCarvontelClientNFCeNotaFiscal::ArquivoEm(const QString &ARota, const QString &AAccept)
{
    RequestNFCe()->Resource(ARota)->Accept(AAccept);
    Execute();
    return TPluginModeloArquivo::LoadFromStream(FResponse->GetStream());
}

TCarvontelModeloNotaEletronica TCarvontelClientNFCeNotaFiscal::Enviar(const TCarvontelModeloNotaFiscal &ANotaFiscal,
                                                                      bool AContingencia)
{
    const QString rota = RotaNotas();
    // Every member of ANotaFiscal goes into the JSON text of the body, and offline carries "true"
    // only for a contingency issue.
    const std::shared_ptr<IKTClientRequestParams> params = RequestNFCe()->POST()->Resource(rota)->Params();
    params->HeaderAddOrSet(kApp, FApp, true);
    params->HeaderAddOrSet(QStringLiteral("offline"), Booleano(AContingencia), true);
    params->BodyAddOrSet(ObjectToJsonString(ANotaFiscal));
    Execute();
    return NotaDaResposta();
}

TCarvontelModeloNotaEletronica TCarvontelClientNFCeNotaFiscal::Cancelar(const QString &AChave,
                                                                        const QString &AJustificativa)
{
    // The key becomes the last route segment, and the justification goes as a query parameter
    // rather than in a body.
    const QString rota = RotaNotas() + QLatin1Char('/') + Segmento(AChave);
    RequestNFCe()->DELETE()->Resource(rota)->Params()->QueryAddOrSet(QStringLiteral("justificativa"), AJustificativa,
                                                                     true);
    Execute();
    return NotaDaResposta();
}

void TCarvontelClientNFCeNotaFiscal::Integrar(bool AIntegrado)
{
    // Declared before the empty check, so the keys are cleared on every exit: the early return, a
    // normal end and an exception from Execute. The next Integrar therefore starts from an empty
    // list.
    const auto esquecer = qScopeGuard([this] { FChaveEletronica.clear(); });
    if (FChaveEletronica.isEmpty())
        return;
    // Keys go in the order first added, e.g. ["k1","k2"] for two collected keys.
    QJsonArray chaves;
    for (const QString &chave : std::as_const(FChaveEletronica))
        chaves.append(chave);
    const QString rota = RotaNotas() + QStringLiteral("/integracao");
    const std::shared_ptr<IKTClientRequestParams> params = RequestNFCe()->POST()->Resource(rota)->Params();
    params->HeaderAddOrSet(kApp, FApp, true);
    params->QueryAddOrSet(QStringLiteral("integrado"), Booleano(AIntegrado), true);
    params->BodyAddOrSet(chaves);
    Execute();
}

TCarvontelModeloNotaEletronica TCarvontelClientNFCeNotaFiscal::ConsultarChaveNFCe(const QString &AChave)
{
    return ConsultarEm(RotaNotas() + QLatin1Char('/') + Segmento(AChave));
}

TCarvontelModeloNotaEletronica TCarvontelClientNFCeNotaFiscal::ConsultarPorRP(const QString &ARP,
                                                                              const QString &ASerie)
{
    return ConsultarEm(RotaRP(ARP, ASerie));
}

TPluginModeloArquivo TCarvontelClientNFCeNotaFiscal::ArquivoEnvLot(const QString &ARP, const QString &ASerie)
{
    return ArquivoEm(RotaRP(ARP, ASerie), QStringLiteral("application/xml"));
}

TCarvontelModeloNotaEletronica TCarvontelClientNFCeNotaFiscal::ResolverContingencia(const QString &AChave,
                                                                                    bool AIgnoraConta)
{
    const QString rota = RotaNotas() + QLatin1Char('/') + Segmento(AChave) + QStringLiteral("/contingencia");
    const std::shared_ptr<IKTClientRequest> request = RequestNFCe()->POST()->Resource(rota);
    // When AIgnoraConta is false, the header is left out entirely rather than sent as "false".
    if (AIgnoraConta)
        request->Params()->HeaderAddOrSet(QStringLiteral("ignoraConta"), QStringLiteral("true"), true);
    Execute();
    return NotaDaResposta(false);
}

TCarvontelModeloNotaEletronica TCarvontelClientNFCeNotaFiscal::Importar(const QString &ARP, const QString &AChave,
                                                                        const QString &AXml)
{
    // Only RP and chaveEletronica go in the object; ImportarJson adds the encoded XML to it.
    return ImportarJson(QJsonObject{{QStringLiteral("RP"), ARP}, {QStringLiteral("chaveEletronica"), AChave}}, AXml);
}

// ANota is taken by value, so adding xmlAutorizado leaves the caller's object untouched;
// QJsonObject::insert replaces any xmlAutorizado the object already held.
TCarvontelModeloNotaEletronica TCarvontelClientNFCeNotaFiscal::ImportarJson(QJsonObject ANota, const QString &AXml)
{
    // The authorised XML declares UTF-8: its bytes go as UTF-8, or every accented letter of the
    // note would reach the service as bytes that do not match the declaration.
    ANota.insert(QStringLiteral("xmlAutorizado"), TPluginModeloArquivo::BytesToBase64(AXml.toUtf8()));
    const QString rota = RotaNotas() + QStringLiteral("/importacao");
    const std::shared_ptr<IKTClientRequestParams> params = RequestNFCe()->POST()->Resource(rota)->Params();
    params->HeaderAddOrSet(kApp, FApp, true);
    params->BodyAddOrSet(ANota);
    Execute();
    return NotaDaResposta();
}

// Returns every List filter to its unset state: zero dates, no situations, integrado unused and an
// empty id. FApp and the collected keys are left as they are.
void TCarvontelClientNFCeNotaFiscal::LimparFiltros()
{
    FDataEmissaoInicio = 0;
    FDataEmissaoFim = 0;
    FDataCancelamentoInicio = 0;
    FDataCancelamentoFim = 0;
    FSituacao.clear();
    FIntegrado = false;
    FUseIntegrado = false;
    FId.clear();
}

QList<TCarvontelModeloNotaEletronica> TCarvontelClientNFCeNotaFiscal::List()
{
    // The guard runs after NotasDaResposta has built the result, or when Execute or the parsing
    // throws, so filters never carry over into a later List.
    const auto limpar = qScopeGuard([this] { LimparFiltros(); });
    const QString rota = RotaNotas();
    const std::shared_ptr<IKTClientRequest> request = RequestNFCe()->Resource(rota);
    // Each filter is handed on whatever its value; a filter that was never set holds zero or an
    // empty string at this point.
    AddQueryDate(request, QStringLiteral("dataEmissaoInicio"), FDataEmissaoInicio);
    AddQueryDate(request, QStringLiteral("dataEmissaoFim"), FDataEmissaoFim);
    AddQueryDate(request, QStringLiteral("dataCancelamentoInicio"), FDataCancelamentoInicio);
    AddQueryDate(request, QStringLiteral("dataCancelamentoFim"), FDataCancelamentoFim);
    AddQueryValue(request, QStringLiteral("_id"), FId);
    if (FUseIntegrado)
        request->Params()->QueryAddOrSet(QStringLiteral("integrado"), Booleano(FIntegrado), true);
    // With no situations the parameter is left out; with several they go as one parameter whose
    // names are joined by commas in the order added.
    if (!FSituacao.isEmpty()) {
        QStringList situacoes;
        for (const TCVSituacaoNota situacao : std::as_const(FSituacao))
            situacoes << TEnumHelper<TCVSituacaoNota>::ToString(situacao);
        request->Params()->QueryAddOrSet(QStringLiteral("situacao"), situacoes.join(QLatin1Char(',')), true);
    }
    Execute();
    return NotasDaResposta();
}

// Behaves like List, clearing its filters too, and then packs the notes.
TKTClientDataSet TCarvontelClientNFCeNotaFiscal::ListOle()
{
    return PacoteNotas(List());
}

QList<TCarvontelModeloNotaEletronica> TCarvontelClientNFCeNotaFiscal::NotasComErro()
{
    // The moment is read once and used for both ends, so the window runs from one month before the
    // call up to that same moment.
    const TDateTime agora = Now();
    const QString rota = RotaNotas();
    const std::shared_ptr<IKTClientRequest> request = RequestNFCe()->Resource(rota);
    request->Params()->QueryAddOrSet(QStringLiteral("situacao"), TEnumHelper<TCVSituacaoNota>::ToString(
                                                                     TCVSituacaoNota::snErro),
                                     true);
    AddQueryDate(request, QStringLiteral("dataEmissaoInicio"), IncMonth(agora, -1));
    AddQueryDate(request, QStringLiteral("dataEmissaoFim"), agora);
    Execute();
    return NotasDaResposta();
}

TKTClientDataSet TCarvontelClientNFCeNotaFiscal::NotasComErroOle()
{
    return PacoteNotas(NotasComErro());
}

// Uses the same route as ConsultarChaveNFCe; only the text/plain Accept makes the service answer
// with the receipt text, which is read whole.
QString TCarvontelClientNFCeNotaFiscal::Cupom(const QString &AChave)
{
    const QString rota = RotaNotas() + QLatin1Char('/') + Segmento(AChave);
    RequestNFCe()->Resource(rota)->Accept(QStringLiteral("text/plain"));
    Execute();
    return FResponse->GetText();
}

// Danfe and XmlDestinatario share the printout route; only the Accept header tells PDF from XML.
TPluginModeloArquivo TCarvontelClientNFCeNotaFiscal::Danfe(const QString &AChave)
{
    return ArquivoEm(RotaImpressao() + QLatin1Char('/') + Segmento(AChave), QStringLiteral("application/pdf"));
}

TPluginModeloArquivo TCarvontelClientNFCeNotaFiscal::XmlDestinatario(const QString &AChave)
{
    return ArquivoEm(RotaImpressao() + QLatin1Char('/') + Segmento(AChave), QStringLiteral("application/xml"));
}

void TCarvontelClientNFCeNotaFiscal::XmlDestinatario(const QString &AChave, const QString &ASaveAs)
{
    XmlDestinatario(AChave).saveToFile(ASaveAs);
}

// The key is the only member set, placed in the model's number list; every other member of the
// e-mail keeps its default.
void TCarvontelClientNFCeNotaFiscal::EnviarEmail(const QString &AChave)
{
    TCarvontelModeloEmail email;
    email.setNumeroNFSe({AChave});
    EnviarEmail(email);
}

void TCarvontelClientNFCeNotaFiscal::EnviarEmail(const TCarvontelModeloEmail &AEmail)
{
    const QString rota = RotaNotas() + QStringLiteral("/email");
    const std::shared_ptr<IKTClientRequestParams> params = RequestNFCe()->POST()->Resource(rota)->Params();
    params->HeaderAddOrSet(kApp, FApp, true);
    params->BodyAddOrSet(ObjectToJsonString(AEmail));
    Execute();
}

// Declares sixteen fields, then appends one record per note and sets the fields by name, so the
// setting order need not follow the declaration order. integrado is declared but never set. An
// empty list gives a packet with the fields and no records.
TKTClientDataSet TCarvontelClientNFCeNotaFiscal::PacoteNotas(const QList<TCarvontelModeloNotaEletronica> &ANotas)
{
    using CarvontelHelpers::SetCampo;
    TKTClientDataSet pacote;
    pacote.AddField(QStringLiteral("RP"), TKTFieldType::ftString, 10)
        .AddField(QStringLiteral("numeroNota"), TKTFieldType::ftFloat)
        .AddField(QStringLiteral("serie"), TKTFieldType::ftString, 5)
        .AddField(QStringLiteral("dataEmissao"), TKTFieldType::ftDateTime)
        .AddField(QStringLiteral("valorTotal"), TKTFieldType::ftCurrency)
        .AddField(QStringLiteral("nomeDestinatario"), TKTFieldType::ftString, 255)
        .AddField(QStringLiteral("numeroDocumentoDestinatario"), TKTFieldType::ftString, 20)
        .AddField(QStringLiteral("emailDestinatario"), TKTFieldType::ftString, 255)
        .AddField(QStringLiteral("protocolo"), TKTFieldType::ftString, 100)
        .AddField(QStringLiteral("chaveEletronica"), TKTFieldType::ftString, 50)
        .AddField(QStringLiteral("dataCancelamento"), TKTFieldType::ftDateTime)
        .AddField(QStringLiteral("protocoloCancelamento"), TKTFieldType::ftString, 100)
        .AddField(QStringLiteral("justificativaCancelamento"), TKTFieldType::ftString, 100)
        .AddField(QStringLiteral("erro"), TKTFieldType::ftString, 2000)
        .AddField(QStringLiteral("dataErro"), TKTFieldType::ftDateTime)
        .AddField(QStringLiteral("integrado"), TKTFieldType::ftBoolean);
    for (const TCarvontelModeloNotaEletronica &nota : ANotas) {
        pacote.Append();
        SetCampo(pacote, QStringLiteral("RP"), nota.RP);
        SetCampo(pacote, QStringLiteral("numeroNota"), nota.numeroNota);
        SetCampo(pacote, QStringLiteral("serie"), nota.serie);
        SetCampo(pacote, QStringLiteral("dataEmissao"), QVariant::fromValue(nota.dataEmissao));
        SetCampo(pacote, QStringLiteral("valorTotal"), QVariant::fromValue(nota.valorTotal));
        SetCampo(pacote, QStringLiteral("nomeDestinatario"), nota.nomeDestinatario);
        SetCampo(pacote, QStringLiteral("emailDestinatario"), nota.emailDestinatario);
        SetCampo(pacote, QStringLiteral("numeroDocumentoDestinatario"), nota.numeroDocumentoDestinatario);
        SetCampo(pacote, QStringLiteral("protocolo"), nota.protocolo);
        SetCampo(pacote, QStringLiteral("chaveEletronica"), nota.chaveEletronica);
        SetCampo(pacote, QStringLiteral("dataCancelamento"), QVariant::fromValue(nota.dataCancelamento));
        SetCampo(pacote, QStringLiteral("protocoloCancelamento"), nota.protocoloCancelamento);
        SetCampo(pacote, QStringLiteral("justificativaCancelamento"), nota.justificativaCancelamento);
        SetCampo(pacote, QStringLiteral("erro"), nota.erro);
        SetCampo(pacote, QStringLiteral("dataErro"), QVariant::fromValue(nota.dataErro));
    }
    // Moves the cursor back to the first record, so a reader starts at the top rather than at the
    // last record appended.
    pacote.First();
    return pacote;
}
