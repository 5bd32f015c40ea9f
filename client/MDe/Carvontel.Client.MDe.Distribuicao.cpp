/*
 * Client calls for SEFAZ's distribution service of one company, each a POST under the route that
 * Rota builds from the company id. The queries post without a body and map the response object to
 * their return model. The manifest methods all go through Manifesto, which posts a JSON body with
 * the kind and the justification. Every method reads FResponse right after Execute.
 */
#include "client/MDe/Carvontel.Client.MDe.Distribuicao.h"

#include "client/Carvontel.Client.Helpers.h"
#include "platform/Format.h"

TCarvontelModeloRetornoConsultaDistribuicao TCarvontelClientMDeDistribuicao::ConsultaPorUltimoNSU()
{
    Post(Rota());
    return JsonToObject<TCarvontelModeloRetornoConsultaDistribuicao>(FResponse->GetJSONObject());
}

TCarvontelModeloNotaEletronica TCarvontelClientMDeDistribuicao::ConsultaPorNSUEspecifico(const QString &ANSU)
{
    Post(Rota(QStringLiteral("/nsu/") + CarvontelHelpers::Segmento(ANSU)));
    return JsonToObject<TCarvontelModeloNotaEletronica>(FResponse->GetJSONObject());
}

TCarvontelModeloNotaEletronica
TCarvontelClientMDeDistribuicao::ConsultaPorChaveEletronica(const QString &AChaveEletronica)
{
    Post(Rota(QStringLiteral("/notaEletronica/") + CarvontelHelpers::Segmento(AChaveEletronica)));
    return JsonToObject<TCarvontelModeloNotaEletronica>(FResponse->GetJSONObject());
}

TCarvontelModeloNotaEletronica TCarvontelClientMDeDistribuicao::Manifesto(TCVSituacaoManifesto AManifesto,
                                                                          const QString &AChaveEletronica,
                                                                          const QString &AJustificativa)
{
    const QString rota = Rota(QStringLiteral("/notaEletronica/") + CarvontelHelpers::Segmento(AChaveEletronica)
                              + QStringLiteral("/manifesto"));
    // The layout the service has always received (a blank after each colon and the comma); the
    // justification is quoted as JSON so that a quote or backslash typed by the user cannot break
    // the body.
    using CarvontelHelpers::TextoJson;
    const QString body = QStringLiteral("{\"tipo\": ")
                         + TextoJson(TEnumHelper<TCVSituacaoManifesto>::EnumName(AManifesto))
                         + QStringLiteral(", \"justificativa\": ") + TextoJson(AJustificativa) + QLatin1Char('}');
    // Unlike Post, this request carries the hand-built text as its body.
    RequestMDe()->POST()->Resource(rota)->Params()->BodyAddOrSet(body);
    Execute();

    TCarvontelModeloNotaEletronica nota = JsonToObject<TCarvontelModeloNotaEletronica>(FResponse->GetJSONObject());
    // Whatever modelo the response mapped is overwritten, so callers always get the note marked as
    // an NF-e.
    nota.modelo = TCVModeloEmissao::meNFe;
    return nota;
}

TCarvontelModeloNotaEletronica TCarvontelClientMDeDistribuicao::Ciencia(const QString &AChaveEletronica,
                                                                        const QString &AJustificativa)
{
    // Each of the four wrappers fixes the manifest kind and passes the key and justification
    // through unchanged.
    return Manifesto(TCVSituacaoManifesto::smCiencia, AChaveEletronica, AJustificativa);
}

TCarvontelModeloNotaEletronica TCarvontelClientMDeDistribuicao::Confirmacao(const QString &AChaveEletronica,
                                                                            const QString &AJustificativa)
{
    return Manifesto(TCVSituacaoManifesto::smConfirmacao, AChaveEletronica, AJustificativa);
}

TCarvontelModeloNotaEletronica TCarvontelClientMDeDistribuicao::Desconhecimento(const QString &AChaveEletronica,
                                                                                const QString &AJustificativa)
{
    return Manifesto(TCVSituacaoManifesto::smDesconhecimento, AChaveEletronica, AJustificativa);
}

TCarvontelModeloNotaEletronica TCarvontelClientMDeDistribuicao::OperacaoNaoRealizada(const QString &AChaveEletronica,
                                                                                     const QString &AJustificativa)
{
    return Manifesto(TCVSituacaoManifesto::smOperacaoNaoRealizada, AChaveEletronica, AJustificativa);
}

QString TCarvontelClientMDeDistribuicao::Rota(const QString &ASuffix) const
{
    // The company id goes through Segmento before it fills %s. With an empty ASuffix the route
    // ends at distribuicaoDFe, which is where ConsultaPorUltimoNSU posts.
    return Format(QStringLiteral("mde/v1/empresa/%s/distribuicaoDFe"), CarvontelHelpers::Segmento(IdEmpresa()))
           + ASuffix;
}

void TCarvontelClientMDeDistribuicao::Post(const QString &ARota)
{
    // No body is set, unlike in Manifesto. The caller maps the response that Execute leaves in
    // FResponse.
    RequestMDe()->POST()->Resource(ARota);
    Execute();
}
