#include "client/NFCe/Carvontel.Client.NFCe.Serie.h"

#include "client/Carvontel.Client.Helpers.h"

using CarvontelHelpers::Segmento;

QString TCarvontelClientNFCeSerie::RotaSeries() const
{
    return QStringLiteral("nfce/v1/empresa/") + Segmento(IdEmpresa()) + QStringLiteral("/serie");
}

std::shared_ptr<IKTClientRequest> TCarvontelClientNFCeSerie::RequestSerie(const QString &ASerie)
{
    const QString rota = RotaSeries() + QStringLiteral("/{serie}");
    const std::shared_ptr<IKTClientRequest> request = RequestNFCe()->Resource(rota);
    request->Params()->PathAddOrSet(QStringLiteral("serie"), Segmento(ASerie));
    return request;
}

QString TCarvontelClientNFCeSerie::RotaNumeracao(const QString &ASerie) const
{
    return RotaSeries() + QLatin1Char('/') + Segmento(ASerie) + QStringLiteral("/numeracao/");
}

void TCarvontelClientNFCeSerie::Inserir(const TCarvontelModeloSerie &ASerie)
{
    const QJsonObject body = ObjectToJsonObject(ASerie);
    const QString rota = RotaSeries();
    RequestNFCe()->POST()->Resource(rota)->Params()->BodyAddOrSet(body);
    Execute();
}

void TCarvontelClientNFCeSerie::Alterar(const TCarvontelModeloSerie &ASerie)
{
    const QJsonObject body = ObjectToJsonObject(ASerie);
    RequestSerie(ASerie.serie)->PUT()->Params()->BodyAddOrSet(body);
    Execute();
}

void TCarvontelClientNFCeSerie::Excluir(const QString &ASerie)
{
    RequestSerie(ASerie)->DELETE();
    Execute();
}

TCarvontelModeloSerie TCarvontelClientNFCeSerie::Buscar(const QString &ASerie)
{
    RequestSerie(ASerie);
    Execute();
    return JsonToObject<TCarvontelModeloSerie>(FResponse->GetJSONObject());
}

QList<TCarvontelModeloSerie> TCarvontelClientNFCeSerie::Listar()
{
    const QString rota = RotaSeries();
    RequestNFCe()->Resource(rota);
    Execute();
    return JsonToList<TCarvontelModeloSerie>(FResponse->GetJSONArray());
}

TCarvontelModeloInfoInutilizacao TCarvontelClientNFCeSerie::InutilizarFaixa(
    const TCarvontelModeloFaixaInutilizacao &AFaixa)
{
    const QString rota = RotaSeries() + QLatin1Char('/') + Segmento(AFaixa.serie) + QStringLiteral("/inutilizarFaixa");
    RequestNFCe()->POST()->Resource(rota)->Params()->BodyAddOrSet(ObjectToJsonString(AFaixa));
    Execute();
    return JsonToObject<TCarvontelModeloInfoInutilizacao>(FResponse->GetJSONObject());
}

void TCarvontelClientNFCeSerie::InserirNumeracao(const QString &ASerie, int ANumero)
{
    InserirNumeracao(ASerie, ANumero, ANumero);
}

void TCarvontelClientNFCeSerie::InserirNumeracao(const QString &ASerie, int ANumeroInicial, int ANumeroFinal)
{
    const QString rota =
        RotaNumeracao(ASerie) + QString::number(ANumeroInicial) + QLatin1Char('/') + QString::number(ANumeroFinal);
    RequestNFCe()->POST()->Resource(rota);
    Execute();
}

TCarvontelModeloProdutoSerieNumeracao TCarvontelClientNFCeSerie::BuscarNumeracao(const QString &ASerie, int ANumero)
{
    const QString rota = RotaNumeracao(ASerie) + QString::number(ANumero);
    RequestNFCe()->Resource(rota);
    Execute();
    return JsonToObject<TCarvontelModeloProdutoSerieNumeracao>(FResponse->GetJSONObject());
}

void TCarvontelClientNFCeSerie::AtualizarStatus(const QString &ASerie,
                                                const TCarvontelModeloProdutoSerieNumeracaoStatus &AStatus)
{
    TCarvontelModeloProdutoSerieNumeracao numeracao;
    numeracao.numeroNota = AStatus.numeroNota;
    numeracao.dataEmissao = AStatus.data;
    numeracao.status.numeroNota = AStatus.numeroNota;
    numeracao.status.RP = AStatus.RP;
    numeracao.status.data = AStatus.data;
    numeracao.status.situacao = AStatus.situacao;
    const QJsonObject body = ObjectToJsonObject(numeracao);
    const QString rota = RotaNumeracao(ASerie) + QString::number(AStatus.numeroNota);
    RequestNFCe()->PUT()->Resource(rota)->Params()->BodyAddOrSet(body);
    Execute();
}
