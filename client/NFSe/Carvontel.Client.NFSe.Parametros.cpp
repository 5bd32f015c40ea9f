/*
 * Saves and reads the company's NFS-e parameters on one route built from the root client's company
 * id. Salvar serializes the model to compact JSON and, when a logo is set, adds it by hand as the
 * last member. Buscar runs a request on the same route and reads the answer object back into the
 * model.
 */
#include "client/NFSe/Carvontel.Client.NFSe.Parametros.h"

#include "client/Carvontel.Client.Helpers.h"
#include "platform/Format.h"

#include <QJsonDocument>

void TCarvontelClientNFSeParametros::Salvar(const TCarvontelModeloNFSeParametros &AValue)
{
    QString body = QString::fromUtf8(QJsonDocument(ObjectToJsonObject(AValue)).toJson(QJsonDocument::Compact));
    const QString logotipo = AValue.GetLogotipo();
    if (!logotipo.isEmpty()) {
        // Appended after every other member, as the service expects it.
        body.chop(1);
        // A model with no members serializes to "{}", which chop leaves as "{" of size 1, so no
        // comma goes before the logo; otherwise the comma ends the last member.
        if (body.size() > 1)
            body += QLatin1Char(',');
        body += QStringLiteral("\"logotipo\":") + CarvontelHelpers::TextoJson(logotipo) + QLatin1Char('}');
    }
    const QString rota = Rota();
    RequestNFSe()->POST()->Resource(rota)->Params()->BodyAddOrSet(body);
    Execute();
}

TCarvontelModeloNFSeParametros TCarvontelClientNFSeParametros::Buscar()
{
    const QString rota = Rota();
    RequestNFSe()->Resource(rota);
    Execute();
    return JsonToObject<TCarvontelModeloNFSeParametros>(FResponse->GetJSONObject());
}

QString TCarvontelClientNFSeParametros::Rota() const
{
    return Format(QStringLiteral("carvontel_brasil/v1/empresa/%s/nfseParametros"),
                  CarvontelHelpers::Segmento(IdEmpresa()));
}
