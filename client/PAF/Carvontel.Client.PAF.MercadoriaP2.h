#pragma once

#include "client/Carvontel.Modelo.PAFMercadoriaP2.h"
#include "client/PAF/Carvontel.Client.PAF.Registro.h"
#include "rest/KTClient.DataSet.h"

// Register P2 of the PAF-NFC-e file: the goods and their prices.
class TCarvontelClientPAFMercadoriaP2 : public TCarvontelClientPAFRegistro
{
public:
    explicit TCarvontelClientPAFMercadoriaP2(TCarvontelClient *AParent);

    void Salvar(const TCarvontelModeloPAFMercadoriaP2 &AValue);
    TCarvontelModeloPAFMercadoriaP2 Buscar(const QString &AId);
    QList<TCarvontelModeloPAFMercadoriaP2> Listar();
    TKTClientDataSet ListarOle();
};
