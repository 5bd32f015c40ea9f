/*
 * Runs a local HTTPS server that requires client certificates and plays the part of the SEFAZ
 * protocol consultation service in tests, plus helpers that write its SOAP answers. The
 * constructor configures TLS through httplib's setup callback, installs a single POST handler,
 * binds to a free loopback port and starts listening on its own thread. Each request is recorded
 * with its client certificate's CN and serial, and its connection is remembered, all under FMutex.
 * It is then answered by whatever responder is current. Tests read the requests and the handshake
 * counters, and can cut every remembered connection from the server's side.
 */
#include "SefazTestServidor.h"

#include <algorithm>
#include <openssl/bn.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <stdexcept>
#include <sys/socket.h>

namespace
{
const unsigned char ContextoDeSessao[] = "sefaz-teste";

// Builds a fingerprint of a connected socket: the raw local address bytes followed by the raw peer
// address bytes. It returns an empty array when either call fails, for example on a descriptor
// that is no longer connected.
QByteArray Enderecos(int socket)
{
    sockaddr_storage local{};
    sockaddr_storage remoto{};
    socklen_t tamanhoLocal = sizeof local;
    socklen_t tamanhoRemoto = sizeof remoto;
    if (getsockname(socket, reinterpret_cast<sockaddr *>(&local), &tamanhoLocal) != 0
        || getpeername(socket, reinterpret_cast<sockaddr *>(&remoto), &tamanhoRemoto) != 0)
        return {};
    return QByteArray(reinterpret_cast<const char *>(&local), tamanhoLocal)
        + QByteArray(reinterpret_cast<const char *>(&remoto), tamanhoRemoto);
}
} // namespace

TSefazTestServidor::TSefazTestServidor(const TSefazTestPki &pki, bool contextoDeSessao, const TSefazTestPki::Par *certificado)
    : FServidor([this, &pki, contextoDeSessao, certificado](SSL_CTX &ctx) {
        // This runs inside FServidor's constructor. It works only because FContexto is declared
        // before FServidor: were it declared after, its "= nullptr" initialiser would run later
        // and wipe this value.
        FContexto = &ctx;
        // The PKI's authority becomes the only trust anchor for client certificates. add_client_CA
        // also names it in the certificate request sent to clients.
        X509_STORE *store = X509_STORE_new();
        X509_STORE_add_cert(store, pki.Ca());
        SSL_CTX_set_cert_store(&ctx, store);
        SSL_CTX_add_client_CA(&ctx, pki.Ca());
        SSL_CTX_set_verify(&ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        // A server that asks for client certificates must name its sessions, or it cannot resume them.
        if (contextoDeSessao)
            SSL_CTX_set_session_id_context(&ctx, ContextoDeSessao, sizeof ContextoDeSessao - 1);
        // A false return makes FServidor invalid, which the constructor turns into an exception.
        return SSL_CTX_use_certificate(&ctx, certificado ? certificado->Cert : pki.ServidorCert()) == 1
               && SSL_CTX_use_PrivateKey(&ctx, certificado ? certificado->Chave : pki.ServidorChave()) == 1;
    })
{
    if (!FServidor.is_valid())
        throw std::runtime_error("servidor TLS de teste inválido");
    // The library writes an answer's header and body in two sends: without this, Nagle holds the
    // body back until the client's delayed acknowledgement, some 40 ms per request.
    FServidor.set_tcp_nodelay(true);
    // Its default closes a kept-alive connection after 5 requests.
    FServidor.set_keep_alive_max_count(1000000);
    // The handler runs on httplib's worker threads, concurrently with the test thread.
    FServidor.Post(Caminho, [this](const httplib::Request &req, httplib::Response &res) {
        Requisicao r{req.method, req.path, req.headers, QByteArray::fromStdString(req.body), {}, {}};
        // The get1 call returns a new reference, hence the X509_free below. Without a client
        // certificate the handshake has already failed, but the null check keeps CN and serial
        // empty regardless.
        if (X509 *cert = SSL_get1_peer_certificate(req.ssl)) {
            char cn[256] = {};
            // When the subject has no CN, cn stays all zeros and ClienteCN is empty. A longer CN
            // is cut to the buffer.
            X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, cn, sizeof cn);
            r.ClienteCN = QString::fromUtf8(cn);
            if (BIGNUM *serie = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr)) {
                char *hex = BN_bn2hex(serie);
                r.ClienteSerie = QString::fromLatin1(hex);
                OPENSSL_free(hex);
                BN_free(serie);
            }
            X509_free(cert);
        }
        // The responder is copied under the lock and called after it is released. A slow
        // responder, or one that calls Requisicoes or Responder, therefore never holds up or
        // deadlocks other requests.
        TResponder responder;
        {
            std::lock_guard<std::mutex> trava(FMutex);
            FRequisicoes.append(r);
            responder = FResponder;
            const int socket = SSL_get_fd(req.ssl);
            const QByteArray enderecos = Enderecos(socket);
            // A kept-alive connection carries many requests, so it is added only when no entry
            // already has the same address pair.
            if (!enderecos.isEmpty()
                && std::none_of(FConexoes.cbegin(), FConexoes.cend(), [&](const Conexao &c) { return c.Enderecos == enderecos; }))
                FConexoes.append({socket, enderecos});
        }
        // Until Responder is called, every request gets a bare 500.
        if (responder)
            responder(r, res);
        else
            res.status = 500;
    });
    FPorta = FServidor.bind_to_any_port("127.0.0.1");
    FThread = std::thread([this] { FServidor.listen_after_bind(); });
    // The constructor returns only once the listening thread reports that it is running.
    while (!FServidor.is_running())
        std::this_thread::yield();
}

