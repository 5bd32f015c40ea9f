/*
 * Implements the sales-account client. The fluent setters store list filters and collected account
 * numbers or keys in fields, and the request methods read those fields when they build a route,
 * query or body. Each request starts from RequestNFSe, is shaped by chaining verb, resource and
 * params, and is sent by Execute; results are read from FResponse. List clears only the filters,
 * while issuing and integration clear only the collections they send, so a List never discards
 * numbers or keys that are waiting. Every route is built on RotaContas, which passes the company
 * id through Segmento.
 */
#include "client/Brasil/Carvontel.Client.Brasil.Conta.h"

#include "client/Carvontel.Client.Helpers.h"
#include "platform/Format.h"

#include <QJsonArray>
#include <QScopeGuard>

namespace
{
// Gives lower-case true/false text, used for the integrado list filter and for the integracao
// route's query string.
QString Booleano(bool AValue)
{
    return AValue ? QStringLiteral("true") : QStringLiteral("false");
}

template <class T>
QString Identificadores(const QList<T> &AValues)
{
    QStringList nomes;
    // TEnumHelper turns each enum value into its name, and the names are joined with commas and no
    // spaces; two values named X and Y give "X,Y". List only calls this for a non-empty list, so
    // an empty result is never sent.
    for (const T value : AValues)
        nomes << TEnumHelper<T>::ToString(value);
    return nomes.join(QLatin1Char(','));
}
} // namespace

// The date setters only store the value; LimparFiltros sets each of these dates back to 0 after
// every List.
TCarvontelClientBrasilConta &TCarvontelClientBrasilConta::DataEmissaoInicio(TDateTime AValue)
{
    FDataEmissaoInicio = AValue;
    return *this;
}

TCarvontelClientBrasilConta &TCarvontelClientBrasilConta::DataEmissaoFim(TDateTime AValue)
{
    FDataEmissaoFim = AValue;
    return *this;
}

TCarvontelClientBrasilConta &TCarvontelClientBrasilConta::DataBloqueioInicio(TDateTime AValue)
{
    FDataBloqueioInicio = AValue;
    return *this;
}

TCarvontelClientBrasilConta &TCarvontelClientBrasilConta::DataBloqueioFim(TDateTime AValue)
{
    FDataBloqueioFim = AValue;
    return *this;
}

TCarvontelClientBrasilConta &TCarvontelClientBrasilConta::DataAutorizacaoInicio(TDateTime AValue)
{
    FDataAutorizacaoInicio = AValue;
    return *this;
}

TCarvontelClientBrasilConta &TCarvontelClientBrasilConta::DataAutorizacaoFim(TDateTime AValue)
{
    FDataAutorizacaoFim = AValue;
    return *this;
}

TCarvontelClientBrasilConta &TCarvontelClientBrasilConta::DataCancelamentoInicio(TDateTime AValue)
{
    FDataCancelamentoInicio = AValue;
    return *this;
}

TCarvontelClientBrasilConta &TCarvontelClientBrasilConta::DataCancelamentoFim(TDateTime AValue)
{
    FDataCancelamentoFim = AValue;
    return *this;
}

TCarvontelClientBrasilConta &TCarvontelClientBrasilConta::Integrado(bool AValue)
{
    FIntegrado = AValue;
    // FUseIntegrado records that the filter was set, so that false can be sent as a filter value;
    // without it, a false FIntegrado could not be told apart from no filter at all.
    FUseIntegrado = true;
    return *this;
}

TCarvontelClientBrasilConta &TCarvontelClientBrasilConta::AddNFSeSituacao(TCVSituacaoNota AValue)
{
    // The contains check keeps the list free of duplicates, so adding snAutorizada twice still
    // sends it only once.
    if (!FNFSeSituacao.contains(AValue))
        FNFSeSituacao.append(AValue);
    return *this;
}

TCarvontelClientBrasilConta &TCarvontelClientBrasilConta::AddSituacaoRP(TCVSituacaoRP AValue)
{
    if (!FSituacaoRP.contains(AValue))
        FSituacaoRP.append(AValue);
    return *this;
}

TCarvontelClientBrasilConta &TCarvontelClientBrasilConta::AddConta(double AIdConta)
{
    // FContas is shared by EmitirModelo and Integrar; whichever of them runs first sends all the
    // numbers collected so far and then clears them.
    if (!FContas.contains(AIdConta))
        FContas.append(AIdConta);
    return *this;
}

