#pragma once

#include "client/Carvontel.Modelo.PAFDAVD4.h"
#include "client/PAF/Carvontel.Client.PAF.Registro.h"
#include "rest/KTClient.DataSet.h"

// Register D4 of the PAF-NFC-e file: the changes of DAV items. The list filters are kept until
// the next Listar, which sends and then clears them, also when it fails.
class TCarvontelClientPAFDAVD4 : public TCarvontelClientPAFRegistro
{
public:
    explicit TCarvontelClientPAFDAVD4(TCarvontelClient *AParent);

    void Salvar(const TCarvontelModeloPAFDAVD4 &AValue);
    TCarvontelModeloPAFDAVD4 Buscar(const QString &ANumeroDAV, const QString &AId);

    TCarvontelClientPAFDAVD4 &NumeroDAV(const QString &AValue);
    TCarvontelClientPAFDAVD4 &_Id(const QString &AValue);
    TCarvontelClientPAFDAVD4 &DataAlteracaoInicio(TDateTime AValue);
    TCarvontelClientPAFDAVD4 &DataAlteracaoFim(TDateTime AValue);

    QList<TCarvontelModeloPAFDAVD4> Listar();
    TKTClientDataSet ListarOle();

private:
    QString FNumeroDAV;
    QString F_Id;
    TDateTime FDataAlteracaoInicio;
    TDateTime FDataAlteracaoFim;
};
