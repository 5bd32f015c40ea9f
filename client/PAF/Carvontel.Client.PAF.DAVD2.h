#pragma once

#include "client/Carvontel.Modelo.PAFDAVD2.h"
#include "client/PAF/Carvontel.Client.PAF.Registro.h"
#include "rest/KTClient.DataSet.h"

// Register D2 of the PAF-NFC-e file: the DAV documents (pre-sale documents) of the company.
class TCarvontelClientPAFDAVD2 : public TCarvontelClientPAFRegistro
{
public:
    explicit TCarvontelClientPAFDAVD2(TCarvontelClient *AParent);

    void Salvar(const TCarvontelModeloPAFDAVD2 &AValue);
    TCarvontelModeloPAFDAVD2 Buscar(const QString &ANumeroDAV);
    // The period always goes out: a start of 0 as 1899-12-30, an end of 0 as the start.
    QList<TCarvontelModeloPAFDAVD2> Listar(TDateTime ADataInicio, TDateTime ADataFim);
    TKTClientDataSet ListarOle(TDateTime ADataInicio, TDateTime ADataFim);
};
