/*
 * Builds the numbering routes of an NFC-e series and sends insert, lookup and status-update
 * requests through RequestFamilia, which the class points at the NFC-e request; each answer or
 * failure comes from Execute.
 */
#include "client/NFCe/Carvontel.Client.NFCe.Serie.h"

#include "client/Carvontel.Client.Helpers.h"

using CarvontelHelpers::Segmento;

// The trailing slash lets callers append numbers directly: series "1" and number 5 give
// S/1/numeracao/5.
QString TCarvontelClientNFCeSerie::RotaNumeracao(const QString &ASerie) const
{
    return RotaSeries() + QLatin1Char('/') + Segmento(ASerie) + QStringLiteral("/numeracao/");
}

// A single number is a range of one: 7 posts .../numeracao/7/7.
void TCarvontelClientNFCeSerie::InserirNumeracao(const QString &ASerie, int ANumero)
{
    InserirNumeracao(ASerie, ANumero, ANumero);
}

void TCarvontelClientNFCeSerie::InserirNumeracao(const QString &ASerie, int ANumeroInicial, int ANumeroFinal)
{
    const QString rota =
        RotaNumeracao(ASerie) + QString::number(ANumeroInicial) + QLatin1Char('/') + QString::number(ANumeroFinal);
    RequestFamilia()->POST()->Resource(rota);
    Execute();
}

TCarvontelModeloProdutoSerieNumeracao TCarvontelClientNFCeSerie::BuscarNumeracao(const QString &ASerie, int ANumero)
{
    const QString rota = RotaNumeracao(ASerie) + QString::number(ANumero);
    RequestFamilia()->Resource(rota);
    Execute();
    return JsonToObject<TCarvontelModeloProdutoSerieNumeracao>(FResponse->GetJSONObject());
}

void TCarvontelClientNFCeSerie::AtualizarStatus(const QString &ASerie,
                                                const TCarvontelModeloProdutoSerieNumeracaoStatus &AStatus)
{
    // Only the number, issue date and status are filled in; every other member of the body stays
    // empty.
    TCarvontelModeloProdutoSerieNumeracao numeracao;
    numeracao.numeroNota = AStatus.numeroNota;
    numeracao.dataEmissao = AStatus.data;
    numeracao.status.numeroNota = AStatus.numeroNota;
    numeracao.status.RP = AStatus.RP;
    numeracao.status.data = AStatus.data;
    numeracao.status.situacao = AStatus.situacao;
    const QJsonObject body = ObjectToJsonObject(numeracao);
    const QString rota = RotaNumeracao(ASerie) + QString::number(AStatus.numeroNota);
    RequestFamilia()->PUT()->Resource(rota)->Params()->BodyAddOrSet(body);
    Execute();
}
