/*
 * Series operations shared by the document families. Each builds its route from RotaSeries before
 * asking the subclass's RequestFamilia for a request, so a missing company id raises before the
 * family builder can fetch a token. It then sets the verb and body, calls Execute and reads
 * FResponse.
 */
#include "client/Carvontel.Client.Serie.h"

#include "client/Carvontel.Client.Helpers.h"

using CarvontelHelpers::Segmento;

QString TCarvontelClientSerie::RotaSeries() const
{
    return Servico() + QStringLiteral("/v1/empresa/") + Segmento(IdEmpresa()) + QStringLiteral("/serie");
}

std::shared_ptr<IKTClientRequest> TCarvontelClientSerie::RequestSerie(const QString &ASerie)
{
    const QString rota = RotaSeries() + QStringLiteral("/{serie}");
    const std::shared_ptr<IKTClientRequest> request = RequestFamilia()->Resource(rota);
    // The series fills the {serie} placeholder already percent-encoded, so "1/A" addresses one
    // resource as "1%2FA" rather than two segments.
    request->Params()->PathAddOrSet(QStringLiteral("serie"), Segmento(ASerie));
    return request;
}

void TCarvontelClientSerie::Inserir(const TCarvontelModeloSerie &ASerie)
{
    const QJsonObject body = ObjectToJsonObject(ASerie);
    const QString rota = RotaSeries();
    RequestFamilia()->POST()->Resource(rota)->Params()->BodyAddOrSet(body);
    Execute();
}

void TCarvontelClientSerie::Alterar(const TCarvontelModeloSerie &ASerie)
{
    const QJsonObject body = ObjectToJsonObject(ASerie);
    RequestSerie(ASerie.serie)->PUT()->Params()->BodyAddOrSet(body);
    Execute();
}

void TCarvontelClientSerie::Excluir(const QString &ASerie)
{
    RequestSerie(ASerie)->DELETE();
    Execute();
}

// No verb is set, so the request stays GET, the verb NewRequest gives it.
TCarvontelModeloSerie TCarvontelClientSerie::Buscar(const QString &ASerie)
{
    RequestSerie(ASerie);
    Execute();
    return JsonToObject<TCarvontelModeloSerie>(FResponse->GetJSONObject());
}

QList<TCarvontelModeloSerie> TCarvontelClientSerie::Listar()
{
    const QString rota = RotaSeries();
    RequestFamilia()->Resource(rota);
    Execute();
    return JsonToList<TCarvontelModeloSerie>(FResponse->GetJSONArray());
}

TCarvontelModeloInfoInutilizacao TCarvontelClientSerie::InutilizarFaixa(const TCarvontelModeloFaixaInutilizacao &AFaixa)
{
    const QString rota = RotaSeries() + QLatin1Char('/') + Segmento(AFaixa.serie) + QStringLiteral("/inutilizarFaixa");
    // Sent as text built from every member, unlike Inserir and Alterar, which send only the
    // non-empty ones.
    RequestFamilia()->POST()->Resource(rota)->Params()->BodyAddOrSet(ObjectToJsonString(AFaixa));
    Execute();
    return JsonToObject<TCarvontelModeloInfoInutilizacao>(FResponse->GetJSONObject());
}
