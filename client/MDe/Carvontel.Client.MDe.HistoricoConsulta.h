#pragma once

#include "client/Carvontel.Client.Filtro.h"
#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.ControleConsultaDistribuicaoDFe.h"
#include "client/Carvontel.Modelo.HistoricoDistribuicao.h"
#include "platform/DateTime.h"
#include "rest/KTClient.DataSet.h"

#include <QList>
#include <QString>

// How the service has been querying SEFAZ's distribution service for the company: the control
// record of those queries and their history, filtered.
//
// The filters are kept in the object by the setters and consumed by the next
// HistoricoDistribuicao, which resets them whether it succeeds or fails; one object serves one
// caller at a time.
class TCarvontelClientMDeHistoricoConsulta : public TCarvontelClientPadrao
{
public:
    explicit TCarvontelClientMDeHistoricoConsulta(TCarvontelClient *AParent);

    // Page and page size are kept and reset with the other filters, but the service's history
    // route takes no paging, so no request carries them.
    TCarvontelClientMDeHistoricoConsulta &Page(int AValue);
    TCarvontelClientMDeHistoricoConsulta &Limit(int AValue);
    // Period of the queries; 0 leaves a bound open.
    TCarvontelClientMDeHistoricoConsulta &DataInicio(TDateTime AValue);
    TCarvontelClientMDeHistoricoConsulta &DataFim(TDateTime AValue);
    // SEFAZ's status of the query; 0 leaves it open.
    TCarvontelClientMDeHistoricoConsulta &Status(int AValue);
    // The queried value (an NSU or an access key); blank leaves it open.
    TCarvontelClientMDeHistoricoConsulta &Valor(const QString &AValue);
    // Adds a query type unless it is already there.
    TCarvontelClientMDeHistoricoConsulta &AddTipo(TCVTipoConsultaDistribuicao AValue);

    // The control record; the filters are neither sent nor reset.
    TCarvontelModeloControleConsultaDistribuicaoDFe ControleConsultaDistribuicao();
    // The history entries that match the filters.
    QList<TCarvontelModeloHistoricoDistribuicao> HistoricoDistribuicao();
    // The same entries as a dataset with the fields Id, tipo, data, valorConsultado, status and
    // motivo.
    TKTClientDataSet HistoricoDistribuicaoOle();

private:
    void Reset();

    int FPage = 1;
    int FLimit = 100;
    TDateTime FDataInicio;
    TDateTime FDataFim;
    int FStatus = 0;
    QString FValorConsultado;
    TCarvontelFiltroLista<TCVTipoConsultaDistribuicao> FTipos;
};
