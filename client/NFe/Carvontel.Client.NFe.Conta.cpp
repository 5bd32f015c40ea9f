/*
 * Issues a sales account as an NF-e and records a note's electronic key against an account, both
 * as POSTs on the company's account route. Each request is the NF-e request with the header app:
 * plugin. Enviar also sends whether the issue is offline and marks the note it reads back as
 * meNFe.
 */
#include "client/NFe/Carvontel.Client.NFe.Conta.h"

#include "client/Carvontel.Client.Helpers.h"
#include "platform/Format.h"

using CarvontelHelpers::Segmento;

namespace
{
// The header name and value that both calls send.
const QString kApp = QStringLiteral("app");
const QString kPlugin = QStringLiteral("plugin");
} // namespace

QString TCarvontelClientNFeConta::RotaContas() const
{
    return QStringLiteral("nfe/v1/empresa/") + Segmento(IdEmpresa()) + QStringLiteral("/conta");
}

TCarvontelModeloNotaEletronica TCarvontelClientNFeConta::Enviar(const TCarvontelModeloConta &AConta, bool AOffline)
{
    const QString rota = RotaContas();
    const std::shared_ptr<IKTClientRequestParams> params = RequestNFe()->POST()->Resource(rota)->Params();
    params->HeaderAddOrSet(kApp, kPlugin, true);
    // Sent as the text true or false.
    params->HeaderAddOrSet(QStringLiteral("offline"), AOffline ? QStringLiteral("true") : QStringLiteral("false"), true);
    params->BodyAddOrSet(ObjectToJsonString(AConta));
    Execute();
    TCarvontelModeloNotaEletronica nota = JsonToObject<TCarvontelModeloNotaEletronica>(FResponse->GetJSONObject());
    // Set after reading, so it overrides any modelo the answer held.
    nota.modelo = TCVModeloEmissao::meNFe;
    return nota;
}

void TCarvontelClientNFeConta::AtualizarNotaEletronica(double AIdConta, const QString &AChaveEletronica)
{
    // The id goes through FloatToStr, so an id of 15 is written as 15, and it is percent-encoded
    // like the company id.
    const QString rota = RotaContas() + QLatin1Char('/') + Segmento(FloatToStr(AIdConta)) + QStringLiteral("/nfe");
    // The key is written as a JSON string, so a quote or backslash in it cannot break the body.
    const QString body =
        QStringLiteral("{\"numeroEletronico\": ") + CarvontelHelpers::TextoJson(AChaveEletronica) + QLatin1Char('}');
    const std::shared_ptr<IKTClientRequestParams> params = RequestNFe()->POST()->Resource(rota)->Params();
    params->HeaderAddOrSet(kApp, kPlugin, true);
    params->BodyAddOrSet(body);
    Execute();
}
