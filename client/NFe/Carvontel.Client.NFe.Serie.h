#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.FaixaInutilizacao.h"
#include "client/Carvontel.Modelo.InfoInutilizacao.h"
#include "client/Carvontel.Modelo.Serie.h"

#include <QList>
#include <QString>

// The company's NF-e series and the voiding of number ranges. Route S =
// "nfe/v1/empresa/<company>/serie", the company being the root client's; the NF-e environment and
// the bearer token go with every request. Series texts are percent-encoded in routes.
class TCarvontelClientNFeSerie : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // GET S.
    QList<TCarvontelModeloSerie> Listar();
    // GET S/<ASerie>.
    TCarvontelModeloSerie Buscar(const QString &ASerie);
    // POST S with the series' non-empty members.
    void Inserir(const TCarvontelModeloSerie &ASerie);
    // PUT S/<ASerie.serie> with the series' non-empty members.
    void Alterar(const TCarvontelModeloSerie &ASerie);
    // DELETE S/<ASerie>.
    void Excluir(const QString &ASerie);
    // POST S/<AFaixa.serie>/inutilizarFaixa with the range (every member).
    TCarvontelModeloInfoInutilizacao InutilizarFaixa(const TCarvontelModeloFaixaInutilizacao &AFaixa);

private:
    QString RotaSeries() const;
    // S/{serie}, the placeholder filled with the encoded series.
    std::shared_ptr<IKTClientRequest> RequestSerie(const QString &ASerie);
};
