#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <openssl/types.h>
#include <vector>

#include "platform/sefaz/SefazTipos.h"

// What the operator needs to recognise a company certificate (an ICP-Brasil e-CNPJ in a
// PKCS#12 file) and what the client needs to find it again.
struct TSefazCertificadoInfo
{
    QString Arquivo;     // the PKCS#12 file it was read from
    QString Titular;     // holder: the subject's common name without its ":CNPJ" suffix
    QString CNPJ;        // 14 digits, or empty when the certificate names none
    QString Emissor;     // the issuer's common name (its whole name when it has none)
    QString NumeroSerie; // upper-case hexadecimal, no separators
    QDateTime ValidoDe;  // UTC
    QDateTime ValidoAte; // UTC

    bool operator==(const TSefazCertificadoInfo &) const = default;
};

// Loads OpenSSL's "default" and "legacy" providers into the default library context, once per
// process: PKCS#12 files made by older tools (RC2-40, 3DES) open only with the legacy one. Also
// serves libcurl, which shares that context. A missing legacy module is not an error here: such
// files then fail to open with their own message.
void SefazCarregarProvedoresOpenSSL();

// Reads the certificate of a PKCS#12 file with its password. Raises ESefazCertificado when the
// file is missing or unreadable, the password is wrong, or the file holds no certificate.
TSefazCertificadoInfo SefazLerCertificado(const QString &arquivoPfx, const QString &senha);

// A client certificate read from its PKCS#12 file once, ready for any number of TLS connections:
// what SefazLerCertificado tells of it, its private key (none when the file holds none) and the
// chain the file carries. Frees what it holds.
class TSefazCertificadoCarregado
{
public:
    TSefazCertificadoCarregado(TSefazCertificadoInfo info, X509 *certificado, EVP_PKEY *chave, std::vector<X509 *> cadeia);
    ~TSefazCertificadoCarregado();
    TSefazCertificadoCarregado(const TSefazCertificadoCarregado &) = delete;
    TSefazCertificadoCarregado &operator=(const TSefazCertificadoCarregado &) = delete;

    const TSefazCertificadoInfo &Info() const { return FInfo; }
    X509 *Certificado() const { return FCertificado; }
    EVP_PKEY *Chave() const { return FChave; }
    const std::vector<X509 *> &Cadeia() const { return FCadeia; }

private:
    TSefazCertificadoInfo FInfo;
    X509 *FCertificado;
    EVP_PKEY *FChave;
    std::vector<X509 *> FCadeia;
};

// Reads the PKCS#12 file once, with the same checks and errors as SefazLerCertificado.
std::shared_ptr<const TSefazCertificadoCarregado> SefazCarregarCertificado(const QString &arquivoPfx, const QString &senha);

// Serial numbers compare without regard to case, blanks or colons ("0a:1b" is "0A1B").
QString SefazNormalizarNumeroSerie(const QString &numeroSerie);

// Adds to the store every certificate in the files of the folder (PEM, one or many per file, or
// DER). Files that hold no certificate are skipped; a missing folder adds nothing. Returns the
// number of certificates added.
int SefazAdicionarAutoridades(X509_STORE *store, const QString &pasta);
