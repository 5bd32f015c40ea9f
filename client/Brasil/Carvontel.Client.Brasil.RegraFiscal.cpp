/*
 * Builds each fiscal rule route relative to the request's base address through Resource, rooted at
 * the company id from IdEmpresa(), and sends it as an NFS-e request through Execute. Routes by NCM
 * go through RotaNCM and routes by id through RotaId, and both throw before any request is built,
 * so a rejected argument sends nothing. Both listings share ListarEm, which adds the paging query
 * parameters.
 */
#include "client/Brasil/Carvontel.Client.Brasil.RegraFiscal.h"

#include "client/Carvontel.Client.Helpers.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

using CarvontelHelpers::ValorQuery;

QString TCarvontelClientBrasilRegraFiscal::RotaRegras() const
{
    return QStringLiteral("carvontel_brasil/v1/empresa/") + CarvontelHelpers::Segmento(IdEmpresa())
           + QStringLiteral("/regraFiscal");
}

QString TCarvontelClientBrasilRegraFiscal::RotaNCM(const QString &ANCM, const QString &ACEST,
                                                   const QString &ANBS) const
{
    // Trim only decides blankness; the untrimmed text is what gets encoded. So " 8471" is accepted
    // and sent as "%208471", while "   " raises.
    if (Trim(ANCM).isEmpty())
        throw Exception(QStringLiteral("NCM vazio ou não informado."));
    // Example: ncm "8471", cest "", nbs "1.01" gives "R?ncm=8471/nbs=1.01". The dot stays because
    // toPercentEncoding leaves unreserved characters as they are.
    QString consulta = QStringLiteral("?ncm=") + ValorQuery(ANCM);
    if (!Trim(ACEST).isEmpty())
        consulta += QStringLiteral("/cest=") + ValorQuery(ACEST);
    if (!Trim(ANBS).isEmpty())
        consulta += QStringLiteral("/nbs=") + ValorQuery(ANBS);
    return RotaRegras() + consulta;
}

QString TCarvontelClientBrasilRegraFiscal::RotaId(const QString &AId) const
{
    // Unlike the NCM check there is no trim: an id of "  " passes and becomes "R/%20%20".
    if (AId.isEmpty())
        throw Exception(QStringLiteral("O Id da regra deve ser informado."));
    return RotaRegras() + QLatin1Char('/') + CarvontelHelpers::Segmento(AId);
}

void TCarvontelClientBrasilRegraFiscal::Incluir(const TCarvontelModeloRegraFiscal &AValue)
{
    const QString body = ObjectToJsonString(AValue);
    const QString rota = RotaRegras();
    RequestNFSe()->POST()->Resource(rota)->Params()->BodyAddOrSet(body);
    Execute();
}

void TCarvontelClientBrasilRegraFiscal::Alterar(const TCarvontelModeloRegraFiscal &AValue)
{
    const QString body = ObjectToJsonString(AValue);
    // The rule is addressed by its own ncm, cest and nbs, so a model with a blank ncm raises here
    // and the body already built is never sent.
    const QString rota = RotaNCM(AValue.ncm, AValue.cest, AValue.nbs);
    RequestNFSe()->PUT()->Resource(rota)->Params()->BodyAddOrSet(body);
    Execute();
}

void TCarvontelClientBrasilRegraFiscal::Excluir(const QString &ANCM, const QString &ACEST, const QString &ANBS)
{
    const QString rota = RotaNCM(ANCM, ACEST, ANBS);
    RequestNFSe()->DELETE()->Resource(rota);
    Execute();
}

void TCarvontelClientBrasilRegraFiscal::ExcluirPorId(const QString &Value)
{
    const QString rota = RotaId(Value);
    RequestNFSe()->DELETE()->Resource(rota);
    Execute();
}

TCarvontelModeloRegraFiscal TCarvontelClientBrasilRegraFiscal::Buscar(const QString &ANCM, const QString &ACEST,
                                                                      const QString &ANBS)
{
    const QString rota = RotaNCM(ANCM, ACEST, ANBS);
    RequestNFSe()->Resource(rota);
    Execute();
    return JsonToObject<TCarvontelModeloRegraFiscal>(FResponse->GetJSONObject());
}

TCarvontelModeloRegraFiscal TCarvontelClientBrasilRegraFiscal::BuscarPorId(const QString &Value)
{
    const QString rota = RotaId(Value);
    RequestNFSe()->Resource(rota);
    Execute();
    return JsonToObject<TCarvontelModeloRegraFiscal>(FResponse->GetJSONObject());
}

QList<TCarvontelModeloRegraFiscal> TCarvontelClientBrasilRegraFiscal::Listar()
{
    return ListarEm(RotaRegras());
}

QList<TCarvontelModeloRegraFiscal> TCarvontelClientBrasilRegraFiscal::ListarRegraPorNCM(const QString &ANCM,
                                                                                        const QString &ACEST,
                                                                                        const QString &ANBS)
{
    return ListarEm(RotaNCM(ANCM, ACEST, ANBS));
}

QList<TCarvontelModeloRegraFiscal> TCarvontelClientBrasilRegraFiscal::ListarEm(const QString &ARota)
{
    // For ListarRegraPorNCM the resource already carries the "?ncm=…" text; page and pageSize are
    // added separately through the request's params.
    const std::shared_ptr<IKTClientRequestParams> params = RequestNFSe()->Resource(ARota)->Params();
    // Only page 1 is ever requested, so a company with more than 1000 rules gets a cut-off list.
    params->QueryAddOrSet(QStringLiteral("page"), QStringLiteral("1"), true);
    params->QueryAddOrSet(QStringLiteral("pageSize"), QStringLiteral("1000"), true);
    Execute();
    return JsonToList<TCarvontelModeloRegraFiscal>(FResponse->GetJSONArray());
}
