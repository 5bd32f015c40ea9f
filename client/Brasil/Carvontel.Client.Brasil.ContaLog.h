#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.ContaLog.h"
#include "client/Carvontel.Modelo.ContaLogFiltro.h"
#include "rest/KTClient.DataSet.h"

#include <QList>

// The log of sales accounts that closed with an error: listed by closing date and deleted by
// account number. Requests carry the NFS-e environment and the bearer token.
class TCarvontelClientBrasilContaLog : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // GET "carvontel_brasil/v1/empresa/<company>/contaLog?dataEncerramentoInicial=<date>", with
    // "&dataEncerramentoFinal=<date>" when the filter has an end date. No filter raises "Filtro
    // não informado."; a start date of 0 raises "Informe a Data Encerramento Inicial."; nothing
    // is sent then.
    QList<TCarvontelModeloContaLog> List(const TCarvontelModeloContaLogFiltro *AFiltro);
    // List as a data packet: idContaLog, _idConta (100), serie (30), RP (100), dataEncerramento,
    // valorTotal, erro (2000), one record per entry; texts are cut to their field's size.
    TKTClientDataSet ListOle(const TCarvontelModeloContaLogFiltro *AFiltro);
    // DELETE "carvontel_brasil/v1/empresa/<company>/contaLog/<number>".
    void Excluir(double AIdConta);
};
