#pragma once

#include "client/Carvontel.Modelo.PAFPagamentoA2.h"
#include "client/PAF/Carvontel.Client.PAF.Registro.h"
#include "rest/KTClient.DataSet.h"

// Register A2 of the PAF-NFC-e file: the payments of each day by means of payment. Its
// environment is the NFS-e one. The list filters are kept until the next Listar, which sends and
// then clears them, also when it fails.
class TCarvontelClientPAFPagamentoA2 : public TCarvontelClientPAFRegistro
{
public:
    explicit TCarvontelClientPAFPagamentoA2(TCarvontelClient *AParent);

    TCarvontelClientPAFPagamentoA2 &DataInicio(TDateTime Value);
    TCarvontelClientPAFPagamentoA2 &DataFim(TDateTime Value);
    // fpNull: no filter.
    TCarvontelClientPAFPagamentoA2 &MeioPagamento(TCVFormaPagamento Value);

    QList<TCarvontelModeloPAFPagamentoA2> Listar();
    TKTClientDataSet ListarOle();

private:
    TDateTime FDataInicio;
    TDateTime FDataFim;
    TCVFormaPagamento FMeioPagamento = TCVFormaPagamento::fpNull;
};
