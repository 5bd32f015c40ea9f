#pragma once

#include "client/Carvontel.Modelo.PAFNFCeContingenciaJ2.h"
#include "client/PAF/Carvontel.Client.PAF.RegistroNFCe.h"
#include "rest/KTClient.DataSet.h"

// Register J2 of the PAF-NFC-e file: the items of the NFC-e notes issued in contingency.
class TCarvontelClientPAFNFCeContingenciaJ2
    : public TCarvontelClientPAFRegistroNFCe<TCarvontelClientPAFNFCeContingenciaJ2,
                                             TCarvontelModeloPAFNFCeContingenciaJ2>
{
public:
    explicit TCarvontelClientPAFNFCeContingenciaJ2(TCarvontelClient *AParent);

    TKTClientDataSet ListarOle();
};
