/*
 * Sends the company register's requests. Each method builds a whole address, hands it to
 * RequestPara as the base URL of an NFS-e request, optionally adds a method and a JSON body, runs
 * the inherited Execute and then reads the answer left in FResponse. Every call reuses the base
 * class's current request and FResponse, so calls run one at a time and each result is read before
 * the next call.
 */
#include "client/Brasil/Carvontel.Client.Brasil.Empresa.h"

#include "client/Carvontel.Client.Helpers.h"
#include "client/Plugin.Modelo.Arquivo.h"
#include "rest/KTJSON.Values.h"

namespace
{
QString Juntar(const QString &ABase, const QString &ARota)
{
    return ABase.endsWith(QLatin1Char('/')) ? ABase + ARota : ABase + QLatin1Char('/') + ARota;
}
} // namespace

QString TCarvontelClientBrasilEmpresa::EnderecoEmpresa() const
{
    return Juntar(BaseUrl(), QStringLiteral("carvontel_brasil/v1/empresa"));
}

QString TCarvontelClientBrasilEmpresa::EnderecoRegistro() const
{
    return Juntar(BaseUrl(), QStringLiteral("cvmanager/v1/empresa"));
}

QString TCarvontelClientBrasilEmpresa::EnderecoDe(const QString &AId) const
{
    return EnderecoEmpresa() + QLatin1Char('/') + CarvontelHelpers::Segmento(AId);
}

std::shared_ptr<IKTClientRequest> TCarvontelClientBrasilEmpresa::RequestPara(const QString &AEndereco)
{
    return RequestNFSe()->BaseURL(AEndereco);
}

TCarvontelModeloEmpresa TCarvontelClientBrasilEmpresa::Consultar(const QString &AId)
{
    // The returned request is not needed here: Execute sends whatever RequestPara set up, and the
    // return value only matters when a method or body is chained on.
    RequestPara(EnderecoDe(AId));
    Execute();
    return JsonToObject<TCarvontelModeloEmpresa>(FResponse->GetJSONObject());
}

void TCarvontelClientBrasilEmpresa::Alterar(const TCarvontelModeloEmpresa &AEmpresa)
{
    const QString body = ObjectToJsonString(AEmpresa);
    // The address comes from the model's own _id, so an empty _id gives "E/" with nothing after
    // the slash.
    RequestPara(EnderecoDe(AEmpresa._id))->PUT()->Params()->BodyAddOrSet(body);
    Execute();
}

void TCarvontelClientBrasilEmpresa::Incluir(TCarvontelModeloEmpresa &AEmpresa)
{
    const QString body = ObjectToJsonString(AEmpresa);
    RequestPara(EnderecoEmpresa())->POST()->Params()->BodyAddOrSet(body);
    Execute();
    const std::optional<QJsonObject> answer = FResponse->GetJSONObject();
    if (answer && answer->contains(QStringLiteral("_id")))
        AEmpresa._id = JsonValueText(answer->value(QStringLiteral("_id")));
}

QList<TCarvontelModeloEmpresa> TCarvontelClientBrasilEmpresa::ListNFSe()
{
    RequestPara(EnderecoRegistro() + QStringLiteral("/brasil/nfse"));
    Execute();
    return JsonToList<TCarvontelModeloEmpresa>(FResponse->GetJSONArray());
}

QList<TCarvontelModeloEmpresa> TCarvontelClientBrasilEmpresa::ListAll()
{
    RequestPara(EnderecoRegistro());
    Execute();
    return JsonToList<TCarvontelModeloEmpresa>(FResponse->GetJSONArray());
}

void TCarvontelClientBrasilEmpresa::EnviarCertificado(const QString &AIdEmpresa, const QString &AArquivoCertificado,
                                                      const QString &ASenha)
{
    const QString endereco = EnderecoDe(AIdEmpresa) + QStringLiteral("/certificadoDigital");
    TCarvontelModeloCertificadoDigital certificado;
    certificado.fileName = AArquivoCertificado;
    certificado.password = ASenha;
    certificado.ToBase64();
    RequestPara(endereco)->POST()->Params()->BodyAddOrSet(ObjectToJsonString(certificado));
    Execute();
}

void TCarvontelClientBrasilEmpresa::EnviarLogoTipo(const QString &AIdEmpresa, const QString &AArquivoLogo)
{
    const QString endereco = EnderecoDe(AIdEmpresa) + QStringLiteral("/logotipo");
    TPluginModeloArquivo logo;
    logo.fileName = AArquivoLogo;
    // Unlike the certificate, whose model fills itself through its ToBase64 method, the logo's
    // content comes from the static ToBase64 given the path, before the model is serialized.
    logo.content = TPluginModeloArquivo::ToBase64(AArquivoLogo);
    RequestPara(endereco)->POST()->Params()->BodyAddOrSet(ObjectToJsonString(logo));
    Execute();
}

TCarvontelModeloInfoCertificado TCarvontelClientBrasilEmpresa::InfoCertificado(const QString &AIdEmpresa)
{
    RequestPara(EnderecoDe(AIdEmpresa) + QStringLiteral("/certificadoDigital"));
    Execute();
    return JsonToObject<TCarvontelModeloInfoCertificado>(FResponse->GetJSONObject());
}
