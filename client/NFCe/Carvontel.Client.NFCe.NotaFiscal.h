#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.Email.h"
#include "client/Carvontel.Modelo.NotaEletronica.h"
#include "client/Carvontel.Modelo.NotaFiscal.h"
#include "client/Plugin.Modelo.Arquivo.h"
#include "rest/KTClient.DataSet.h"

#include <QList>
#include <QString>
#include <QStringList>

// The company's NFC-e notes: issue, cancel, look up by access key or by RP and series, fetch the
// batch XML, the receipt text, the DANFE and the recipient's XML, resolve a contingency note,
// import a note authorised elsewhere, mark notes as integrated, list notes and send them by
// e-mail.
//
// Routes: N = "nfce/v1/empresa/<company>/nfce" and, for printouts, P =
// "nfce-impressao/v1/empresa/<company>/nfce", the company being the root client's. Every request
// carries the NFC-e environment and the bearer token; an answer of status 400 or more raises
// EKTRestException with the service's message (a key the service does not hold is answered with
// such an error).
//
// Keys, RP numbers, series and the company id are percent-encoded in routes, so an odd argument
// cannot reach another resource; ordinary keys and numbers go out unchanged.
//
// List filters are kept from their setters to the next List, which sends them and clears them,
// whether it succeeds or fails. One object serves one call at a time.
class TCarvontelClientNFCeNotaFiscal : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // The header "app" of Enviar, Importar, Integrar and EnviarEmail; kept for the object's life
    // (sent empty until set).
    TCarvontelClientNFCeNotaFiscal &App(const QString &AValue);
    // List filters.
    TCarvontelClientNFCeNotaFiscal &Id(const QString &AValue);
    TCarvontelClientNFCeNotaFiscal &DataEmissaoInicio(TDateTime AValue);
    TCarvontelClientNFCeNotaFiscal &DataEmissaoFim(TDateTime AValue);
    TCarvontelClientNFCeNotaFiscal &DataCancelamentoInicio(TDateTime AValue);
    TCarvontelClientNFCeNotaFiscal &DataCancelamentoFim(TDateTime AValue);
    TCarvontelClientNFCeNotaFiscal &Integrado(bool AValue);
    // Each situation once, in the order first added.
    TCarvontelClientNFCeNotaFiscal &AddSituacao(TCVSituacaoNota AValue);
    // Keys for Integrar: each once (exact comparison), in the order first added.
    TCarvontelClientNFCeNotaFiscal &AddChaveEletronica(const QString &AValue);

    // POST N with the note (every member); "offline" tells a contingency issue.
    TCarvontelModeloNotaEletronica Enviar(const TCarvontelModeloNotaFiscal &ANotaFiscal, bool AContingencia);
    // DELETE N/<key>?justificativa=...
    TCarvontelModeloNotaEletronica Cancelar(const QString &AChave, const QString &AJustificativa);
    // POST N/integracao?integrado=... with the collected keys as a JSON array; nothing is sent
    // without keys. The keys are forgotten afterwards, also on failure.
    void Integrar(bool AIntegrado);
    // GET N/<key>.
    TCarvontelModeloNotaEletronica ConsultarChaveNFCe(const QString &AChave);
    // GET N/rp/<RP>/serie/<series>.
    TCarvontelModeloNotaEletronica ConsultarPorRP(const QString &ARP, const QString &ASerie);
    // The same route asking for "application/xml": the batch XML as a file model.
    TPluginModeloArquivo ArquivoEnvLot(const QString &ARP, const QString &ASerie);
    // POST N/<key>/contingencia, with "ignoraConta: true" only when asked. The note's modelo is
    // kept as the service gave it.
    TCarvontelModeloNotaEletronica ResolverContingencia(const QString &AChave, bool AIgnoraConta);
    // POST N/importacao {"RP", "chaveEletronica", "xmlAutorizado": the XML in Base64 (ANSI bytes)}.
    TCarvontelModeloNotaEletronica Importar(const QString &ARP, const QString &AChave, const QString &AXml);
    // POST N/importacao with the note's non-empty members plus "xmlAutorizado".
    template <KTGadget T>
    TCarvontelModeloNotaEletronica Importar(const T &ANotaEletronica, const QString &AXml)
    {
        return ImportarJson(ObjectToJsonObject(ANotaEletronica), AXml);
    }
    // GET N with the filters set (see the class comment).
    QList<TCarvontelModeloNotaEletronica> List();
    // List as a data packet (see PacoteNotas).
    TKTClientDataSet ListOle();
    // GET N/<key> asking for "text/plain": the receipt text.
    QString Cupom(const QString &AChave);
    // GET P/<key> asking for "application/pdf".
    TPluginModeloArquivo Danfe(const QString &AChave);
    // GET P/<key> asking for "application/xml".
    TPluginModeloArquivo XmlDestinatario(const QString &AChave);
    // The same, saved to ASaveAs.
    void XmlDestinatario(const QString &AChave, const QString &ASaveAs);
    // POST N/email with an e-mail of this one note and nothing else set.
    void EnviarEmail(const QString &AChave);
    // POST N/email with the e-mail (every member).
    void EnviarEmail(const TCarvontelModeloEmail &AEmail);
    // GET N for the notes in error of the last month (up to today); the filters are neither sent
    // nor cleared.
    QList<TCarvontelModeloNotaEletronica> NotasComErro();
    TKTClientDataSet NotasComErroOle();

    // The data packet of a list of notes: the fields RP, numeroNota, serie, dataEmissao,
    // valorTotal, nomeDestinatario, numeroDocumentoDestinatario, emailDestinatario, protocolo,
    // chaveEletronica, dataCancelamento, protocoloCancelamento, justificativaCancelamento, erro,
    // dataErro and integrado (left null), one record per note in list order; texts are cut to
    // their field's size.
    static TKTClientDataSet PacoteNotas(const QList<TCarvontelModeloNotaEletronica> &ANotas);

private:
    QString RotaNotas() const;
    QString RotaImpressao() const;
    QString RotaRP(const QString &ARP, const QString &ASerie) const;
    // The answer as a note, modelo set to meNFCe unless told otherwise.
    TCarvontelModeloNotaEletronica NotaDaResposta(bool AModeloNFCe = true);
    QList<TCarvontelModeloNotaEletronica> NotasDaResposta();
    // A GET of a note, or of a file with the given Accept.
    TCarvontelModeloNotaEletronica ConsultarEm(const QString &ARota);
    TPluginModeloArquivo ArquivoEm(const QString &ARota, const QString &AAccept);
    TCarvontelModeloNotaEletronica ImportarJson(QJsonObject ANota, const QString &AXml);
    void LimparFiltros();

    QString FApp;
    QString FId;
    TDateTime FDataEmissaoInicio;
    TDateTime FDataEmissaoFim;
    TDateTime FDataCancelamentoInicio;
    TDateTime FDataCancelamentoFim;
    bool FIntegrado = false;
    bool FUseIntegrado = false;
    QList<TCVSituacaoNota> FSituacao;
    QStringList FChaveEletronica;
};
