#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.CCe.h"
#include "client/Carvontel.Modelo.Email.h"
#include "client/Carvontel.Modelo.NotaEletronica.h"
#include "client/Carvontel.Modelo.NotaFiscal.h"
#include "client/Plugin.Modelo.Arquivo.h"
#include "rest/KTClient.DataSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TCarvontelClientNFCeNotaFiscal;

// The company's NF-e notes: issue, return, correction letter, cancel, look up by access key or by
// RP and series, fetch the batch XML, the DANFE and the recipient's XML, mark notes as
// integrated, list notes and send them by e-mail.
//
// Route N = "nfe/v1/empresa/<company>/nfe", the company being the root client's. Every request
// carries the NF-e environment and the bearer token; an answer of status 400 or more raises
// EKTRestException with the service's message. Keys, RP numbers, series and the company id are
// percent-encoded in routes, so an odd argument cannot reach another resource; ordinary keys and
// numbers go out unchanged. Every note returned is marked meNFe, but for the NFC-e notes that
// List merges, marked meNFCe.
//
// List filters are kept from their setters to the next List, which sends them and clears them,
// whether it succeeds or fails. The filters that the NFC-e notes share are also handed to a
// private NFC-e note client, which sends and clears them only when List asks for both models.
// One object serves one call at a time.
class TCarvontelClientNFeNotaFiscal : public TCarvontelClientPadrao
{
public:
    explicit TCarvontelClientNFeNotaFiscal(TCarvontelClient *AParent);
    ~TCarvontelClientNFeNotaFiscal() override;

    // The header "app" of Enviar, EnviarDevolucao, EnviarCCe, EnviarEmail and Integrar; kept for
    // the object's life (sent empty until set).
    TCarvontelClientNFeNotaFiscal &App(const QString &AValue);
    // List filters.
    TCarvontelClientNFeNotaFiscal &Id(const QString &AValue);
    TCarvontelClientNFeNotaFiscal &DataEmissaoInicio(TDateTime AValue);
    TCarvontelClientNFeNotaFiscal &DataEmissaoFim(TDateTime AValue);
    TCarvontelClientNFeNotaFiscal &DataCancelamentoInicio(TDateTime AValue);
    TCarvontelClientNFeNotaFiscal &DataCancelamentoFim(TDateTime AValue);
    // Each situation once, in the order first added.
    TCarvontelClientNFeNotaFiscal &AddSituacao(TCVSituacaoNota AValue);
    TCarvontelClientNFeNotaFiscal &Integrado(bool AValue);
    // NF-e only: the NFC-e notes have no return filter.
    TCarvontelClientNFeNotaFiscal &Devolucao(bool AValue);
    // Keys for Integrar: each once (exact comparison), in the order first added.
    TCarvontelClientNFeNotaFiscal &AddChaveEletronica(const QString &AValue);

    // POST N with the note (every member).
    TCarvontelModeloNotaEletronica Enviar(const TCarvontelModeloNotaFiscal &ANotaFiscal);
    // POST N/<returned key>/devolucao {"motivo", "notaFiscal": the note's non-empty members}.
    TCarvontelModeloNotaEletronica EnviarDevolucao(const QString &AChaveDevolvida, const QString &AMotivo,
                                                   const TCarvontelModeloNotaFiscal &ANotaFiscal);
    // POST N/<key>/cce {"textoCorrecao": "<text>"}; the letter comes back with the key set.
    TCarvontelModeloCCe EnviarCCe(const QString &AChave, const QString &ACorrecao);
    // DELETE N/<key>?justificativa=...
    TCarvontelModeloNotaEletronica Cancelar(const QString &AChave, const QString &AJustificativa);
    // GET N/<key>.
    TCarvontelModeloNotaEletronica ConsultarChaveNFe(const QString &AChave);
    // GET N/rp/<RP>/serie/<series>.
    TCarvontelModeloNotaEletronica ConsultarPorRP(const QString &ARP, const QString &ASerie);
    // The same route asking for "application/xml": the batch XML as a file model.
    TPluginModeloArquivo ArquivoEnvLot(const QString &ARP, const QString &ASerie);
    // GET N/<key> asking for "application/pdf".
    TPluginModeloArquivo Danfe(const QString &AChave);
    // GET N/<key> asking for "application/xml".
    TPluginModeloArquivo XmlDestinatario(const QString &AChave);
    // The same, saved to ASaveAs.
    void XmlDestinatario(const QString &AChave, const QString &ASaveAs);
    // POST N/email with an e-mail of this one note and nothing else set.
    void EnviarEmail(const QString &AChave);
    // POST N/email with the e-mail (every member).
    void EnviarEmail(const TCarvontelModeloEmail &AEmail);
    // POST N/integracao?integrado=... with the collected keys as a JSON array; nothing is sent
    // without keys. The keys are forgotten afterwards, also on failure.
    void Integrar(bool AIntegrado);
    // GET N with the filters set. With AAmbosModelos the NFC-e notes of the same filters come
    // first (an NFC-e failure sends no NF-e request).
    QList<TCarvontelModeloNotaEletronica> List(bool AAmbosModelos);
    // The NF-e notes alone, as the data packet of the NFC-e note client.
    TKTClientDataSet ListOle();
    // GET N for the notes in error of the last month (up to now); the filters are neither sent
    // nor cleared.
    QList<TCarvontelModeloNotaEletronica> NotasComErro();
    TKTClientDataSet NotasComErroOle();

private:
    QString RotaNotas() const;
    QString RotaChave(const QString &AChave) const;
    QString RotaRP(const QString &ARP, const QString &ASerie) const;
    // The answer as a note or notes, marked meNFe.
    TCarvontelModeloNotaEletronica NotaDaResposta();
    QList<TCarvontelModeloNotaEletronica> NotasDaResposta();
    TCarvontelModeloNotaEletronica ConsultarEm(const QString &ARota);
    TPluginModeloArquivo ArquivoEm(const QString &ARota, const QString &AAccept);
    // A POST to ARota with the header "app".
    std::shared_ptr<IKTClientRequestParams> PostComApp(const QString &ARota);
    void LimparFiltros();

    QString FApp;
    QString FId;
    TDateTime FDataEmissaoInicio;
    TDateTime FDataEmissaoFim;
    TDateTime FDataCancelamentoInicio;
    TDateTime FDataCancelamentoFim;
    bool FDevolucao = false;
    bool FUseDevolucao = false;
    bool FIntegrado = false;
    bool FUseIntegrado = false;
    QList<TCVSituacaoNota> FSituacao;
    QStringList FChaveEletronica;
    std::unique_ptr<TCarvontelClientNFCeNotaFiscal> FClientNFCe;
};
