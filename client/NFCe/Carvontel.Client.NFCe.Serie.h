#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.FaixaInutilizacao.h"
#include "client/Carvontel.Modelo.InfoInutilizacao.h"
#include "client/Carvontel.Modelo.Serie.h"
#include "client/Carvontel.Modelo.SerieNumeracao.h"

#include <QList>
#include <QString>

// The company's NFC-e series and their numbers. Route S = "nfce/v1/empresa/<company>/serie",
// the company being the root client's; the NFC-e environment and the bearer token go with every
// request. Series texts are percent-encoded in routes.
class TCarvontelClientNFCeSerie : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // POST S with the series' non-empty members.
    void Inserir(const TCarvontelModeloSerie &ASerie);
    // PUT S/<ASerie.serie> with the series' non-empty members.
    void Alterar(const TCarvontelModeloSerie &ASerie);
    // DELETE S/<ASerie>.
    void Excluir(const QString &ASerie);
    // GET S/<ASerie>.
    TCarvontelModeloSerie Buscar(const QString &ASerie);
    // GET S.
    QList<TCarvontelModeloSerie> Listar();
    // POST S/<AFaixa.serie>/inutilizarFaixa with the range (every member).
    TCarvontelModeloInfoInutilizacao InutilizarFaixa(const TCarvontelModeloFaixaInutilizacao &AFaixa);
    // POST S/<ASerie>/numeracao/<ANumero>/<ANumero>.
    void InserirNumeracao(const QString &ASerie, int ANumero);
    // POST S/<ASerie>/numeracao/<ANumeroInicial>/<ANumeroFinal>.
    void InserirNumeracao(const QString &ASerie, int ANumeroInicial, int ANumeroFinal);
    // GET S/<ASerie>/numeracao/<ANumero>.
    TCarvontelModeloProdutoSerieNumeracao BuscarNumeracao(const QString &ASerie, int ANumero);
    // PUT S/<ASerie>/numeracao/<AStatus.numeroNota> with a numbering built from the status (its
    // number, its date as the issue date, and the status itself), non-empty members only.
    void AtualizarStatus(const QString &ASerie, const TCarvontelModeloProdutoSerieNumeracaoStatus &AStatus);

private:
    QString RotaSeries() const;
    // S/{serie}, the placeholder filled with the encoded series.
    std::shared_ptr<IKTClientRequest> RequestSerie(const QString &ASerie);
    QString RotaNumeracao(const QString &ASerie) const;
};
