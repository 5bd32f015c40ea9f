#pragma once

#include "client/Carvontel.Client.Filtro.h"
#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.NotaEletronica.h"
#include "client/Carvontel.Modelo.NotaFiscal.h"
#include "client/Plugin.Modelo.Arquivo.h"
#include "platform/DateTime.h"
#include "rest/KTClient.DataSet.h"

#include <QList>
#include <QString>
#include <QStringList>

// The notes that other issuers addressed to the company and that the service collected for it:
// listed with filters, read one by one with their fiscal detail, XML and PDF, checked on receipt
// of the goods (conferência), returned (pedido de devolução) and marked as integrated.
//
// List filters are kept in the object by the setters and consumed by the next List, which resets
// them whether it succeeds or fails; access keys collected for Integrar are consumed by the next
// Integrar in the same way. One object serves one caller at a time.
class TCarvontelClientMDeNotaEletronica : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // The header "app" of Integrar; kept for the life of the client.
    TCarvontelClientMDeNotaEletronica &App(const QString &AValue);
    // Period filters; 0 leaves a bound open.
    TCarvontelClientMDeNotaEletronica &DataEmissaoInicio(TDateTime AValue);
    TCarvontelClientMDeNotaEletronica &DataEmissaoFim(TDateTime AValue);
    TCarvontelClientMDeNotaEletronica &DataConferenciaInicio(TDateTime AValue);
    TCarvontelClientMDeNotaEletronica &DataConferenciaFim(TDateTime AValue);
    TCarvontelClientMDeNotaEletronica &DataDevolucaoInicio(TDateTime AValue);
    TCarvontelClientMDeNotaEletronica &DataDevolucaoFim(TDateTime AValue);
    // Only notes (not) yet integrated; without a call the filter is not sent.
    TCarvontelClientMDeNotaEletronica &Integrado(bool AValue);
    // Issuer filters; blank leaves them open.
    TCarvontelClientMDeNotaEletronica &NomeEmitente(const QString &AValue);
    TCarvontelClientMDeNotaEletronica &NumeroDocumentoEmitente(const QString &AValue);
    // Multi-value filters; a value already present is not added again.
    TCarvontelClientMDeNotaEletronica &AddSituacao(TCVSituacaoNota AValue);
    TCarvontelClientMDeNotaEletronica &AddSituacaoDevolucao(TCVSituacaoDevolucao AValue);
    TCarvontelClientMDeNotaEletronica &AddSituacaoManifesto(TCVSituacaoManifesto AValue);
    // Collects an access key for the next Integrar, unless an equal one is already collected.
    TCarvontelClientMDeNotaEletronica &AddChaveEletronica(const QString &AValue);

    // The notes that match the filters, each marked as an NF-e.
    QList<TCarvontelModeloNotaEletronica> List();
    // The same notes as a dataset (the fields of the received-note grid).
    TKTClientDataSet ListOle();
    TCarvontelModeloNotaEletronica Consultar(const QString &AChave);
    // The fiscal detail of the note; its chaveEletronica is AChave even when the answer lacks it.
    TCarvontelModeloNotaFiscal NotaFiscal(const QString &AChave);

    // The DANFE as a file model (Base64 content, no file name).
    TPluginModeloArquivo PDF(const QString &AChave);
    // The DANFE saved to ASaveAs and, when AOpen is set, handed to the desktop's PDF reader.
    void PDF(const QString &AChave, const QString &ASaveAs, bool AOpen);
    // The recipient's XML as a file model.
    TPluginModeloArquivo XmlDestinatario(const QString &AChave);
    // The recipient's XML as text (line breaks removed), also saved to ASaveAs.
    QString XmlDestinatario(const QString &AChave, const QString &ASaveAs);
    // The recipient's XML as text, line breaks removed.
    QString XMLContent(const QString &AChave);

    TCarvontelModeloNotaEletronica PedidoDevolucao(const QString &AChave);

    // Posts the goods-receipt check of a note.
    void Conferencia(const TCarvontelModeloNotaEletronicaConferencia &AConferencia);
    // The check built from a received note: its key, its check's remark and each item's check.
    void Conferencia(const TCarvontelModeloNotaEletronica &ANotaEletronica);
    // The check built from a fiscal note: its key, AObservacao and each item's check.
    void Conferencia(const TCarvontelModeloNotaFiscal &ANotaFiscal, const QString &AObservacao);
    void AtualizarStatusConferencia(const QString &AChave, TCVStatusConferencia AStatus, const QString &AObservacao);

    // Marks the collected keys as (not) integrated; sends nothing when no key was collected.
    void Integrar(bool AIntegrado);

private:
    // "mde/v1/empresa/<company>/notaEletronica" followed by ASuffix.
    QString Rota(const QString &ASuffix = QString()) const;
    // The route of one note: the key made safe for the address, then ASuffix.
    QString RotaNota(const QString &AChave, const QString &ASuffix = QString()) const;
    // GET of one note's document in the given type, as a file model.
    TPluginModeloArquivo Documento(const QString &AChave, const QString &AAccept);
    void ResetFiltros();

    QString FApp;
    TDateTime FDataEmissaoInicio;
    TDateTime FDataEmissaoFim;
    TDateTime FDataConferenciaInicio;
    TDateTime FDataConferenciaFim;
    TDateTime FDataDevolucaoInicio;
    TDateTime FDataDevolucaoFim;
    bool FIntegrado = false;
    bool FUseIntegrado = false;
    QString FNumeroDocumentoEmitente;
    QString FNomeEmitente;
    TCarvontelFiltroLista<TCVSituacaoNota> FSituacao;
    TCarvontelFiltroLista<TCVSituacaoDevolucao> FSituacaoDevolucao;
    TCarvontelFiltroLista<TCVSituacaoManifesto> FSituacaoManifesto;
    QStringList FChaveEletronica;
};
