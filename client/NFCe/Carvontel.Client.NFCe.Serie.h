#pragma once

#include "client/Carvontel.Client.Serie.h"
#include "client/Carvontel.Modelo.SerieNumeracao.h"

#include <QList>
#include <QString>

// The company's NFC-e series and their numbers. Route S = "nfce/v1/empresa/<company>/serie",
// the company being the root client's; the NFC-e environment and the bearer token go with every
// request. Series texts are percent-encoded in routes.
class TCarvontelClientNFCeSerie : public TCarvontelClientSerie
{
public:
    using TCarvontelClientSerie::TCarvontelClientSerie;
    using TCarvontelClientSerie::InutilizarFaixa;

    // POST S/<ASerie>/numeracao/<ANumero>/<ANumero>.
    void InserirNumeracao(const QString &ASerie, int ANumero);
    // POST S/<ASerie>/numeracao/<ANumeroInicial>/<ANumeroFinal>.
    void InserirNumeracao(const QString &ASerie, int ANumeroInicial, int ANumeroFinal);
    // GET S/<ASerie>/numeracao/<ANumero>.
    TCarvontelModeloProdutoSerieNumeracao BuscarNumeracao(const QString &ASerie, int ANumero);
    // PUT S/<ASerie>/numeracao/<AStatus.numeroNota> with a numbering built from the status (its
    // number, its date as the issue date, and the status itself), non-empty members only.
    void AtualizarStatus(const QString &ASerie, const TCarvontelModeloProdutoSerieNumeracaoStatus &AStatus);

protected:
    QString Servico() const override { return QStringLiteral("nfce"); }
    std::shared_ptr<IKTClientRequest> RequestFamilia() override { return RequestNFCe(); }

private:
    QString RotaNumeracao(const QString &ASerie) const;
};
