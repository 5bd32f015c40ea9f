#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <openssl/types.h>

// Certificates made by the tests with OpenSSL: a certification authority, a server certificate
// for 127.0.0.1 and localhost, and e-CNPJ-like client certificates in PKCS#12 files.
class TSefazTestPki
{
public:
    // A key with its certificate.
    struct Par
    {
        EVP_PKEY *Chave = nullptr;
        X509 *Cert = nullptr;
        Par() = default;
        ~Par();
        Par(const Par &) = delete;
        Par &operator=(const Par &) = delete;
    };

    // A new authority named cn.
    explicit TSefazTestPki(const QString &cn);
    ~TSefazTestPki();
    TSefazTestPki(const TSefazTestPki &) = delete;
    TSefazTestPki &operator=(const TSefazTestPki &) = delete;

    X509 *Ca() const;
    QByteArray CaPem() const;

    // A server certificate (IP 127.0.0.1, DNS localhost) issued by this authority.
    X509 *ServidorCert() const;
    EVP_PKEY *ServidorChave() const;
    // Another server certificate issued by this authority, subject CN cn, for the names of
    // nomes (as "DNS:sefaz.example,IP:10.0.0.1").
    std::unique_ptr<Par> EmitirServidor(const QString &cn, const char *nomes) const;

    enum class Cifra
    {
        Moderna, // AES-256 with PBKDF2, SHA-256 MAC: OpenSSL 3's default
        Legada,  // 3DES key, RC2-40 certificates, SHA-1 MAC: as older tools write them
    };
    enum class Validade
    {
        Vigente, // from yesterday to a year from now
        Vencida, // ended yesterday
    };
    // Writes a PKCS#12 file with a client certificate issued by this authority, subject CN
    // "titular:cnpj" and the CNPJ also in the ICP-Brasil otherName; the serial is hexadecimal.
    void CriarPfx(const QString &arquivo, const QString &senha, const QString &titular, const QString &cnpj,
                  const QByteArray &serialHex, Cifra cifra = Cifra::Moderna, Validade validade = Validade::Vigente) const;

private:
    std::unique_ptr<Par> FCa;
    std::unique_ptr<Par> FServidor;
};

// One authority for the whole test binary (keys take a while to make).
TSefazTestPki &SefazTestPkiComum();
