#pragma once

#include <QString>

#include "platform/Exceptions.h"

// Types shared by our NFC-e SEFAZ client: the environment and the errors it raises.

// Same order as the utility's environment type, which is passed to this one by position.
enum class TSefazAmbiente
{
    taProducao,
    taHomologacao,
};

// The proxy between the program and SEFAZ; an empty host means no proxy at all (not even the
// one the environment's variables name). A port of 0 leaves the proxy's default port.
struct TSefazProxy
{
    QString Host;
    int Porta = 0;
    QString Usuario;
    QString Senha;

    bool operator==(const TSefazProxy &) const = default;
};

// The tpAmb code of the fiscal messages: 1 production, 2 homologation.
int SefazTpAmb(TSefazAmbiente ambiente);
// "produção" / "homologação", for messages.
QString SefazNomeAmbiente(TSefazAmbiente ambiente);

// Every failure of the SEFAZ client. A completed query whose status is a rejection is no
// failure: the status and reason are the result.
PLATFORM_DECLARE_EXCEPTION(ESefazException, Exception)
// No consultation address for the state and environment.
PLATFORM_DECLARE_EXCEPTION(ESefazEndereco, ESefazException)
// The client certificate cannot be found, opened or chosen (missing file, wrong password).
PLATFORM_DECLARE_EXCEPTION(ESefazCertificado, ESefazException)
// A note or message that is not well-formed, or that its schema rejects.
PLATFORM_DECLARE_EXCEPTION(ESefazXml, ESefazException)
// Transport failures: connection, TLS (an untrusted server included), time-out, HTTP errors,
// SOAP faults.
PLATFORM_DECLARE_EXCEPTION(ESefazComunicacao, ESefazException)
