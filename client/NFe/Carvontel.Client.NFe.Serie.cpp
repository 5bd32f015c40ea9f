/*
 * Builds and runs requests for the company's NF-e series under nfe/v1/empresa/<company id>/serie.
 * RotaSeries gives the collection route, and RequestSerie adds one series to it as a {serie} path
 * piece. Each public method sets up its request, calls Execute, and reads any answer from
 * FResponse, so the request must be complete before Execute runs.
 */
#include "client/NFe/Carvontel.Client.NFe.Serie.h"

#include "client/Carvontel.Client.Helpers.h"

using CarvontelHelpers::Segmento;

QString TCarvontelClientNFeSerie::RotaSeries() const
{
    return QStringLiteral("nfe/v1/empresa/") + Segmento(IdEmpresa()) + QStringLiteral("/serie");
}

std::shared_ptr<IKTClientRequest> TCarvontelClientNFeSerie::RequestSerie(const QString &ASerie)
{
    const QString rota = RotaSeries() + QStringLiteral("/{serie}");
    const std::shared_ptr<IKTClientRequest> request = RequestNFe()->Resource(rota);
    // For example, ASerie "1" fills the {serie} piece of .../serie/{serie} with "1" after it
    // passes through Segmento. The request is returned so callers can chain a verb and a body onto
    // it.
    request->Params()->PathAddOrSet(QStringLiteral("serie"), Segmento(ASerie));
    return request;
}

QList<TCarvontelModeloSerie> TCarvontelClientNFeSerie::Listar()
{
    const QString rota = RotaSeries();
    // No verb is set here, unlike in Inserir, Alterar and Excluir. The answer is read as a JSON
    // array.
    RequestNFe()->Resource(rota);
    Execute();
    return JsonToList<TCarvontelModeloSerie>(FResponse->GetJSONArray());
}

TCarvontelModeloSerie TCarvontelClientNFeSerie::Buscar(const QString &ASerie)
{
    // The returned request is not kept, because Execute runs the request RequestSerie has just set
    // up.
    RequestSerie(ASerie);
    Execute();
    return JsonToObject<TCarvontelModeloSerie>(FResponse->GetJSONObject());
}

void TCarvontelClientNFeSerie::Inserir(const TCarvontelModeloSerie &ASerie)
{
    const QString rota = RotaSeries();
    RequestNFe()->POST()->Resource(rota)->Params()->BodyAddOrSet(ObjectToJsonObject(ASerie));
    Execute();
}

void TCarvontelClientNFeSerie::Alterar(const TCarvontelModeloSerie &ASerie)
{
    // The path takes the series number from the object itself, so the path and the body name the
    // same series.
    RequestSerie(ASerie.serie)->PUT()->Params()->BodyAddOrSet(ObjectToJsonObject(ASerie));
    Execute();
}

void TCarvontelClientNFeSerie::Excluir(const QString &ASerie)
{
    RequestSerie(ASerie)->DELETE();
    Execute();
}

TCarvontelModeloInfoInutilizacao TCarvontelClientNFeSerie::InutilizarFaixa(const TCarvontelModeloFaixaInutilizacao &AFaixa)
{
    // Here the series is written straight into the route with no {serie} placeholder, and the body
    // is a JSON string rather than a JSON object.
    const QString rota = RotaSeries() + QLatin1Char('/') + Segmento(AFaixa.serie) + QStringLiteral("/inutilizarFaixa");
    RequestNFe()->POST()->Resource(rota)->Params()->BodyAddOrSet(ObjectToJsonString(AFaixa));
    Execute();
    return JsonToObject<TCarvontelModeloInfoInutilizacao>(FResponse->GetJSONObject());
}