TCarvontelClientBrasilConta &TCarvontelClientBrasilConta::AddConta(const QString &ASerie, const QString &ARP)
{
    TCarvontelModeloContaId id;
    id.serie = ASerie;
    id.RP = ARP;
    // Unlike the number overload, this one does not check for duplicates; FContasId is only sent
    // and cleared by Integrar.
    FContasId.append(id);
    return *this;
}

TCarvontelClientBrasilConta &TCarvontelClientBrasilConta::_Id(const QString &AValue)
{
    F_Id = AValue;
    return *this;
}

QString TCarvontelClientBrasilConta::RotaContas() const
{
    return QStringLiteral("carvontel_brasil/v1/empresa/") + CarvontelHelpers::Segmento(IdEmpresa())
           + QStringLiteral("/conta");
}

QString TCarvontelClientBrasilConta::RotaConta(double AIdConta) const
{
    return RotaContas() + QLatin1Char('/') + CarvontelHelpers::Segmento(FloatToStr(AIdConta));
}

void TCarvontelClientBrasilConta::Emitir(double AIdConta)
{
    EmitirModelo(AIdConta, TCVModeloEmissao::meNFSe);
}

void TCarvontelClientBrasilConta::EmitirNFe(double AIdConta)
{
    EmitirModelo(AIdConta, TCVModeloEmissao::meNFe);
}

void TCarvontelClientBrasilConta::EmitirNFCe(double AIdConta)
{
    EmitirModelo(AIdConta, TCVModeloEmissao::meNFCe);
}

void TCarvontelClientBrasilConta::EmitirModelo(double AIdConta, TCVModeloEmissao AModelo)
{
    // The guard runs on every exit, including an exception thrown by Execute, so numbers collected
    // with AddConta never carry over into a later issue or integration.
    const auto esquecer = qScopeGuard([this] { FContas.clear(); });
    // AIdConta is added through AddConta, so it is not sent twice if it was already collected;
    // after AddConta(3), Emitir(3) sends [{"idConta":3}], and Emitir(5) sends 3 and then 5.
    AddConta(AIdConta);
    QJsonArray contas;
    for (const double conta : std::as_const(FContas))
        contas.append(QJsonObject{{QStringLiteral("idConta"), conta}});
    const QString rota = RotaContas() + QStringLiteral("/emissao");
    const std::shared_ptr<IKTClientRequestParams> params = RequestNFSe()->POST()->Resource(rota)->Params();
    params->HeaderAddOrSet(QStringLiteral("modelo"), TEnumHelper<TCVModeloEmissao>::ToString(AModelo), true);
    params->BodyAddOrSet(contas);
    Execute();
}

void TCarvontelClientBrasilConta::Incluir(TCarvontelModeloConta &AConta)
{
    Gravar(AConta, false);
}

void TCarvontelClientBrasilConta::Alterar(TCarvontelModeloConta &AConta)
{
    Gravar(AConta, true);
}

// Enviar behaves exactly as Incluir and posts to C.
void TCarvontelClientBrasilConta::Enviar(TCarvontelModeloConta &AConta)
{
    Gravar(AConta, false);
}

void TCarvontelClientBrasilConta::Gravar(TCarvontelModeloConta &AConta, bool AAlterar)
{
    // The caller's object is changed before it is serialised, so the new environment and the
    // cleared cancellation fields stay in AConta after the call, even if the request fails.
    AConta.ambiente = AmbienteNFSe();
    // Only srNormal clears these fields; any other situacaoRP keeps motivoCancelamento and
    // dataCancelamento as given.
    if (AConta.situacaoRP == TCVSituacaoRP::srNormal) {
        AConta.motivoCancelamento.clear();
        AConta.dataCancelamento = 0;
    }
    const QString body = ObjectToJsonString(AConta);
    // An update addresses the account by its idConta in the route, while a new account is posted
    // to the collection route.
    const QString rota = AAlterar ? RotaConta(AConta.idConta) : RotaContas();
    const std::shared_ptr<IKTClientRequest> request = RequestNFSe()->Resource(rota);
    if (AAlterar)
        request->PUT();
    else
        request->POST();
    request->Params()->BodyAddOrSet(body);
    Execute();
}

void TCarvontelClientBrasilConta::Excluir(double AIdConta)
{
    Remover(AIdConta, QStringLiteral("excluir"), QString(), false);
}

