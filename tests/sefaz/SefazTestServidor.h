#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <openssl/types.h>
#include <thread>

#include "SefazTestPki.h"

// A stand-in for a SEFAZ consultation service: HTTPS on 127.0.0.1 (a free port) with the PKI's
// server certificate, requiring a client certificate issued by the PKI's authority. Connections
// are kept alive between requests, as a real server's are.
class TSefazTestServidor
{
public:
    static constexpr const char *Caminho = "/ws/NFeConsultaProtocolo4.asmx";

    struct Requisicao
    {
        std::string Metodo;
        std::string Caminho;
        httplib::Headers Cabecalhos;
        QByteArray Corpo;
        QString ClienteCN;    // the client certificate's subject CN
        QString ClienteSerie; // and its serial number, upper-case hexadecimal
    };
    using TResponder = std::function<void(const Requisicao &, httplib::Response &)>;

    // Without a session-id context the server answers a client that offers to resume a TLS
    // session with a fatal alert instead of a new handshake, as some real servers do. The server
    // presents certificado when given, the PKI's server certificate otherwise.
    explicit TSefazTestServidor(const TSefazTestPki &pki, bool contextoDeSessao = true,
                                const TSefazTestPki::Par *certificado = nullptr);
    ~TSefazTestServidor();

    int Porta() const { return FPorta; }
    QString Url(const QString &host = QStringLiteral("127.0.0.1")) const;

    // The answer to every request from now on: 200 with this SOAP text, or as the function says.
    void Responder(const QByteArray &soap, int status = 200);
    void Responder(TResponder responder);

    QList<Requisicao> Requisicoes() const;

    // TLS handshakes completed so far (resumed ones included), and how many of them resumed a session.
    long Handshakes() const;
    long Retomadas() const;
    // Closes, from the server's side, every connection that has carried a request so far.
    void FecharConexoes();

private:
    SSL_CTX *FContexto = nullptr; // set while FServidor is built
    httplib::SSLServer FServidor;
    int FPorta = 0;
    std::thread FThread;
    mutable std::mutex FMutex;
    TResponder FResponder;
    QList<Requisicao> FRequisicoes;
    struct Conexao
    {
        int Socket;
        QByteArray Enderecos; // both ends, to tell the connection from a later one on the same descriptor
    };
    QList<Conexao> FConexoes;
};

// Answers as SEFAZ writes them (valid against retConsSitNFe_v4.00.xsd).
QString TesteProtNFe(const QString &chave, int cStat = 100, const QString &xMotivo = QStringLiteral("Autorizado o uso da NF-e"));
QString TesteRetConsSitNFe(int cStat, const QString &xMotivo, const QString &chave, const QString &protNFe = {});
QByteArray TesteEnvelope(const QString &retConsSitNFe);
