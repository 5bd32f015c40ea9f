#pragma once

#include "client/Carvontel.Modelo.PAFArquivo.h"
#include "client/PAF/Carvontel.Client.PAF.Registro.h"
#include "client/Plugin.Modelo.Arquivo.h"
#include "rest/KTClient.DataSet.h"

// The PAF-NFC-e files of the company ("paf/v1/empresa/<company id>/arquivo"): asks the service to
// generate one for a kind and a period, lists the generated files with their state, downloads
// one. The list filters are kept until the next Listar, which sends and then clears them, also
// when it fails; Gerar and Download take the kind and the period from their argument.
class TCarvontelClientPAFArquivo : public TCarvontelClientPAFRegistro
{
public:
    explicit TCarvontelClientPAFArquivo(TCarvontelClient *AParent);

    // The date alone is kept: a time of day is dropped, and a time of day alone becomes 0.
    TCarvontelClientPAFArquivo &DataInicio(TDateTime AValue);
    TCarvontelClientPAFArquivo &DataFim(TDateTime AValue);
    // taNull: no filter.
    TCarvontelClientPAFArquivo &Tipo(TCVTipoArquivoPAF AValue);

    QList<TCarvontelModeloPAFArquivo> Listar();
    TKTClientDataSet ListarOle();

    // Asks for the file that AArquivo describes (its kind and period). The request goes out
    // without the log and error events, and an error answer keeps the transport's own message
    // ("<code> <status>: <body>") rather than the service's text.
    void Gerar(const TCarvontelModeloPAFArquivo &AArquivo, bool AReprocessar);
    // The file that AArquivo describes, its bytes in Base64 and no file name.
    TPluginModeloArquivo Download(const TCarvontelModeloPAFArquivo &AArquivo);

private:
    // Raises before anything is built when the period is missing or reversed.
    static void Validar(const TCarvontelModeloPAFArquivo &AArquivo);

    TDateTime FDataInicio;
    TDateTime FDataFim;
    TCVTipoArquivoPAF FTipo = TCVTipoArquivoPAF::taNull;
};
