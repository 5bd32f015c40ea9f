/*
 * Sends each attachment call for one item of a received note through the MD-e request. Every
 * method builds its route with Rota, sets the verb and body, runs Execute and reads FResponse
 * where the answer matters. Inserir and Alterar send the attachment as a JSON object, while
 * Consultar and Excluir send only the route.
 */
#include "client/MDe/Carvontel.Client.MDe.NotaEletronicaAnexo.h"

#include "client/Carvontel.Client.Helpers.h"
#include "platform/Format.h"
#include "rest/KTJSON.Values.h"

void TCarvontelClientMDeNotaEletronicaAnexo::Inserir(const QString &AChaveEletronica, int ANumeroItem,
                                                     TCarvontelModeloAnexo &AAnexo)
{
    // nullopt gives the collection route, ending in "/anexo", because the new attachment has no id
    // yet.
    const QString rota = Rota(AChaveEletronica, ANumeroItem, std::nullopt);
    const QJsonObject body = ObjectToJsonObject(AAnexo);
    RequestMDe()->POST()->Resource(rota)->Params()->BodyAddOrSet(body);
    Execute();

    // The answer is read after Execute, and only "_id" is copied from it; every other member of
    // AAnexo stays as it was sent.
    const std::optional<QJsonObject> answer = FResponse->GetJSONObject();
    if (answer && answer->contains(QStringLiteral("_id")))
        AAnexo._id = JsonValueText(answer->value(QStringLiteral("_id")));
}

void TCarvontelClientMDeNotaEletronicaAnexo::Alterar(const QString &AChaveEletronica, int ANumeroItem,
                                                     const TCarvontelModeloAnexo &AAnexo)
{
    const QString rota = Rota(AChaveEletronica, ANumeroItem, AAnexo._id);
    const QJsonObject body = ObjectToJsonObject(AAnexo);
    RequestMDe()->PUT()->Resource(rota)->Params()->BodyAddOrSet(body);
    Execute();
}

TCarvontelModeloAnexo TCarvontelClientMDeNotaEletronicaAnexo::Consultar(const QString &AChaveEletronica,
                                                                        int ANumeroItem, const QString &AIdAnexo)
{
    const QString rota = Rota(AChaveEletronica, ANumeroItem, AIdAnexo);
    // No verb is chosen here, unlike the POST, PUT and DELETE of the other methods, so the
    // request's default applies.
    RequestMDe()->Resource(rota);
    Execute();
    return JsonToObject<TCarvontelModeloAnexo>(FResponse->GetJSONObject());
}

void TCarvontelClientMDeNotaEletronicaAnexo::Excluir(const QString &AChaveEletronica, int ANumeroItem,
                                                     const QString &AIdAnexo)
{
    const QString rota = Rota(AChaveEletronica, ANumeroItem, AIdAnexo);
    RequestMDe()->DELETE()->Resource(rota);
    Execute();
}

QString TCarvontelClientMDeNotaEletronicaAnexo::Rota(const QString &AChaveEletronica, int ANumeroItem,
                                                     const std::optional<QString> &AIdAnexo) const
{
    QString rota =
        Format(QStringLiteral("mde/v1/empresa/%s/notaEletronica/%s/itemNotaFiscal/%d/anexo"),
               CarvontelHelpers::Segmento(IdEmpresa()), CarvontelHelpers::Segmento(AChaveEletronica), ANumeroItem);
    // The test is on presence, not content, so an engaged but empty id still adds the '/'. The
    // item number goes in through %d, so item 3 gives ".../itemNotaFiscal/3/anexo".
    if (AIdAnexo)
        rota += QLatin1Char('/') + CarvontelHelpers::Segmento(*AIdAnexo);
    return rota;
}
