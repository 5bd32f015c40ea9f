/*
 * Loads PKCS#12 certificates with OpenSSL. SefazCarregarCertificado reads the .pfx file, checks
 * the password against the MAC and parses the key, certificate and chain. It fills a
 * TSefazCertificadoInfo with the holder, issuer, serial, validity and CNPJ, then hands the OpenSSL
 * objects to a shared TSefazCertificadoCarregado, which frees them when the last reference goes.
 * The OpenSSL providers are loaded once, before any parse. SefazAdicionarAutoridades separately
 * adds PEM or DER certificates from a folder to an X509_STORE.
 */
#include "platform/sefaz/SefazCertificado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <mutex>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "platform/Format.h"

namespace
{
// ICP-Brasil: the company's CNPJ in a subjectAltName otherName.
const char *const OidCnpj = "2.16.76.1.3.3";

// Adapts an OpenSSL free function to a unique_ptr deleter, so each object is released on every
// exit path, throws included.
template <typename T, void (*Free)(T *)>
struct Liberar
{
    void operator()(T *p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, Liberar<BIO, BIO_free_all>>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, Liberar<PKCS12, PKCS12_free>>;
using X509Ptr = std::unique_ptr<X509, Liberar<X509, X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Liberar<EVP_PKEY, EVP_PKEY_free>>;

void LiberarCadeia(STACK_OF(X509) *cadeia)
{
    // Frees each certificate in the stack, then the stack itself.
    sk_X509_pop_free(cadeia, X509_free);
}
void LiberarNomes(GENERAL_NAMES *nomes)
{
    GENERAL_NAMES_free(nomes);
}

// The queued OpenSSL errors as one line (and the queue emptied).
QString ErrosOpenSSL()
{
    QStringList erros;
    // ERR_get_error removes each code it returns, so the queue ends empty; each message is cut to
    // 255 characters.
    while (const unsigned long e = ERR_get_error()) {
        char texto[256];
        ERR_error_string_n(e, texto, sizeof texto);
        erros << QString::fromUtf8(texto);
    }
    return erros.join(QStringLiteral("; "));
}

QString TextoAsn1(const ASN1_STRING *s)
{
    unsigned char *utf8 = nullptr;
    // OpenSSL allocates the UTF-8 copy, which is freed here; a negative length means the
    // conversion failed and gives empty text.
    const int n = ASN1_STRING_to_UTF8(&utf8, s);
    if (n < 0)
        return {};
    const QString texto = QString::fromUtf8(reinterpret_cast<const char *>(utf8), n);
    OPENSSL_free(utf8);
    return texto;
}

QString NomeComum(const X509_NAME *nome)
{
    // The first commonName entry wins; a name without one is printed whole on one line instead.
    const int i = X509_NAME_get_index_by_NID(nome, NID_commonName, -1);
    if (i >= 0)
        return TextoAsn1(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, i)));
    BioPtr bio(BIO_new(BIO_s_mem()));
    // Clearing ASN1_STRFLGS_ESC_MSB leaves bytes above 0x7F unescaped, so UTF-8 names read back as
    // text. The memory BIO's data has no terminator, so its length is passed.
    X509_NAME_print_ex(bio.get(), nome, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    char *dados = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &dados);
    return QString::fromUtf8(dados, int(n));
}

QDateTime DataHora(const ASN1_TIME *t)
{
    struct tm tm = {};
    if (!ASN1_TIME_to_tm(t, &tm))
        return {};
    // struct tm counts years from 1900 and months from 0; a time that OpenSSL cannot convert gives
    // an invalid QDateTime.
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}

bool SoDigitos(const QString &texto, int tamanho)
{
    // Exact length and ASCII digits only: "12345678000195" passes for 14, while "12.345" fails.
    if (texto.size() != tamanho)
        return false;
    for (const QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString CnpjDoOtherName(X509 *cert)
{
    std::unique_ptr<GENERAL_NAMES, decltype(&LiberarNomes)> nomes(
        static_cast<GENERAL_NAMES *>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)), &LiberarNomes);
    if (!nomes)
        return {};
    for (int i = 0; i < sk_GENERAL_NAME_num(nomes.get()); ++i) {
        const GENERAL_NAME *nome = sk_GENERAL_NAME_value(nomes.get(), i);
        if (nome->type != GEN_OTHERNAME)
            continue;
        char oid[64];
        // The last argument 1 asks for the dotted numeric form, so the text compares against
        // OidCnpj whatever name OpenSSL knows for the object.
        OBJ_obj2txt(oid, sizeof oid, nome->d.otherName->type_id, 1);
        const ASN1_TYPE *valor = nome->d.otherName->value;
        if (qstrcmp(oid, OidCnpj) != 0 || !valor)
            continue;
        // Only string-typed values are read; any other type is skipped, and the search goes on to
        // the next otherName.
        switch (valor->type) {
        case V_ASN1_OCTET_STRING:
        case V_ASN1_PRINTABLESTRING:
        case V_ASN1_UTF8STRING:
        case V_ASN1_IA5STRING:
            return TextoAsn1(valor->value.asn1_string).trimmed();
        default:
            break;
        }
    }
    return {};
}

QString Hex(const ASN1_INTEGER *serial)
{
    // The serial's content bytes, two uppercase hex digits each: bytes 01 A2 give "01A2".
    const QByteArray bytes(reinterpret_cast<const char *>(ASN1_STRING_get0_data(serial)), ASN1_STRING_length(serial));
    return QString::fromLatin1(bytes.toHex()).toUpper();
}
} // namespace

