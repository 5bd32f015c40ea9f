/*
 * Generates in a temporary folder a private CA and a server and a client certificate it signs,
 * each with a fresh P-256 key, and writes them as PEM files, plus the client's key and certificate
 * as a PKCS#12 bundle. OpenSSL objects live in unique_ptrs with deleter structs, so each is freed
 * on every path, including when Check throws std::runtime_error at the first failed step.
 */
#include "tests/support/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace testsupport
{
namespace
{
struct TKeyFree
{
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
};
struct TCertFree
{
    void operator()(X509 *p) const { X509_free(p); }
};
struct TBioFree
{
    void operator()(BIO *p) const { BIO_free_all(p); }
};
struct TP12Free
{
    void operator()(PKCS12 *p) const { PKCS12_free(p); }
};
using TKey = std::unique_ptr<EVP_PKEY, TKeyFree>;
using TCert = std::unique_ptr<X509, TCertFree>;

void Check(bool AOk, const char *AWhat)
{
    if (!AOk)
        throw std::runtime_error(std::string("test certificates: ") + AWhat);
}

TKey NewKey()
{
    TKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    Check(key != nullptr, "key generation");
    return key;
}

void AddExtension(X509 *ACert, X509V3_CTX *AContext, int ANid, const char *AValue)
{
    // The extension is parsed from its text form in AContext; X509_add_ext stores a copy at the
    // end of the list (-1), so the local one is freed.
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, AContext, ANid, AValue);
    Check(extension != nullptr, "extension");
    X509_add_ext(ACert, extension, -1);
    X509_EXTENSION_free(extension);
}

enum class TRole
{
    Authority,
    Server,
    Client
};

// A null AIssuer makes a self-signed certificate: issuer name, extension context and signing key
// all fall back to its own.
TCert NewCertificate(EVP_PKEY *AKey, const char *ACommonName, TRole ARole, long ASerial, X509 *AIssuer,
                     EVP_PKEY *AIssuerKey)
{
    TCert cert(X509_new());
    X509 *x = cert.get();
    // Version value 2 is X.509 v3, which extensions need.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), ASerial);
    // Valid from an hour ago, so small clock differences don't reject it, until 30 days ahead.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 30L * 24 * 3600);
    X509_set_pubkey(x, AKey);
    X509_NAME *name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Carvontel Tests"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(ACommonName), -1,
                               -1, 0);
    X509_set_issuer_name(x, AIssuer ? X509_get_subject_name(AIssuer) : name);

    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, AIssuer ? AIssuer : x, x, nullptr, nullptr, 0);
    // The subject key identifier comes first: for the self-signed CA the authority key identifier
    // is taken from this same certificate.
    AddExtension(x, &context, NID_subject_key_identifier, "hash");
    AddExtension(x, &context, NID_authority_key_identifier, "keyid:always");
    switch (ARole) {
    case TRole::Authority:
        AddExtension(x, &context, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(x, &context, NID_key_usage, "critical,keyCertSign,cRLSign");
        break;
    case TRole::Server:
        AddExtension(x, &context, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(x, &context, NID_key_usage, "critical,digitalSignature,keyAgreement");
        AddExtension(x, &context, NID_ext_key_usage, "serverAuth");
        AddExtension(x, &context, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        break;
    case TRole::Client:
        AddExtension(x, &context, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(x, &context, NID_key_usage, "critical,digitalSignature,keyAgreement");
        AddExtension(x, &context, NID_ext_key_usage, "clientAuth");
        break;
    }
    // X509_sign returns the signature's size, so any positive value is success.
    Check(X509_sign(x, AIssuerKey ? AIssuerKey : AKey, EVP_sha256()) > 0, "signing");
    return cert;
}

std::unique_ptr<BIO, TBioFree> OpenFile(const QString &AFileName)
{
    // The file is created or truncated, and closed when the returned pointer is destroyed at the
    // end of the caller's full expression.
    std::unique_ptr<BIO, TBioFree> bio(BIO_new_file(AFileName.toLocal8Bit().constData(), "wb"));
    Check(bio != nullptr, "file creation");
    return bio;
}

void WriteCertificate(const QString &AFileName, X509 *ACert)
{
    Check(PEM_write_bio_X509(OpenFile(AFileName).get(), ACert) == 1, "certificate file");
}

void WriteKey(const QString &AFileName, EVP_PKEY *AKey)
{
    // The key is written unencrypted: no cipher and no passphrase.
    Check(PEM_write_bio_PrivateKey(OpenFile(AFileName).get(), AKey, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "key file");
}
} // namespace

TTestCertificates::TTestCertificates()
{
    Check(FFolder.isValid(), "temporary folder");
    const TKey caKey = NewKey();
    const TCert ca = NewCertificate(caKey.get(), "Carvontel Test CA", TRole::Authority, 1, nullptr, nullptr);
    const TKey serverKey = NewKey();
    // Serial numbers 1, 2 and 3 keep the certificates apart under one issuer; each toLatin1() copy
    // lives until NewCertificate returns.
    const TCert server = NewCertificate(serverKey.get(), ServerName().toLatin1().constData(), TRole::Server, 2,
                                        ca.get(), caKey.get());
    const TKey clientKey = NewKey();
    const TCert client = NewCertificate(clientKey.get(), ClientName().toLatin1().constData(), TRole::Client, 3,
                                        ca.get(), caKey.get());

    WriteCertificate(CAFile(), ca.get());
    WriteCertificate(ServerCertificateFile(), server.get());
    WriteKey(ServerKeyFile(), serverKey.get());
    WriteCertificate(ClientCertificateFile(), client.get());
    WriteKey(ClientKeyFile(), clientKey.get());

    // Zeros select OpenSSL's default algorithms and iteration counts; ClientName becomes the
    // bundle's friendly name.
    std::unique_ptr<PKCS12, TP12Free> p12(PKCS12_create(Pkcs12Password().toLatin1().constData(),
                                                        ClientName().toLatin1().constData(), clientKey.get(),
                                                        client.get(), nullptr, 0, 0, 0, 0, 0));
    Check(p12 != nullptr, "PKCS#12 creation");
    Check(i2d_PKCS12_bio(OpenFile(ClientPkcs12File()).get(), p12.get()) == 1, "PKCS#12 file");
}
} // namespace testsupport
