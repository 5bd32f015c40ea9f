/*
 * Creates, changes, deletes, reads and lists the company's NFS-e series under
 * nfse/v1/empresa/<company>/serie. Each call sets up the NFS-e request, runs Execute and reads any
 * answer from FResponse. Alterar, Excluir and Buscar share RequestSerie, which names the series
 * through a {serie} path parameter and does not paste it into the route.
 */
#include "client/NFSe/Carvontel.Client.NFSe.Serie.h"

#include "client/Carvontel.Client.Helpers.h"
#include "platform/Format.h"

void TCarvontelClientNFSeSerie::Inserir(const TCarvontelModeloSerie &ASerie)
{
    const QJsonObject body = ObjectToJsonObject(ASerie);
    const QString rota = Rota();
    RequestNFSe()->POST()->Resource(rota)->Params()->BodyAddOrSet(body);
    Execute();
}

void TCarvontelClientNFSeSerie::Alterar(const TCarvontelModeloSerie &ASerie)
{
    const QJsonObject body = ObjectToJsonObject(ASerie);
    // The series in the path comes from the model's serie member, so the model itself names the
    // series it changes.
    RequestSerie(ASerie.serie)->PUT()->Params()->BodyAddOrSet(body);
    Execute();
}

void TCarvontelClientNFSeSerie::Excluir(const QString &ASerie)
{
    RequestSerie(ASerie)->DELETE();
    Execute();
}

TCarvontelModeloSerie TCarvontelClientNFSeSerie::Buscar(const QString &ASerie)
{
    RequestSerie(ASerie);
    Execute();
    return JsonToObject<TCarvontelModeloSerie>(FResponse->GetJSONObject());
}

QList<TCarvontelModeloSerie> TCarvontelClientNFSeSerie::Listar()
{
    const QString rota = Rota();
    RequestNFSe()->Resource(rota);
    Execute();
    return JsonToList<TCarvontelModeloSerie>(FResponse->GetJSONArray());
}

// ASuffix is appended after Format runs, so a placeholder in it such as {serie} stays in the route
// for the path parameter to fill.
QString TCarvontelClientNFSeSerie::Rota(const QString &ASuffix) const
{
    return Format(QStringLiteral("nfse/v1/empresa/%s/serie"), CarvontelHelpers::Segmento(IdEmpresa())) + ASuffix;
}

std::shared_ptr<IKTClientRequest> TCarvontelClientNFSeSerie::RequestSerie(const QString &ASerie)
{
    const QString rota = Rota(QStringLiteral("/{serie}"));
    RequestNFSe()->Resource(rota)->Params()->PathAddOrSet(QStringLiteral("serie"), CarvontelHelpers::Segmento(ASerie));
    // Returns the member request, so callers can chain the verb and the body onto it.
    return FRequest;
}
