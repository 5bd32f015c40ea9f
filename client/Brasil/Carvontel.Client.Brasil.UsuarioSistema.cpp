/*
 * Saves a system user by POSTing one JSON body to the company's usuarioSistema route, first under
 * "carvontel_brasil" and then, after a 404, under "cvmanager". The body is serialized once, so
 * both attempts send identical text.
 */
#include "client/Brasil/Carvontel.Client.Brasil.UsuarioSistema.h"

#include "client/Carvontel.Client.Helpers.h"
#include "platform/Format.h"

void TCarvontelClientBrasilUsuarioSistema::Gravar(const TCarvontelModeloUsuarioSistema &AValue)
{
    const QString body = ObjectToJsonString(AValue);
    try {
        GravarEm(QStringLiteral("carvontel_brasil"), body);
    } catch (const EKTRestException &error) {
        // The bare throw rethrows the original exception, keeping its status and message.
        if (error.StatusCode() != 404)
            throw;
        GravarEm(QStringLiteral("cvmanager"), body);
    }
}

void TCarvontelClientBrasilUsuarioSistema::GravarEm(const QString &AServico, const QString &ABody)
{
    // For example: "cvmanager/v1/empresa/<percent-encoded id>/usuarioSistema".
    const QString rota = Format(QStringLiteral("%s/v1/empresa/%s/usuarioSistema"), AServico,
                                CarvontelHelpers::Segmento(IdEmpresa()));
    RequestNFSe()->POST()->Resource(rota)->Params()->BodyAddOrSet(ABody);
    Execute();
}

QList<TCarvontelModeloEmpresa> TCarvontelClientBrasilUsuarioSistema::ListarEmpresas()
{
    RequestNFSe()->Resource(QStringLiteral("carvontel_brasil/v1/usuarioSistema/empresaCliente"));
    Execute();
    return JsonToList<TCarvontelModeloEmpresa>(FResponse->GetJSONArray());
}
