#pragma once

#include <QByteArray>
#include <QString>

#include "platform/sefaz/SefazTipos.h"

// One POST to a SEFAZ web service over TLS with the company's client certificate.
struct TSefazRequisicaoHttp
{
    QString Url;
    QByteArray ContentType;
    QByteArray Corpo;
    QString ArquivoPFX;       // the client certificate (PKCS#12)
    QString Senha;            // its password
    QString PastaAutoridades; // extra certification authorities trusted besides the system's
    int TimeOut = 20000;      // milliseconds, for the whole exchange
    TSefazProxy Proxy;
};

struct TSefazRespostaHttp
{
    int Status = 0;
    QByteArray Corpo;
};

// Sends the request with libcurl. The server's certificate is always verified, against the
// system's authorities plus those of PastaAutoridades. Raises ESefazCertificado when the client
// certificate cannot be used and ESefazComunicacao for every other failure of the exchange
// (an untrusted server, a time-out); an answer with any HTTP status is returned.
TSefazRespostaHttp SefazEnviar(const TSefazRequisicaoHttp &requisicao);
