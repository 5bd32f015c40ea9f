#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.PAFEmpresaDesenvolvedora.h"
#include "rest/KTClient.DataSet.h"

// The company that develops the PAF-NFC-e program. Its route holds no company id, so it works
// before one is set.
class TCarvontelClientPAFEmpresaDesenvolvedora : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    TCarvontelModeloPAFEmpresaDesenvolvedora Buscar();
    // One record with the members of the same names.
    TKTClientDataSet BuscarOle();
};
