#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.Processo.h"
#include "platform/DateTime.h"
#include "rest/KTClient.DataSet.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The service's background processes for received notes: start one (a batch download of a
// period's XML files, say), list and read them, and download a finished one's zip archive.
class TCarvontelClientMDeProcesso : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // The processes of a period; 0 leaves a bound open.
    QList<TCarvontelModeloProcesso> Listar(TDateTime ADataInicio, TDateTime ADataFim);
    // The same processes into ADataSet, whose fields and rows are replaced by the process grid's
    // (Id, Descricao, Tipo, DataSolicitacao, DataInicio, DataFim, DataStatus, Situacao,
    // EmailNotificacao, Mensagem; kind and state in their display texts).
    void Listar(TDateTime ADataInicio, TDateTime ADataFim, TKTClientDataSet &ADataSet);
    TCarvontelModeloProcesso Consultar(const QString &AId);
    // The zip archive of a finished process.
    QByteArray Download(const QString &AId);
    // The zip archive saved to ASaveAs (the name is misspelt as the callers have always used it).
    void Downalod(const QString &AId, const QString &ASaveAs);
    // Starts a process; with AReprocessar the service runs it again even if it ran before.
    void GerarProcesso(const TCarvontelModeloProcesso &AProcesso, bool AReprocessar);
    // Starts the batch download of the XML files of a period.
    void GerarLoteXML(TDateTime ADataInicio, TDateTime ADataFim, bool AReprocessar);

private:
    // "mde/v1/empresa/<company>/processo" followed by ASuffix.
    QString Rota(const QString &ASuffix = QString()) const;
};
