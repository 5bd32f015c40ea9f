/*
 * Manages the RPS numbers of one NFS-e series under
 * nfse/v1/empresa/<company>/serie/{serieRPS}/numeracao. RequestSerie prepares the request for a
 * series' numbering and sets the series as the serieRPS path parameter. RequestNumero builds on
 * it: it extends that same request's route with /{numeroRPSCarvontel} and fills that parameter
 * with the number's text. Inserir and Listar use the series route, while Alterar, Excluir and
 * Buscar use the number route.
 */
#include "client/NFSe/Carvontel.Client.NFSe.SerieNumeracao.h"

#include "client/Carvontel.Client.Helpers.h"
#include "platform/Format.h"

namespace
{
// Path parameter names, which must match the placeholders in the routes below.
const QString kSerieRPS = QStringLiteral("serieRPS");
const QString kNumero = QStringLiteral("numeroRPSCarvontel");

// The RPS number as the route has always carried it: the platform's float text, so 15 and not
// 15.0.
QString NumeroTexto(double ANumeroRPS)
{
    // The number text is percent-encoded like every other route segment.
    return CarvontelHelpers::Segmento(FloatToStr(ANumeroRPS));
}
} // namespace

void TCarvontelClientNFSeSerieNumeracao::Inserir(const TCarvontelModeloSerieNumeracao &ANumeracao)
{
    const QJsonObject body = ObjectToJsonObject(ANumeracao);
    // Inserir posts to the series' numbering and not to a number route, so the new number travels
    // only in the body.
    RequestSerie(ANumeracao.serieRPS)->POST()->Params()->BodyAddOrSet(body);
    Execute();
}

void TCarvontelClientNFSeSerieNumeracao::Alterar(const TCarvontelModeloSerieNumeracao &ANumeracao)
{
    const QJsonObject body = ObjectToJsonObject(ANumeracao);
    RequestNumero(ANumeracao.serieRPS, ANumeracao.numeroRPSCarvontel)->PUT()->Params()->BodyAddOrSet(body);
    Execute();
}

void TCarvontelClientNFSeSerieNumeracao::Excluir(const QString &ASerie, double ANumeroRPS)
{
    RequestNumero(ASerie, ANumeroRPS)->DELETE();
    Execute();
}

TCarvontelModeloSerieNumeracao TCarvontelClientNFSeSerieNumeracao::Buscar(const QString &ASerie, double ANumeroRPS)
{
    RequestNumero(ASerie, ANumeroRPS);
    Execute();
    return JsonToObject<TCarvontelModeloSerieNumeracao>(FResponse->GetJSONObject());
}

QList<TCarvontelModeloSerieNumeracao> TCarvontelClientNFSeSerieNumeracao::Listar(const QString &ASerie)
{
    RequestSerie(ASerie);
    Execute();
    return JsonToList<TCarvontelModeloSerieNumeracao>(FResponse->GetJSONArray());
}

std::shared_ptr<IKTClientRequest> TCarvontelClientNFSeSerieNumeracao::RequestSerie(const QString &ASerie)
{
    const QString rota = Format(QStringLiteral("nfse/v1/empresa/%s/serie/{serieRPS}/numeracao"),
                                CarvontelHelpers::Segmento(IdEmpresa()));
    RequestNFSe()->Resource(rota)->Params()->PathAddOrSet(kSerieRPS, CarvontelHelpers::Segmento(ASerie));
    return FRequest;
}

std::shared_ptr<IKTClientRequest> TCarvontelClientNFSeSerieNumeracao::RequestNumero(const QString &ASerie,
                                                                                    double ANumeroRPS)
{
    RequestSerie(ASerie);
    // Reads back the route that RequestSerie has just set and appends the number placeholder, so
    // RequestSerie has to run first.
    FRequest->Resource(FRequest->Resource() + QStringLiteral("/{numeroRPSCarvontel}"));
    FRequest->Params()->PathAddOrSet(kNumero, NumeroTexto(ANumeroRPS));
    return FRequest;
}
