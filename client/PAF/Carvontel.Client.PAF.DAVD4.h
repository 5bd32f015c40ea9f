#pragma once

#include "client/Carvontel.Modelo.PAFDAVD4.h"
#include "client/PAF/Carvontel.Client.PAF.RegistroDAV.h"
#include "rest/KTClient.DataSet.h"

// Register D4 of the PAF-NFC-e file: the changes of DAV items, listed by the day of the change.
class TCarvontelClientPAFDAVD4
    : public TCarvontelClientPAFRegistroDAV<TCarvontelClientPAFDAVD4, TCarvontelModeloPAFDAVD4>
{
public:
    explicit TCarvontelClientPAFDAVD4(TCarvontelClient *AParent);

    TCarvontelClientPAFDAVD4 &DataAlteracaoInicio(TDateTime AValue);
    TCarvontelClientPAFDAVD4 &DataAlteracaoFim(TDateTime AValue);

    TKTClientDataSet ListarOle();
};
