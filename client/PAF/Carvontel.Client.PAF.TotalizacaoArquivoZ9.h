#pragma once

#include "client/Carvontel.Modelo.PAFTotalizacaoArquivoZ9.h"
#include "client/PAF/Carvontel.Client.PAF.Registro.h"
#include "rest/KTClient.DataSet.h"

// Register Z9 of the PAF-NFC-e file: the totals of the file of a period. Its environment is the
// NFS-e one. The period is kept until the next Buscar, which always sends both dates (an unset
// one as 1899-12-30) and then clears them, also when it fails.
class TCarvontelClientPAFTotalizacaoArquivoZ9 : public TCarvontelClientPAFRegistro
{
public:
    explicit TCarvontelClientPAFTotalizacaoArquivoZ9(TCarvontelClient *AParent);

    TCarvontelClientPAFTotalizacaoArquivoZ9 &DataEmissaoInicio(TDateTime AValue);
    TCarvontelClientPAFTotalizacaoArquivoZ9 &DataEmissaoFim(TDateTime AValue);

    TCarvontelModeloPAFTotalizacaoArquivoZ9 Buscar();
    TKTClientDataSet BuscarOle();

private:
    TDateTime FDataEmissaoInicio;
    TDateTime FDataEmissaoFim;
};
