#pragma once

#include "client/Carvontel.Modelo.PAFEstoqueE2.h"
#include "client/PAF/Carvontel.Client.PAF.Registro.h"
#include "rest/KTClient.DataSet.h"

// Register E2 of the PAF-NFC-e file: the stock of each product on a day.
class TCarvontelClientPAFEstoqueE2 : public TCarvontelClientPAFRegistro
{
public:
    explicit TCarvontelClientPAFEstoqueE2(TCarvontelClient *AParent);

    void Salvar(const TCarvontelModeloPAFEstoqueE2 &Value);
    TCarvontelModeloPAFEstoqueE2 Buscar(const QString &AId, TDateTime ADataEstoque);
    // The day always goes out, 0 as 1899-12-30.
    QList<TCarvontelModeloPAFEstoqueE2> Listar(TDateTime ADataEstoque);
    TKTClientDataSet ListarOle(TDateTime ADataEstoque);
};