void TCarvontelClientBrasilConta::Cancelar(double AIdConta)
{
    Remover(AIdConta, QStringLiteral("cancelar"), QString(), false);
}

void TCarvontelClientBrasilConta::Bloquear(double AIdConta, const QString &AMotivo)
{
    Remover(AIdConta, QStringLiteral("bloquear"), AMotivo, true);
}

void TCarvontelClientBrasilConta::Remover(double AIdConta, const QString &AAction, const QString &AMotivo, bool AQuery)
{
    const QString rota = RotaConta(AIdConta);
    const std::shared_ptr<IKTClientRequestParams> params = RequestNFSe()->DELETE()->Resource(rota)->Params();
    // AMotivo is read only when AQuery is true, so the empty string passed by Excluir and Cancelar
    // is never sent.
    if (AQuery) {
        params->QueryAddOrSet(QStringLiteral("action"), AAction, true);
        params->QueryAddOrSet(QStringLiteral("motivo"), AMotivo, true);
    } else {
        params->HeaderAddOrSet(QStringLiteral("action"), AAction, true);
    }
    Execute();
}

void TCarvontelClientBrasilConta::LimparFiltros()
{
    // 0 is the unset value for each date. FIntegrado keeps its value, but it is ignored once
    // FUseIntegrado is false. FContas and FContasId are left untouched.
    FDataEmissaoInicio = 0;
    FDataEmissaoFim = 0;
    FDataBloqueioInicio = 0;
    FDataBloqueioFim = 0;
    FDataAutorizacaoInicio = 0;
    FDataAutorizacaoFim = 0;
    FDataCancelamentoInicio = 0;
    FDataCancelamentoFim = 0;
    FUseIntegrado = false;
    FSituacaoRP.clear();
    FNFSeSituacao.clear();
    F_Id.clear();
}

QList<TCarvontelModeloConta> TCarvontelClientBrasilConta::List()
{
    // The guard clears the filters on every exit, including an exception from Execute, so a failed
    // List does not leave its filters in place for the next call.
    const auto limpar = qScopeGuard([this] { LimparFiltros(); });
    const QString rota = RotaContas();
    const std::shared_ptr<IKTClientRequest> request = RequestNFSe()->Resource(rota);
    // The server's parameter names differ from the setter names: the blocking, authorisation and
    // cancellation ranges carry prefixes, and the last two use Inicial/Final instead of
    // Inicio/Fim. These strings must therefore stay as written.
    AddQueryDate(request, QStringLiteral("dataEmissaoInicio"), FDataEmissaoInicio);
    AddQueryDate(request, QStringLiteral("dataEmissaoFim"), FDataEmissaoFim);
    AddQueryDate(request, QStringLiteral("contaBloqueio_dataBloqueioInicio"), FDataBloqueioInicio);
    AddQueryDate(request, QStringLiteral("contaBloqueio_dataBloqueioFim"), FDataBloqueioFim);
    AddQueryDate(request, QStringLiteral("contaNFSe_dataAutorizacaoInicial"), FDataAutorizacaoInicio);
    AddQueryDate(request, QStringLiteral("contaNFSe_dataAutorizacaoFinal"), FDataAutorizacaoFim);
    AddQueryDate(request, QStringLiteral("contaNFSe_dataCancelamentoInicial"), FDataCancelamentoInicio);
    AddQueryDate(request, QStringLiteral("contaNFSe_dataCancelamentoFinal"), FDataCancelamentoFim);
    const std::shared_ptr<IKTClientRequestParams> params = request->Params();
    // A multi-valued filter is sent as one comma-joined parameter, and only when at least one
    // value was added.
    if (!FNFSeSituacao.isEmpty())
        params->QueryAddOrSet(QStringLiteral("contaNFSe_situacao"), Identificadores(FNFSeSituacao), true);
    if (!FSituacaoRP.isEmpty())
        params->QueryAddOrSet(QStringLiteral("situacaoRP"), Identificadores(FSituacaoRP), true);
    if (FUseIntegrado)
        params->QueryAddOrSet(QStringLiteral("integrado"), Booleano(FIntegrado), true);
    if (!F_Id.isEmpty())
        params->QueryAddOrSet(QStringLiteral("_id"), F_Id, true);
    Execute();
    return JsonToList<TCarvontelModeloConta>(FResponse->GetJSONArray());
}

