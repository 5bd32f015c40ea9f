#pragma once

#include "client/Carvontel.Modelo.PAFDAVD3.h"
#include "client/PAF/Carvontel.Client.PAF.RegistroDAV.h"
#include "rest/KTClient.DataSet.h"

// Register D3 of the PAF-NFC-e file: the items of the DAV documents, listed by the day each item
// was included.
class TCarvontelClientPAFDAVD3
    : public TCarvontelClientPAFRegistroDAV<TCarvontelClientPAFDAVD3, TCarvontelModeloPAFDAVD3>
{
public:
    explicit TCarvontelClientPAFDAVD3(TCarvontelClient *AParent);

    TCarvontelClientPAFDAVD3 &DataInclusaoItemInicio(TDateTime AValue);
    TCarvontelClientPAFDAVD3 &DataInclusaoItemFim(TDateTime AValue);

    TKTClientDataSet ListarOle();
};
