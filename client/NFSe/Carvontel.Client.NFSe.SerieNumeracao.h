#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.SerieNumeracao.h"

#include <QList>
#include <QString>

// The RPS numbers of one NFS-e series: create, change, delete, read and list. The series (and the
// number, where one is named) travel as path parameters of the route.
class TCarvontelClientNFSeSerieNumeracao : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // In the series named by the model's serieRPS.
    void Inserir(const TCarvontelModeloSerieNumeracao &ANumeracao);
    // The number named by the model's serieRPS and numeroRPSCarvontel.
    void Alterar(const TCarvontelModeloSerieNumeracao &ANumeracao);
    void Excluir(const QString &ASerie, double ANumeroRPS);
    TCarvontelModeloSerieNumeracao Buscar(const QString &ASerie, double ANumeroRPS);
    QList<TCarvontelModeloSerieNumeracao> Listar(const QString &ASerie);

private:
    // A request of the family for the numbering of ASerie, or for one of its numbers.
    std::shared_ptr<IKTClientRequest> RequestSerie(const QString &ASerie);
    std::shared_ptr<IKTClientRequest> RequestNumero(const QString &ASerie, double ANumeroRPS);
};