void SefazCarregarProvedoresOpenSSL()
{
    static std::once_flag uma;
    // call_once loads the providers a single time, even when several threads load certificates at
    // once. The legacy provider supplies older algorithms that some .pfx files are encrypted with.
    std::call_once(uma, [] {
        // Loading any provider by hand stops OpenSSL from loading "default" by itself.
        OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER_load(nullptr, "legacy");
        // Errors from loading are dropped, so they do not show up in a later ErrosOpenSSL message.
        ERR_clear_error();
    });
}

QString SefazNormalizarNumeroSerie(const QString &numeroSerie)
{
    QString normal;
    // Drops colons and every character up to U+0020 and upper-cases the rest, so "0a:1b 2c"
    // becomes "0A1B2C", the form that Hex gives.
    for (const QChar c : numeroSerie)
        if (c != QLatin1Char(':') && c > QLatin1Char(' '))
            normal += c.toUpper();
    return normal;
}

TSefazCertificadoCarregado::TSefazCertificadoCarregado(TSefazCertificadoInfo info, X509 *certificado, EVP_PKEY *chave,
                                                       std::vector<X509 *> cadeia)
    : FInfo(std::move(info))
    , FCertificado(certificado)
    , FChave(chave)
    , FCadeia(std::move(cadeia))
{
}

TSefazCertificadoCarregado::~TSefazCertificadoCarregado()
{
    // Frees the chain certificates, the key and the certificate passed to the constructor, which
    // took ownership of them.
    for (X509 *ac : FCadeia)
        X509_free(ac);
    EVP_PKEY_free(FChave);
    X509_free(FCertificado);
}

