#pragma once

#include "client/Carvontel.Modelo.PAFDAVD3.h"
#include "client/PAF/Carvontel.Client.PAF.Registro.h"
#include "rest/KTClient.DataSet.h"

// Register D3 of the PAF-NFC-e file: the items of the DAV documents. The list filters are kept
// until the next Listar, which sends and then clears them, also when it fails.
class TCarvontelClientPAFDAVD3 : public TCarvontelClientPAFRegistro
{
public:
    explicit TCarvontelClientPAFDAVD3(TCarvontelClient *AParent);

    TCarvontelClientPAFDAVD3 &NumeroDAV(const QString &AValue);
    TCarvontelClientPAFDAVD3 &_Id(const QString &AValue);
    TCarvontelClientPAFDAVD3 &DataInclusaoItemInicio(TDateTime AValue);
    TCarvontelClientPAFDAVD3 &DataInclusaoItemFim(TDateTime AValue);

    void Salvar(const TCarvontelModeloPAFDAVD3 &AValue);
    TCarvontelModeloPAFDAVD3 Buscar(const QString &ANumeroDAV, const QString &AId);
    QList<TCarvontelModeloPAFDAVD3> Listar();
    TKTClientDataSet ListarOle();

private:
    QString FNumeroDAV;
    QString F_Id;
    TDateTime FDataInclusaoItemInicio;
    TDateTime FDataInclusaoItemFim;
};
