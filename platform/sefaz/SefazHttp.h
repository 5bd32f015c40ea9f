#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "platform/sefaz/SefazCertificado.h"
#include "platform/sefaz/SefazTipos.h"

// One POST to a SEFAZ web service over TLS with the company's client certificate.
struct TSefazRequisicaoHttp
{
    QString Url;
    QByteArray ContentType;
    QByteArray Corpo;
    QString ArquivoPFX;       // the client certificate (PKCS#12)
    QString Senha;            // its password
    // The certificate of ArquivoPFX already read; when empty the file is read for this request.
    std::shared_ptr<const TSefazCertificadoCarregado> Certificado;
    QString PastaAutoridades; // extra certification authorities trusted besides the system's
    int TimeOut = 20000;      // milliseconds, for the whole exchange
    TSefazProxy Proxy;
};

struct TSefazRespostaHttp
{
    int Status = 0;
    QByteArray Corpo;
};

// A consultation answer is a few kilobytes; anything past this is refused before the rest is read.
constexpr qsizetype SefazLimiteResposta = 8 * 1024 * 1024;

// The requests of one run of queries. The trust store (the system's authorities plus those of
// PastaAutoridades) is built at the first request, the client certificate is set up once per TLS
// connection, and the connection to each server is kept open for the next request; one the
// server has closed is opened again without the caller noticing. A request with another
// certificate, authorities folder or proxy, and any failed exchange, start everything afresh,
// so nothing outlives a change or a failure.
class TSefazConexoes
{
public:
    TSefazConexoes();
    ~TSefazConexoes();
    TSefazConexoes(const TSefazConexoes &) = delete;
    TSefazConexoes &operator=(const TSefazConexoes &) = delete;

    // Sends the request with libcurl. The server's certificate is always verified. Raises
    // ESefazCertificado when the client certificate cannot be used and ESefazComunicacao for every
    // other failure of the exchange (an untrusted server, a time-out, an answer larger than
    // SefazLimiteResposta); an answer with any HTTP status is returned.
    TSefazRespostaHttp Enviar(const TSefazRequisicaoHttp &requisicao);

    // Closes the kept connections and forgets the trust store and the certificate.
    void Descartar();

private:
    struct TEstado;
    std::unique_ptr<TEstado> FEstado;
};

// One request on connections of its own, closed when it returns.
TSefazRespostaHttp SefazEnviar(const TSefazRequisicaoHttp &requisicao);