std::shared_ptr<const TSefazCertificadoCarregado> SefazCarregarCertificado(const QString &arquivoPfx, const QString &senha)
{
    SefazCarregarProvedoresOpenSSL();
    // Clears earlier errors so that they are not joined into this call's messages.
    ERR_clear_error();
    QFile arquivo(arquivoPfx);
    // The isFile test turns a folder or a missing path into the same not-found error.
    if (!QFileInfo(arquivoPfx).isFile() || !arquivo.open(QIODevice::ReadOnly))
        throw ESefazCertificado(Format(QStringLiteral("Arquivo do certificado não encontrado: %s"), arquivoPfx));
    const QByteArray conteudo = arquivo.readAll();

    // The memory BIO reads conteudo in place; conteudo is declared first, so it outlives bio.
    BioPtr bio(BIO_new_mem_buf(conteudo.constData(), int(conteudo.size())));
    Pkcs12Ptr p12(d2i_PKCS12_bio(bio.get(), nullptr));
    if (!p12)
        throw ESefazCertificado(Format(QStringLiteral("O arquivo %s não é um certificado PKCS#12 (.pfx) válido: %s"), arquivoPfx,
                                       ErrosOpenSSL()));

    // An empty password is tried both as empty text and as none: tools differ on which they write.
    const QByteArray senhaUtf8 = senha.toUtf8();
    const char *pass = senhaUtf8.constData();
    // Without a MAC, the password goes to PKCS12_parse unchecked. With one, a wrong non-empty
    // password fails here. An empty password that fails as empty text is retried as none, and pass
    // becomes null so the parse uses that form too.
    if (PKCS12_mac_present(p12.get())) {
        if (!PKCS12_verify_mac(p12.get(), pass, int(senhaUtf8.size()))) {
            if (!senha.isEmpty() || !PKCS12_verify_mac(p12.get(), nullptr, 0)) {
                ERR_clear_error();
                throw ESefazCertificado(Format(QStringLiteral("Senha do certificado incorreta: %s"), arquivoPfx));
            }
            pass = nullptr;
        }
    }

    EVP_PKEY *chave = nullptr;
    X509 *cert = nullptr;
    STACK_OF(X509) *cadeia = nullptr;
    const bool ok = PKCS12_parse(p12.get(), pass, &chave, &cert, &cadeia);
    // Each output is owned at once, before ok is tested, so partial results are freed when the
    // next lines throw.
    KeyPtr chavePtr(chave);
    X509Ptr certPtr(cert);
    std::unique_ptr<STACK_OF(X509), decltype(&LiberarCadeia)> cadeiaPtr(cadeia, &LiberarCadeia);
    if (!ok)
        throw ESefazCertificado(Format(QStringLiteral("Não foi possível abrir o certificado %s: %s"), arquivoPfx, ErrosOpenSSL()));
    if (!cert)
        throw ESefazCertificado(Format(QStringLiteral("O arquivo %s não contém certificado."), arquivoPfx));

    TSefazCertificadoInfo info;
    info.Arquivo = arquivoPfx;
    info.Titular = NomeComum(X509_get_subject_name(cert));
    info.Emissor = NomeComum(X509_get_issuer_name(cert));
    info.NumeroSerie = Hex(X509_get0_serialNumber(cert));
    info.ValidoDe = DataHora(X509_get0_notBefore(cert));
    info.ValidoAte = DataHora(X509_get0_notAfter(cert));
    info.CNPJ = CnpjDoOtherName(cert);
    // e-CNPJ holders read "RAZAO SOCIAL:12345678000195".
    const int doisPontos = info.Titular.lastIndexOf(QLatin1Char(':'));
    // Only a 14-digit tail after the last colon counts: "EMPRESA X:12345678000195" becomes Titular
    // "EMPRESA X". That CNPJ is used only when the otherName gave none.
    if (doisPontos >= 0 && SoDigitos(info.Titular.mid(doisPontos + 1), 14)) {
        if (info.CNPJ.isEmpty())
            info.CNPJ = info.Titular.mid(doisPontos + 1);
        info.Titular.truncate(doisPontos);
    }
    ERR_clear_error();
    std::vector<X509 *> extras;
    if (cadeiaPtr)
        while (X509 *ac = sk_X509_shift(cadeiaPtr.get()))
            extras.push_back(ac);
    return std::make_shared<const TSefazCertificadoCarregado>(std::move(info), certPtr.release(), chavePtr.release(),
                                                             std::move(extras));
}

TSefazCertificadoInfo SefazLerCertificado(const QString &arquivoPfx, const QString &senha)
{
    // Loads the whole certificate and returns a copy of its info; the loaded objects are freed
    // when the temporary shared pointer goes.
    return SefazCarregarCertificado(arquivoPfx, senha)->Info();
}

int SefazAdicionarAutoridades(X509_STORE *store, const QString &pasta)
{
    int adicionados = 0;
    // Files are taken in name order; a missing or empty folder gives 0.
    const QFileInfoList arquivos = QDir(pasta).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &info : arquivos) {
        QFile arquivo(info.filePath());
        if (!arquivo.open(QIODevice::ReadOnly))
            continue;
        const QByteArray conteudo = arquivo.readAll();
        BioPtr bio(BIO_new_mem_buf(conteudo.constData(), int(conteudo.size())));
        int lidos = 0;
        // Reads every PEM certificate in the file. Each one is freed at the end of its iteration,
        // since X509_STORE_add_cert keeps its own reference.
        while (X509Ptr cert{PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)}) {
            if (X509_STORE_add_cert(store, cert.get()))
                ++adicionados;
            ++lidos;
        }
        // A file with no PEM certificate is tried once as a single DER certificate.
        if (lidos == 0) {
            const unsigned char *p = reinterpret_cast<const unsigned char *>(conteudo.constData());
            if (X509Ptr cert{d2i_X509(nullptr, &p, long(conteudo.size()))})
                if (X509_STORE_add_cert(store, cert.get()))
                    ++adicionados;
        }
        // Reading PEM to its end, or a failed DER read, leaves errors queued; they are dropped
        // after each file.
        ERR_clear_error();
    }
    // Counts only the certificates the store accepted, not all those read.
    return adicionados;
}
