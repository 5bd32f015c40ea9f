#pragma once

#include "client/Carvontel.Modelo.PAFNFCeEmitidaJ1.h"
#include "client/PAF/Carvontel.Client.PAF.RegistroNFCe.h"
#include "rest/KTClient.DataSet.h"

// Register J1 of the PAF-NFC-e file: the NFC-e notes issued.
class TCarvontelClientPAFNFCeEmitidaJ1
    : public TCarvontelClientPAFRegistroNFCe<TCarvontelClientPAFNFCeEmitidaJ1, TCarvontelModeloPAFNFCeEmitidaJ1>
{
public:
    explicit TCarvontelClientPAFNFCeEmitidaJ1(TCarvontelClient *AParent);

    TKTClientDataSet ListarOle();
};
