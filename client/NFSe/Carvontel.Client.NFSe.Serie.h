#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.Serie.h"

#include <QList>
#include <QString>

// The company's NFS-e series: create, change, delete, read and list.
class TCarvontelClientNFSeSerie : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    void Inserir(const TCarvontelModeloSerie &ASerie);
    // Changes the series named by the model's own serie member.
    void Alterar(const TCarvontelModeloSerie &ASerie);
    void Excluir(const QString &ASerie);
    TCarvontelModeloSerie Buscar(const QString &ASerie);
    QList<TCarvontelModeloSerie> Listar();

private:
    // "nfse/v1/empresa/<company>/serie" followed by ASuffix.
    QString Rota(const QString &ASuffix = QString()) const;
    // A request of the family for "<rota>/{serie}" with the series as its path parameter.
    std::shared_ptr<IKTClientRequest> RequestSerie(const QString &ASerie);
};
