#pragma once

#include "client/Carvontel.Modelo.PAFTotalizacaoVendasZ4.h"
#include "client/PAF/Carvontel.Client.PAF.Registro.h"
#include "rest/KTClient.DataSet.h"

// Register Z4 of the PAF-NFC-e file: the monthly sales totals per buyer document. Its environment
// is the NFS-e one. The period is kept until the next Listar, which sends and then clears it,
// also when it fails.
class TCarvontelClientPAFTotalizacaoVendasZ4 : public TCarvontelClientPAFRegistro
{
public:
    explicit TCarvontelClientPAFTotalizacaoVendasZ4(TCarvontelClient *AParent);

    TCarvontelClientPAFTotalizacaoVendasZ4 &DataEmissaoInicio(TDateTime Value);
    TCarvontelClientPAFTotalizacaoVendasZ4 &DataEmissaoFim(TDateTime Value);

    QList<TCarvontelModeloPAFTotalizacaoVendasZ4> Listar();
    TKTClientDataSet ListarOle();

private:
    TDateTime FDataEmissaoInicio;
    TDateTime FDataEmissaoFim;
};
