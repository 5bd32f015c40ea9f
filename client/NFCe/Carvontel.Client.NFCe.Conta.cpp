/*
 * Sends the NFC-e account requests. Both methods POST under RotaContas on the NFC-e request with
 * the shared "app: plugin" header, and Enviar also reads the issued note back and copies its data
 * into the account.
 */
#include "client/NFCe/Carvontel.Client.NFCe.Conta.h"

#include "client/Carvontel.Client.Helpers.h"
#include "platform/Format.h"

namespace
{
// Header name and value shared by both requests.
const QString kApp = QStringLiteral("app");
const QString kPlugin = QStringLiteral("plugin");
} // namespace

QString TCarvontelClientNFCeConta::RotaContas() const
{
    return QStringLiteral("nfce/v1/empresa/") + CarvontelHelpers::Segmento(IdEmpresa()) + QStringLiteral("/conta");
}

TCarvontelModeloNotaEletronica TCarvontelClientNFCeConta::Enviar(TCarvontelModeloConta &AConta, bool AOffline)
{
    const QString rota = RotaContas();
    const std::shared_ptr<IKTClientRequestParams> params = RequestNFCe()->POST()->Resource(rota)->Params();
    params->HeaderAddOrSet(kApp, kPlugin, true);
    params->HeaderAddOrSet(QStringLiteral("offline"), AOffline ? QStringLiteral("true") : QStringLiteral("false"),
                           true);
    // The account goes as JSON text produced by ObjectToJsonString.
    params->BodyAddOrSet(ObjectToJsonString(AConta));
    Execute();

    TCarvontelModeloNotaEletronica nota = JsonToObject<TCarvontelModeloNotaEletronica>(FResponse->GetJSONObject());
    nota.modelo = TCVModeloEmissao::meNFCe;
    // nfce is a reference into AConta, so these assignments change the caller's account directly.
    TCarvontelModeloContaNFCe &nfce = AConta.contaNFCe;
    // numeroNota is numeric, so FloatToStr turns it into the text that rpCarvontel holds.
    nfce.rpCarvontel = FloatToStr(nota.numeroNota);
    nfce.dataAutorizacao = nota.dataEmissao;
    nfce.protocolo = nota.protocolo;
    nfce.serie = nota.serie;
    nfce.numeroEletronico = nota.chaveEletronica;
    nfce.situacao = nota.situacao;
    return nota;
}

void TCarvontelClientNFCeConta::AtualizarNotaEletronica(double AIdConta, const QString &AChaveEletronica)
{
    // The account id is a double; FloatToStr turns it into text before Segmento escapes it as one
    // path part.
    const QString rota = RotaContas() + QLatin1Char('/') + CarvontelHelpers::Segmento(FloatToStr(AIdConta))
                         + QStringLiteral("/nfce");
    // The key is written as a JSON string, so a quote in it cannot break the body.
    const QString body = QStringLiteral("{\"numeroEletronico\": ") + CarvontelHelpers::TextoJson(AChaveEletronica)
                         + QLatin1Char('}');
    const std::shared_ptr<IKTClientRequestParams> params = RequestNFCe()->POST()->Resource(rota)->Params();
    params->HeaderAddOrSet(kApp, kPlugin, true);
    params->BodyAddOrSet(body);
    Execute();
}
