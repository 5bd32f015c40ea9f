/*
 * Builds the requests of the PAF register clients. Rota puts the encoded company id into the route
 * base and appends encoded segments. RequestRegistro picks the NFC-e or NFS-e builder from the
 * environment given at construction and sets the resource. The AddQuery helpers put filters on the
 * query: the text and number helpers skip empty and zero values, so an unset filter sends nothing,
 * while the day helper always sends.
 */
#include "client/PAF/Carvontel.Client.PAF.Registro.h"

#include "client/Carvontel.Client.Helpers.h"
#include "platform/Format.h"

TCarvontelClientPAFRegistro::TCarvontelClientPAFRegistro(TCarvontelClient *AParent, QString ARota,
                                                         TAmbienteRegistro AAmbiente)
    : TCarvontelClientPadrao(AParent), FRota(std::move(ARota)), FAmbiente(AAmbiente)
{
}

QString TCarvontelClientPAFRegistro::Rota(const QStringList &ASegmentos) const
{
    // Example: with the base "paf/v1/empresa/%s/totalizacaoArquivoZ9" and segments {"12", "7"},
    // the result is the base holding the encoded id, then "/12/7"; with no segments it is the base
    // alone.
    QString route = Format(FRota, CarvontelHelpers::Segmento(IdEmpresa()));
    for (const QString &segmento : ASegmentos)
        route += QLatin1Char('/') + CarvontelHelpers::Segmento(segmento);
    return route;
}

std::shared_ptr<IKTClientRequest> TCarvontelClientPAFRegistro::RequestRegistro(const QString &AResource)
{
    // Only NFCe selects the NFC-e builder; the other value falls to the NFS-e one.
    const std::shared_ptr<IKTClientRequest> request =
        FAmbiente == TAmbienteRegistro::NFCe ? RequestNFCe() : RequestNFSe();
    return request->Resource(AResource);
}

void TCarvontelClientPAFRegistro::AddQueryText(const std::shared_ptr<IKTClientRequest> &ARequest, const QString &AName,
                                               const QString &AValue)
{
    // An empty text means no filter, so the name is left out of the query altogether.
    if (!AValue.isEmpty())
        ARequest->Params()->QueryAddOrSet(AName, AValue, true);
}

void TCarvontelClientPAFRegistro::AddQueryDay(const std::shared_ptr<IKTClientRequest> &ARequest, const QString &AName,
                                              TDateTime AValue)
{
    // No emptiness test here, unlike the text and number helpers, so an unset date still goes out.
    ARequest->Params()->QueryAddOrSet(AName, Day(AValue), true);
}

void TCarvontelClientPAFRegistro::AddQueryNumber(const std::shared_ptr<IKTClientRequest> &ARequest,
                                                 const QString &AName, double AValue)
{
    // The comparison is exact: any nonzero value, however small, is sent.
    if (AValue != 0)
        ARequest->Params()->QueryAddOrSet(AName, FloatToStr(AValue), true);
}

QString TCarvontelClientPAFRegistro::Day(TDateTime AValue)
{
    return FormatDateTime(QStringLiteral("yyyy-MM-dd"), AValue);
}

QString TCarvontelClientPAFRegistro::SimNao(bool AValue)
{
    return AValue ? QStringLiteral("S") : QStringLiteral("N");
}
