#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.FaixaInutilizacao.h"
#include "client/Carvontel.Modelo.InfoInutilizacao.h"
#include "client/Carvontel.Modelo.Serie.h"

#include <QList>
#include <QString>

// What the series clients of the document families share. Route S =
// "<service>/v1/empresa/<company>/serie", the company being the root client's; the family's
// environment and the bearer token go with every request. Series texts are percent-encoded in
// routes.
class TCarvontelClientSerie : public TCarvontelClientPadrao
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

protected:
    // The service's name in the route ("nfce", "nfe", "nfse").
    virtual QString Servico() const = 0;
    // A new request of the family (its environment header and token).
    virtual std::shared_ptr<IKTClientRequest> RequestFamilia() = 0;

    // POST S/<AFaixa.serie>/inutilizarFaixa with the range (every member).
    TCarvontelModeloInfoInutilizacao InutilizarFaixa(const TCarvontelModeloFaixaInutilizacao &AFaixa);
    QString RotaSeries() const;
    // S/{serie}, the placeholder filled with the encoded series.
    std::shared_ptr<IKTClientRequest> RequestSerie(const QString &ASerie);
};
