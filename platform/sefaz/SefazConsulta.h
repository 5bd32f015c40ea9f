#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/sefaz/SefazEnderecos.h"
#include "platform/sefaz/SefazHttp.h"
#include "platform/sefaz/SefazTipos.h"
#include "platform/sefaz/SefazXml.h"

// How the client reaches SEFAZ for one company.
struct TSefazConfiguracao
{
    TSefazAmbiente Ambiente = TSefazAmbiente::taHomologacao;
    QString UF; // the state whose authoriser is asked

    // The client certificate: a PKCS#12 file, or (when ArquivoPFX is empty) the certificate with
    // this serial number in the machine's store folder; either opened with Senha.
    QString ArquivoPFX;
    QString NumeroSerie;
    QString Senha;
    QString PastaCertificadosInstalados; // the machine's store (TSefazRepositorioCertificados)

    // The company's CSC pair (id and code), kept for the notes' QR codes; the consultation
    // itself does not use it.
    QString IdCSC;
    QString CSC;

    // Folder of the official schemas; when it holds "consSitNFe_v4.00.xsd" every request is
    // validated against it before it is sent.
    QString PathSchemas;
    // Extra certification authorities that the server's certificate may chain to.
    QString PastaAutoridades;
    int TimeOut = 20000; // milliseconds
    TSefazProxy Proxy;

    // The program folder (ending with "/") joined with "Certificados/AC/".
    static QString PastaAutoridadesPadrao(const QString &pastaPrograma);
};

// Our NFC-e consultation client (web service NFeConsultaProtocolo4, operation nfeConsultaNF,
// SOAP 1.2 over TLS with the company's client certificate). Load a note, ask SEFAZ for its
// status, and take the authorised document when SEFAZ holds the note as authorised.
//
// A client serves one run of queries: the certificate is read at the first query and the TLS
// connection kept for the next ones (TSefazConexoes). Choosing the certificate again, or changing
// the settings it was read with, reads it again; a failed query forgets both.
class TSefazNFCeConsulta
{
public:
    // The store and extra-authority folders default to the ones under the program folder
    // (the running program's folder when none is given).
    explicit TSefazNFCeConsulta(const QString &pastaPrograma = {});

    TSefazConfiguracao &Configuracoes() { return FConfiguracoes; }
    const TSefazConfiguracao &Configuracoes() const { return FConfiguracoes; }

    // Chooses the certificate: a file, or a serial number of the machine's store. Either clears
    // the other, and the next query reads the certificate afresh on a new connection.
    TSefazNFCeConsulta &CertificadoArquivo(const QString &arquivoPfx, const QString &senha);
    // The file where the store's certificate was seen when it was chosen, when given, is tried
    // before the whole store is searched.
    TSefazNFCeConsulta &CertificadoNumeroSerie(const QString &numeroSerie, const QString &senha, const QString &arquivo = {});

    // The address table; the shipped one until replaced.
    TSefazNFCeConsulta &Enderecos(TSefazEnderecos enderecos);
    const TSefazEnderecos &Enderecos() const { return FEnderecos; }

    // Loads the note to be asked about (an NFe, or an nfeProc whose protocol a query replaces).
    // Raises ESefazXml, leaving the previous note loaded, when the text holds no note.
    TSefazNFCeConsulta &CarregarXml(const QString &xml);
    TSefazNFCeConsulta &Limpar();
    bool NotaCarregada() const { return FNota.has_value(); }
    QString ChaveCarregada() const { return FNota ? FNota->Chave : QString(); }

    // Asks SEFAZ about the key (the loaded note's when empty) and returns the authorised
    // document of the loaded note, or empty text: only an answer with status 100 or 150 that
    // holds an authorising protocol for the loaded note's key gives one. A completed query sets
    // UltimoStatus, UltimoMotivo and Retorno; a failure (ESefazException and its kin) leaves
    // them as they were.
    QString Consultar(const QString &chave = {});

    int UltimoStatus() const { return FRetorno.cStat; }
    QString UltimoMotivo() const { return FRetorno.xMotivo; }
    // The last completed answer, with its protocol.
    const TSefazRetornoConsulta &Retorno() const { return FRetorno; }
    // The result of the last query (empty text after a failed one).
    const QString &XmlAutorizado() const { return FXmlAutorizado; }

private:
    // The certificate the settings name, read once for as long as they name it.
    std::shared_ptr<const TSefazCertificadoCarregado> Certificado();
    void EsquecerCertificado();

    TSefazConfiguracao FConfiguracoes;
    std::shared_ptr<const TSefazCertificadoCarregado> FCertificado;
    QStringList FCertificadoDe; // the settings FCertificado was read with
    QString FArquivoNumeroSerie;
    std::unique_ptr<TSefazConexoes> FConexoes = std::make_unique<TSefazConexoes>();
    TSefazEnderecos FEnderecos;
    std::optional<TSefazNota> FNota;
    TSefazRetornoConsulta FRetorno;
    QString FXmlAutorizado;
};