QList<TCarvontelModeloConta> TCarvontelClientBrasilConta::List(TDateTime ADataInicial, TDateTime ADataFinal)
{
    // The filters are chained on *this, so they land in the same fields that List reads; any
    // filters the caller set earlier are combined with these and cleared together.
    return DataEmissaoInicio(ADataInicial).DataEmissaoFim(ADataFinal).List();
}

QList<TCarvontelModeloConta> TCarvontelClientBrasilConta::ListarContasBloqueadas(TDateTime ADataInicial,
                                                                                 TDateTime ADataFinal)
{
    // Any situacaoRP values added beforehand are sent together with srBloqueado in the same
    // comma-joined parameter.
    return DataBloqueioInicio(ADataInicial).DataBloqueioFim(ADataFinal).AddSituacaoRP(TCVSituacaoRP::srBloqueado).List();
}

QList<TCarvontelModeloConta> TCarvontelClientBrasilConta::ListarContasNFSe(TDateTime ADataInicial,
                                                                           TDateTime ADataFinal)
{
    return DataAutorizacaoInicio(ADataInicial)
        .DataAutorizacaoFim(ADataFinal)
        .AddNFSeSituacao(TCVSituacaoNota::snAutorizada)
        .List();
}

QList<TCarvontelModeloConta> TCarvontelClientBrasilConta::ListarContasNFSeCanceladas(TDateTime ADataInicial,
                                                                                     TDateTime ADataFinal)
{
    return DataCancelamentoInicio(ADataInicial)
        .DataCancelamentoFim(ADataFinal)
        .AddNFSeSituacao(TCVSituacaoNota::snCancelada)
        .List();
}

TCarvontelModeloConta TCarvontelClientBrasilConta::Find(double IdConta)
{
    // A number lookup uses the route alone; the string overload uses the same route shape and adds
    // the tipoId header.
    return Buscar(RotaConta(IdConta), false);
}

TCarvontelModeloConta TCarvontelClientBrasilConta::Find(const QString &Id)
{
    return Buscar(RotaContas() + QLatin1Char('/') + CarvontelHelpers::Segmento(Id), true);
}

TCarvontelModeloConta TCarvontelClientBrasilConta::Buscar(const QString &ARota, bool APorId)
{
    const std::shared_ptr<IKTClientRequest> request = RequestNFSe()->Resource(ARota);
    if (APorId)
        request->Params()->HeaderAddOrSet(QStringLiteral("tipoId"), QStringLiteral("_id"), true);
    Execute();
    // The response body is read as a single JSON object, whereas List reads an array.
    return JsonToObject<TCarvontelModeloConta>(FResponse->GetJSONObject());
}

QString TCarvontelClientBrasilConta::GerarJsonConta(const TCarvontelModeloConta &AConta)
{
    return ObjectToJsonString(AConta);
}

void TCarvontelClientBrasilConta::Integrar(bool AIntegrado)
{
    // Both branches build the same route, with the flag in the query string written by Booleano,
    // for example "/integracao?integrado=false".
    const auto rota = [&] { return RotaContas() + QStringLiteral("/integracao?integrado=") + Booleano(AIntegrado); };
    // The two lists are sent separately. If the number request throws, its guard still clears
    // FContas, but the key request is not attempted and FContasId keeps its keys for a later call.
    if (!FContas.isEmpty()) {
        const auto esquecer = qScopeGuard([this] { FContas.clear(); });
        QJsonArray numeros;
        for (const double conta : std::as_const(FContas))
            numeros.append(conta);
        const QString rotaNumeros = rota();
        RequestNFSe()->POST()->Resource(rotaNumeros)->Params()->BodyAddOrSet(numeros);
        Execute();
    }
    if (!FContasId.isEmpty()) {
        const auto esquecer = qScopeGuard([this] { FContasId = {}; });
        // The keys are serialised with every member as JSON text, and the request is marked with
        // the tipoId header value RPSerie.
        const QString body = ListToJsonString(FContasId);
        const QString rotaChaves = rota();
        const std::shared_ptr<IKTClientRequestParams> params = RequestNFSe()->POST()->Resource(rotaChaves)->Params();
        params->HeaderAddOrSet(QStringLiteral("tipoId"), QStringLiteral("RPSerie"), true);
        params->BodyAddOrSet(body);
        Execute();
    }
}
