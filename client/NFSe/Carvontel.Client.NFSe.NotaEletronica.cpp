/*
 * Sends the NFS-e requests of one company under the route that Rota builds; each note number or
 * RPS goes through Segmento into a path template. DeleteNumero prepares a DELETE, and Bloquear and
 * Cancelar finish it with their own headers before Execute. Download runs a GET, after which the
 * XML and PDF readers take the result from FResponse.
 */
#include "client/NFSe/Carvontel.Client.NFSe.NotaEletronica.h"

#include "client/Carvontel.Client.Helpers.h"
#include "platform/Format.h"

namespace
{
// The e-mail request waits this long whatever the root client's time-out.
constexpr int kEmailTimeout = 120000;
} // namespace

// Uses the same DELETE route as Cancelar; only the action header (bloquear) tells the service
// which operation to perform.
void TCarvontelClientNFSeNotaEletronica::Bloquear(const QString &ANumeroNFSe)
{
    DeleteNumero(ANumeroNFSe)->Params()->HeaderAddOrSet(QStringLiteral("action"), QStringLiteral("bloquear"), true);
    Execute();
}

void TCarvontelClientNFSeNotaEletronica::Bloquear(const QString &ASerieRP, const QString &ARP)
{
    // PathAddOrSet fills the placeholders in the route: series "A1" and RP "10" give
    // .../rps/serie/A1/rp/10.
    const QString rota = Rota(QStringLiteral("/serie/{serieRP}/rp/{rp}"));
    RequestNFSe()
        ->DELETE()
        ->Resource(rota)
        ->Params()
        ->PathAddOrSet(QStringLiteral("serieRP"), CarvontelHelpers::Segmento(ASerieRP))
        ->PathAddOrSet(QStringLiteral("rp"), CarvontelHelpers::Segmento(ARP));
    Execute();
}

TCarvontelModeloNFSeNotaEletronica TCarvontelClientNFSeNotaEletronica::Cancelar(const QString &ANumeroNFSe,
                                                                                TCVMotivoCancelamento AMotivo)
{
    // The motive travels as its enum name in the justificativa header, alongside assincrono and
    // the action header.
    const QString justificativa = TEnumHelper<TCVMotivoCancelamento>::EnumName(AMotivo);
    DeleteNumero(ANumeroNFSe)
        ->Params()
        ->HeaderAddOrSet(QStringLiteral("assincrono"), QStringLiteral("true"), true)
        ->HeaderAddOrSet(QStringLiteral("justificativa"), justificativa, true)
        ->HeaderAddOrSet(QStringLiteral("action"), QStringLiteral("cancelar"), true);
    Execute();
    return JsonToObject<TCarvontelModeloNFSeNotaEletronica>(FResponse->GetJSONObject());
}

TPluginModeloArquivo TCarvontelClientNFSeNotaEletronica::DownloadXML(const QString &ANumeroNFSe)
{
    // The service packs the XML in JSON ({"fileName", "content"}), unlike the PDF.
    Download(ANumeroNFSe, QStringLiteral("application/xml"));
    return JsonToObject<TPluginModeloArquivo>(FResponse->GetJSONObject());
}

TPluginModeloArquivo TCarvontelClientNFSeNotaEletronica::DownloadPDF(const QString &ANumeroNFSe)
{
    Download(ANumeroNFSe, QStringLiteral("application/pdf"));
    // The PDF arrives as raw bytes, so the stream is turned into the file model directly, with no
    // JSON step.
    return StreamToArquivo(FResponse->GetStream());
}

void TCarvontelClientNFSeNotaEletronica::EnviarEmail(const TCarvontelModeloEmail &ADadosEmail)
{
    const QString rota = Rota(QStringLiteral("/email"));
    const QJsonObject body = ObjectToJsonObject(ADadosEmail);
    // TimeOut is set on this request only; other requests keep the root client's time-out.
    RequestNFSe()->POST()->TimeOut(kEmailTimeout)->Resource(rota)->Params()->BodyAddOrSet(body);
    Execute();
}

void TCarvontelClientNFSeNotaEletronica::EnviarEmail(const QString &ANumeroNFSe)
{
    TCarvontelModeloEmail email;
    // The note number is the only member set, placed in the model's number list.
    email.setNumeroNFSe({ANumeroNFSe});
    EnviarEmail(email);
}

void TCarvontelClientNFSeNotaEletronica::AlterarSituacao(
    const TCarvontelModeloNFSeNotaEletronicaPatchSituacao &APatchSituacao)
{
    // The patch's own numeroNFSe names the route, and the whole patch also goes as the body.
    const QString rota =
        Rota(QLatin1Char('/') + CarvontelHelpers::Segmento(APatchSituacao.numeroNFSe) + QStringLiteral("/situacao"));
    const QJsonObject body = ObjectToJsonObject(APatchSituacao);
    RequestNFSe()->PATCH()->Resource(rota)->Params()->BodyAddOrSet(body);
    Execute();
}

QString TCarvontelClientNFSeNotaEletronica::Rota(const QString &ASuffix) const
{
    // The company id is encoded into the %s, while ASuffix follows as given, so callers must
    // encode their own variable parts.
    return Format(QStringLiteral("nfse/v1/empresa/%s/rps"), CarvontelHelpers::Segmento(IdEmpresa())) + ASuffix;
}

// Returns the request held in FRequest once configured, without executing it, so the caller can
// add headers before calling Execute.
std::shared_ptr<IKTClientRequest> TCarvontelClientNFSeNotaEletronica::DeleteNumero(const QString &ANumeroNFSe)
{
    const QString rota = Rota(QStringLiteral("/{numeroNFSe}"));
    RequestNFSe()->DELETE()->Resource(rota)->Params()->PathAddOrSet(QStringLiteral("numeroNFSe"),
                                                                    CarvontelHelpers::Segmento(ANumeroNFSe));
    return FRequest;
}

// Executes at once; the caller reads FResponse afterwards in the format the Accept header asked
// for.
void TCarvontelClientNFSeNotaEletronica::Download(const QString &ANumeroNFSe, const QString &AAccept)
{
    const QString rota = Rota(QStringLiteral("/{numeroNFSe}"));
    RequestNFSe()->Resource(rota)->Accept(AAccept)->Params()->PathAddOrSet(QStringLiteral("numeroNFSe"),
                                                                           CarvontelHelpers::Segmento(ANumeroNFSe));
    Execute();
}