TSefazTestServidor::~TSefazTestServidor()
{
    // stop() must come first: it is what makes listen_after_bind return, so join() would otherwise
    // wait forever.
    FServidor.stop();
    FThread.join();
}

QString TSefazTestServidor::Url(const QString &host) const
{
    return QStringLiteral("https://%1:%2%3").arg(host).arg(FPorta).arg(QLatin1String(Caminho));
}

void TSefazTestServidor::Responder(const QByteArray &soap, int status)
{
    // The SOAP text is captured by value, so every later request receives the same bytes and
    // status.
    Responder([soap, status](const Requisicao &, httplib::Response &res) {
        res.status = status;
        res.set_content(soap.toStdString(), "application/soap+xml; charset=utf-8");
    });
}

void TSefazTestServidor::Responder(TResponder responder)
{
    std::lock_guard<std::mutex> trava(FMutex);
    FResponder = std::move(responder);
}

QList<TSefazTestServidor::Requisicao> TSefazTestServidor::Requisicoes() const
{
    std::lock_guard<std::mutex> trava(FMutex);
    return FRequisicoes;
}

long TSefazTestServidor::Handshakes() const
{
    // Both counters come from OpenSSL's context statistics, which the library maintains, so no
    // FMutex is taken.
    return SSL_CTX_sess_accept_good(FContexto);
}

long TSefazTestServidor::Retomadas() const
{
    return SSL_CTX_sess_hits(FContexto);
}

void TSefazTestServidor::FecharConexoes()
{
    std::lock_guard<std::mutex> trava(FMutex);
    // The server's thread, waiting for the next request on each, sees the end and closes it. A
    // descriptor already closed and given to another connection is left alone.
    for (const Conexao &conexao : FConexoes)
        if (Enderecos(conexao.Socket) == conexao.Enderecos)
            shutdown(conexao.Socket, SHUT_RDWR);
    // Cleared so that a later call touches only connections that carried requests after this one.
    FConexoes.clear();
}

// Only xMotivo is escaped for XML. The key is inserted as given.
QString TesteProtNFe(const QString &chave, int cStat, const QString &xMotivo)
{
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID135240000012345\"><tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic>"
                          "<chNFe>%1</chNFe><dhRecbto>2024-01-15T11:00:00-03:00</dhRecbto><nProt>135240000012345</nProt>"
                          "<digVal>n7yH0nDZXgH3vJ8Nn0Yl8q8B0e0=</digVal><cStat>%2</cStat><xMotivo>%3</xMotivo></infProt></protNFe>")
        .arg(chave)
        .arg(cStat)
        .arg(xMotivo.toHtmlEscaped());
}

QString TesteRetConsSitNFe(int cStat, const QString &xMotivo, const QString &chave, const QString &protNFe)
{
    return QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF>"
                          "<dhRecbto>2024-01-15T11:00:00-03:00</dhRecbto><chNFe>%3</chNFe>%4</retConsSitNFe>")
        .arg(cStat)
        .arg(xMotivo.toHtmlEscaped(), chave, protNFe);
}

QByteArray TesteEnvelope(const QString &retConsSitNFe)
{
    // Wraps the result in a SOAP 1.2 envelope under nfeResultMsg and returns UTF-8 bytes, the
    // shape the reader under test unwraps.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body>"
                           "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4\">")
            + retConsSitNFe + QStringLiteral("</nfeResultMsg></soap:Body></soap:Envelope>"))
        .toUtf8();
}
