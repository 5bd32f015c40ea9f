#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.Empresa.h"
#include "rest/KTClient.DataSet.h"

// The company as the PAF-NFC-e service sees it ("paf/v1/empresa/<company id>").
class TCarvontelClientPAFEmpresa : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    TCarvontelModeloEmpresa Buscar();
    // One record: "cnpj", "inscricaoEstadual", "inscricaoMunicipal", "razaoSocial" and "nome"
    // (the last two both carry the company's name).
    TKTClientDataSet BuscarOle();
};
