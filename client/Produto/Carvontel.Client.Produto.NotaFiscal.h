#pragma once

#include "client/Carvontel.Modelo.NotaEletronica.h"
#include "client/Carvontel.Types.h"
#include "client/Plugin.Modelo.Arquivo.h"
#include "platform/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

class TCarvontelClient;

// The notes of both models by access key. Each call goes to the root client's NF-e note client
// or NFC-e note client according to the model digits of the key (positions 21 and 22: "55" NF-e,
// "65" NFC-e); any other model raises "Modelo <model> inválido extraído da chave <key>." before
// anything is sent. Lists go through the NF-e note client, which can merge the NFC-e notes.
//
// Filters and collected keys are kept until List, which hands the filters on and then clears
// filters and keys alike, whether it succeeds or fails; Integrar forgets the keys it had.
class TCarvontelClientProdutoNotaFiscal
{
public:
    // AParent: the root client, not owned.
    explicit TCarvontelClientProdutoNotaFiscal(TCarvontelClient *AParent);
    TCarvontelClientProdutoNotaFiscal(const TCarvontelClientProdutoNotaFiscal &) = delete;
    TCarvontelClientProdutoNotaFiscal &operator=(const TCarvontelClientProdutoNotaFiscal &) = delete;

    // List filters.
    TCarvontelClientProdutoNotaFiscal &Id(const QString &AValue);
    TCarvontelClientProdutoNotaFiscal &DataEmissaoInicio(TDateTime AValue);
    TCarvontelClientProdutoNotaFiscal &DataEmissaoFim(TDateTime AValue);
    TCarvontelClientProdutoNotaFiscal &DataCancelamentoInicio(TDateTime AValue);
    TCarvontelClientProdutoNotaFiscal &DataCancelamentoFim(TDateTime AValue);
    TCarvontelClientProdutoNotaFiscal &Devolucao(bool AValue);
    TCarvontelClientProdutoNotaFiscal &Integrado(bool AValue);
    // Each situation once, in the order first added.
    TCarvontelClientProdutoNotaFiscal &AddSituacao(TCVSituacaoNota AValue);
    // Keeps the key with the others of its model (each once) for Integrar; a key of another
    // model raises and is not kept.
    TCarvontelClientProdutoNotaFiscal &AddChaveEletronica(const QString &AValue);

    TCarvontelModeloNotaEletronica ConsultarChave(const QString &AChave);
    TCarvontelModeloNotaEletronica Cancelar(const QString &AChave, const QString &AJustificativa);
    TPluginModeloArquivo Danfe(const QString &AChave);
    TPluginModeloArquivo XmlDestinatario(const QString &AChave);
    void XmlDestinatario(const QString &AChave, const QString &ASaveAs);

    // The NF-e note client's List with this client's filters (the NFC-e notes first when
    // AAmbosModelos).
    QList<TCarvontelModeloNotaEletronica> List(bool AAmbosModelos);
    // Marks the collected keys integrated: the NF-e ones first, then the NFC-e ones (which are
    // not sent when the NF-e ones fail). Both lists are emptied in any case.
    void Integrar();

private:
    enum class TModeloChave
    {
        NFe,
        NFCe
    };
    // The model of an access key; raises for one that is neither NF-e nor NFC-e.
    static TModeloChave ModeloDaChave(const QString &AChave);
    void LimparFiltros();

    TCarvontelClient *FParent;
    QString FId;
    TDateTime FDataEmissaoInicio;
    TDateTime FDataEmissaoFim;
    TDateTime FDataCancelamentoInicio;
    TDateTime FDataCancelamentoFim;
    bool FDevolucao = false;
    bool FIntegrado = false;
    bool FUseIntegrado = false;
    QList<TCVSituacaoNota> FSituacao;
    QStringList FChaveNFe;
    QStringList FChaveNFCe;
    bool FUseDevolucao = false;
};
