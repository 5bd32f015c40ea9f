/*
 * Builds a small test PKI with OpenSSL. Emitir makes an RSA-2048 key and a v3 certificate signed
 * with SHA-256, self-signed when no issuer is given and otherwise signed by the issuer's key. The
 * constructor makes the authority first and then a server certificate from it; EmitirServidor and
 * CriarPfx rely on that authority existing. Each Par owns its key and certificate and frees them
 * when destroyed. Every checked OpenSSL failure goes through Exigir, which prints OpenSSL's error
 * queue and throws std::runtime_error.
 */
#include "SefazTestPki.h"

#include <QFile>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/sefaz/SefazCertificado.h"

TSefazTestPki::Par::~Par()
{
    X509_free(Cert);
    EVP_PKEY_free(Chave);
}

namespace
{
void Exigir(bool ok, const char *oque)
{
    if (!ok) {
        ERR_print_errors_fp(stderr);
        throw std::runtime_error(oque);
    }
}

using Extensoes = std::vector<std::pair<int, const char *>>;

std::unique_ptr<TSefazTestPki::Par> Emitir(const QString &cn, const QByteArray &serialHex, const Extensoes &extensoes,
                                           const TSefazTestPki::Par *emissor,
                                           TSefazTestPki::Validade validade = TSefazTestPki::Validade::Vigente)
{
    // An expired certificate runs from 366 days ago to one day ago (-31,622,400 and -86,400
    // seconds); a current one runs from one day ago to 365 days ahead.
    const bool vencida = validade == TSefazTestPki::Validade::Vencida;
    auto par = std::make_unique<TSefazTestPki::Par>();
    par->Chave = EVP_RSA_gen(2048);
    Exigir(par->Chave, "chave");
    X509 *x = par->Cert = X509_new();
    X509_set_version(x, 2);
    BIGNUM *bn = nullptr;
    // The serial is parsed as hexadecimal, so "01" becomes 1 and "0A1B2C" becomes 0x0A1B2C.
    BN_hex2bn(&bn, serialHex.constData());
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(x), vencida ? -366L * 86400 : -86400);
    X509_gmtime_adj(X509_getm_notAfter(x), vencida ? -86400 : 365L * 86400);
    X509_set_pubkey(x, par->Chave);
    const QByteArray nome = cn.toUtf8();
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>("ICP-Teste"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(nome.constData()), -1, -1, 0);
    // Without an issuer the certificate names itself as issuer and is signed with its own key; the
    // extension context also gets the issuer, so an authority key identifier can copy the issuer's
    // subject key identifier.
    X509 *emissorCert = emissor ? emissor->Cert : x;
    X509_set_issuer_name(x, X509_get_subject_name(emissorCert));
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, emissorCert, x, nullptr, nullptr, 0);
    for (const auto &[nid, valor] : extensoes) {
        // Each extension is built from its configuration text; text OpenSSL cannot parse fails
        // with that text as the message.
        X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
        Exigir(ext, valor);
        X509_add_ext(x, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // X509_sign returns the signature length, so only a positive value counts as success.
    Exigir(X509_sign(x, emissor ? emissor->Chave : par->Chave, EVP_sha256()) > 0, "assinatura");
    return par;
}
} // namespace

TSefazTestPki::TSefazTestPki(const QString &cn)
{
    SefazCarregarProvedoresOpenSSL(); // RC2-40 needs the legacy provider to write, too
    // CA:TRUE and keyCertSign let the authority issue certificates; the subject key identifier
    // made here is what the server certificates' keyid reference copies.
    FCa = Emitir(cn, "01", {{NID_basic_constraints, "critical,CA:TRUE"}, {NID_key_usage, "critical,keyCertSign,cRLSign"},
                             {NID_subject_key_identifier, "hash"}}, nullptr);
    FServidor = EmitirServidor(QStringLiteral("sefaz-teste"), "IP:127.0.0.1,DNS:localhost");
}

std::unique_ptr<TSefazTestPki::Par> TSefazTestPki::EmitirServidor(const QString &cn, const char *nomes) const
{
    // The counter is static, so server serials go 2, 3, ... in hexadecimal across all instances,
    // never repeating the authority's 01.
    static int serial = 2;
    return Emitir(cn, QByteArray::number(serial++, 16),
                  {{NID_basic_constraints, "CA:FALSE"}, {NID_ext_key_usage, "serverAuth"}, {NID_subject_alt_name, nomes},
                   {NID_authority_key_identifier, "keyid"}},
                  FCa.get());
}

TSefazTestPki::~TSefazTestPki() = default;

X509 *TSefazTestPki::Ca() const { return FCa->Cert; }
X509 *TSefazTestPki::ServidorCert() const { return FServidor->Cert; }
EVP_PKEY *TSefazTestPki::ServidorChave() const { return FServidor->Chave; }

QByteArray TSefazTestPki::CaPem() const
{
    // The PEM is copied out of the memory BIO before it is freed, since dados points into the
    // BIO's own buffer.
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, FCa->Cert);
    char *dados = nullptr;
    const long n = BIO_get_mem_data(bio, &dados);
    QByteArray pem(dados, int(n));
    BIO_free(bio);
    return pem;
}

void TSefazTestPki::CriarPfx(const QString &arquivo, const QString &senha, const QString &titular, const QString &cnpj,
                             const QByteArray &serialHex, Cifra cifra, Validade validade) const
{
    // The CNPJ is placed in a subject alternative name otherName as a printable string, in
    // addition to the suffix of the CN.
    const QByteArray altName = "otherName:2.16.76.1.3.3;PRINTABLESTRING:" + cnpj.toLatin1();
    const auto cliente = Emitir(titular + QLatin1Char(':') + cnpj, serialHex,
                                {{NID_basic_constraints, "CA:FALSE"}, {NID_ext_key_usage, "clientAuth"},
                                 {NID_subject_alt_name, altName.constData()}},
                                FCa.get(), validade);
    const QByteArray pass = senha.toUtf8();
    const bool legada = cifra == Cifra::Legada;
    // In legacy mode the key is encrypted with 3DES and the certificate with RC2-40, both at 2048
    // iterations. A mac_iter of -1 leaves the MAC out so PKCS12_set_mac can add one with SHA-1.
    // The zeros of the modern mode keep OpenSSL's defaults.
    PKCS12 *p12 = PKCS12_create(pass.constData(), "cliente", cliente->Chave, cliente->Cert, nullptr,
                                legada ? NID_pbe_WithSHA1And3_Key_TripleDES_CBC : 0,
                                legada ? NID_pbe_WithSHA1And40BitRC2_CBC : 0, 2048, legada ? -1 : 0, 0);
    Exigir(p12, "pkcs12");
    if (legada)
        Exigir(PKCS12_set_mac(p12, pass.constData(), -1, nullptr, 0, 2048, EVP_sha1()), "mac");
    unsigned char *der = nullptr;
    const int n = i2d_PKCS12(p12, &der);
    PKCS12_free(p12);
    QFile saida(arquivo);
    // The file is written only if encoding gave bytes and the file opened; the buffer from
    // i2d_PKCS12 is released with OPENSSL_free.
    Exigir(n > 0 && saida.open(QIODevice::WriteOnly), "gravar pfx");
    saida.write(reinterpret_cast<const char *>(der), n);
    OPENSSL_free(der);
}

TSefazTestPki &SefazTestPkiComum()
{
    // Built on the first call and kept for the rest of the run, so every test shares one authority
    // and its server certificate.
    static TSefazTestPki pki(QStringLiteral("AC Teste SEFAZ"));
    return pki;
}
