#include "platform/sefaz/SefazHttp.h"

#include <QFile>
#include <curl/curl.h>
#include <exception>
#include <memory>
#include <mutex>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "platform/Format.h"

namespace
{
void IniciarCurl()
{
    static std::once_flag uma;
    std::call_once(uma, [] {
        SefazCarregarProvedoresOpenSSL();
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
}

struct LiberarCurl
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
    void operator()(X509_STORE *s) const { X509_STORE_free(s); }
};
using CurlPtr = std::unique_ptr<CURL, LiberarCurl>;
using StorePtr = std::unique_ptr<X509_STORE, LiberarCurl>;

// What the write callback gathers. Nothing may be thrown through libcurl: a failure here stops
// the transfer (by taking less than was given) and is raised once libcurl has returned.
QString MensagemLimite(const QString &url)
{
    return Format(QStringLiteral("A resposta da SEFAZ (%s) passa do limite de %d MB e foi recusada."), url,
                  int(SefazLimiteResposta / (1024 * 1024)));
}

QString MensagemCertificado(const QString &arquivo, const QString &detalhe)
{
    return Format(QStringLiteral("Não foi possível usar o certificado %s na comunicação com a SEFAZ: %s"), arquivo, detalhe);
}

struct TRecepcao
{
    QByteArray *Corpo = nullptr;
    QString Url;
    std::exception_ptr Erro;
};

size_t Receber(char *dados, size_t tamanho, size_t quantidade, void *destino)
{
    auto *recepcao = static_cast<TRecepcao *>(destino);
    const size_t n = tamanho * quantidade;
    try {
        if (n > size_t(SefazLimiteResposta - recepcao->Corpo->size()))
            throw ESefazComunicacao(MensagemLimite(recepcao->Url));
        recepcao->Corpo->append(dados, qsizetype(n));
        return n;
    } catch (...) {
        recepcao->Erro = std::current_exception();
        return 0;
    }
}

QString ErrosOpenSSL()
{
    QString erros;
    while (const unsigned long e = ERR_get_error()) {
        char texto[256];
        ERR_error_string_n(e, texto, sizeof texto);
        erros += (erros.isEmpty() ? QString() : QStringLiteral("; ")) + QString::fromUtf8(texto);
    }
    return erros;
}
} // namespace

struct TSefazConexoes::TEstado
{
    // What the kept handle was set up for: another certificate, folder or proxy starts afresh.
    std::shared_ptr<const TSefazCertificadoCarregado> Certificado;
    QString PastaAutoridades;
    TSefazProxy Proxy;

    StorePtr Autoridades;
    // One easy handle keeps its connections (one per server) and TLS sessions between transfers.
    CurlPtr Curl;
    bool Conectou = false;      // a transfer on this handle has completed
    bool SemRetomada = false;   // a server turned away an offered TLS session: offer none again
    char Erro[CURL_ERROR_SIZE] = {};

    // libcurl makes a TLS context per connection; it gets the run's trust store and client
    // certificate as they are, with no file read again.
    static CURLcode PrepararContexto(CURL *, void *contexto, void *dados) noexcept
    {
        auto *estado = static_cast<TEstado *>(dados);
        SSL_CTX *ctx = static_cast<SSL_CTX *>(contexto);
        SSL_CTX_set1_cert_store(ctx, estado->Autoridades.get());
        const TSefazCertificadoCarregado &certificado = *estado->Certificado;
        bool ok = SSL_CTX_use_certificate(ctx, certificado.Certificado()) == 1
                  && SSL_CTX_use_PrivateKey(ctx, certificado.Chave()) == 1;
        for (X509 *ac : certificado.Cadeia())
            ok = ok && SSL_CTX_add1_chain_cert(ctx, ac) == 1;
        return ok ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
    }
};

TSefazConexoes::TSefazConexoes() = default;
TSefazConexoes::~TSefazConexoes() = default;

void TSefazConexoes::Descartar()
{
    FEstado.reset();
}

namespace
{
// The system's authorities as libcurl itself would load them (its built-in bundle and folder),
// plus those of the operator's folder, which adds what the system does not ship (ICP-Brasil
// roots, for example). An authority of that folder may be an intermediate one, as with libcurl.
StorePtr MontarAutoridades(CURL *curl, const QString &pasta)
{
    StorePtr store(X509_STORE_new());
    if (!store)
        throw ESefazComunicacao(QStringLiteral("Não foi possível iniciar a comunicação com a SEFAZ."));
    char *arquivo = nullptr;
    char *diretorio = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &arquivo) == CURLE_OK && arquivo)
        X509_STORE_load_file(store.get(), arquivo);
    if (curl_easy_getinfo(curl, CURLINFO_CAPATH, &diretorio) == CURLE_OK && diretorio)
        X509_STORE_load_path(store.get(), diretorio);
    ERR_clear_error();
    SefazAdicionarAutoridades(store.get(), pasta);
    X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN);
    return store;
}

CurlPtr NovoCurl()
{
    CurlPtr curl(curl_easy_init());
    if (!curl)
        throw ESefazComunicacao(QStringLiteral("Não foi possível iniciar a comunicação com a SEFAZ."));
    return curl;
}
} // namespace

TSefazRespostaHttp TSefazConexoes::Enviar(const TSefazRequisicaoHttp &requisicao)
{
    IniciarCurl();
    std::shared_ptr<const TSefazCertificadoCarregado> certificado = requisicao.Certificado;
    if (!certificado)
        certificado = SefazCarregarCertificado(requisicao.ArquivoPFX, requisicao.Senha);
    if (FEstado
        && (FEstado->Certificado != certificado || FEstado->PastaAutoridades != requisicao.PastaAutoridades
            || FEstado->Proxy != requisicao.Proxy))
        Descartar();

    try {
        if (!FEstado) {
            if (!certificado->Chave() || X509_check_private_key(certificado->Certificado(), certificado->Chave()) != 1) {
                const QString detalhe =
                    certificado->Chave() ? ErrosOpenSSL() : QStringLiteral("o arquivo não contém a chave privada");
                throw ESefazCertificado(MensagemCertificado(requisicao.ArquivoPFX, detalhe));
            }
            auto estado = std::make_unique<TEstado>();
            estado->Certificado = certificado;
            estado->PastaAutoridades = requisicao.PastaAutoridades;
            estado->Proxy = requisicao.Proxy;
            FEstado = std::move(estado);
        }
        TEstado &estado = *FEstado;

        const auto abrir = [&] {
            CurlPtr curl = NovoCurl();
            CURL *c = curl.get();
            if (!estado.Autoridades)
                estado.Autoridades = MontarAutoridades(c, estado.PastaAutoridades);
            curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(c, CURLOPT_ERRORBUFFER, estado.Erro);
            curl_easy_setopt(c, CURLOPT_POST, 1L);
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Receber);
            curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(SefazLimiteResposta));
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
            // The trust store is the run's own, handed over in the context: libcurl reads no bundle.
            curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
            curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
            curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &TEstado::PrepararContexto);
            curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &estado);
            curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, estado.SemRetomada ? 0L : 1L);

            const TSefazProxy &proxy = estado.Proxy;
            // An empty text also switches off the proxy that the environment's variables would name.
            curl_easy_setopt(c, CURLOPT_PROXY, proxy.Host.toUtf8().constData());
            if (!proxy.Host.isEmpty()) {
                if (proxy.Porta > 0)
                    curl_easy_setopt(c, CURLOPT_PROXYPORT, long(proxy.Porta));
                if (!proxy.Usuario.isEmpty()) {
                    curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxy.Usuario.toUtf8().constData());
                    curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxy.Senha.toUtf8().constData());
                }
            }
            estado.Curl = std::move(curl);
            estado.Conectou = false;
        };
        if (!estado.Curl)
            abrir();

        const QByteArray url = requisicao.Url.toUtf8();
        const QByteArray contentType = "Content-Type: " + requisicao.ContentType;
        std::unique_ptr<curl_slist, LiberarCurl> cabecalhos(curl_slist_append(nullptr, contentType.constData()));
        curl_slist_append(cabecalhos.get(), "Expect:");

        TSefazRespostaHttp resposta;
        TRecepcao recepcao{&resposta.Corpo, requisicao.Url, {}};
        const auto transferir = [&] {
            CURL *c = estado.Curl.get();
            estado.Erro[0] = '\0';
            resposta.Corpo.clear();
            curl_easy_setopt(c, CURLOPT_URL, url.constData());
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, requisicao.Corpo.constData());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(requisicao.Corpo.size()));
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &recepcao);
            curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(requisicao.TimeOut));
            curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(requisicao.TimeOut));
            return curl_easy_perform(c);
        };
        CURLcode codigo = transferir();
        // A server may turn away the TLS session offered on a new connection with an alert instead
        // of a full handshake: nothing was sent yet, so a new connection that offers none is tried.
        if (codigo == CURLE_SSL_CONNECT_ERROR && estado.Conectou && !estado.SemRetomada) {
            estado.SemRetomada = true;
            abrir();
            codigo = transferir();
        }
        if (recepcao.Erro)
            std::rethrow_exception(recepcao.Erro);

        const QString detalhe = QString::fromUtf8(estado.Erro[0] ? estado.Erro : curl_easy_strerror(codigo));
        switch (codigo) {
        case CURLE_OK:
            break;
        case CURLE_SSL_CERTPROBLEM:
            throw ESefazCertificado(MensagemCertificado(requisicao.ArquivoPFX, detalhe));
        case CURLE_PEER_FAILED_VERIFICATION:
            throw ESefazComunicacao(Format(QStringLiteral("O certificado do servidor da SEFAZ (%s) não é confiável: %s. "
                                                          "Coloque os certificados da sua cadeia em %s."),
                                           requisicao.Url, detalhe, requisicao.PastaAutoridades));
        case CURLE_OPERATION_TIMEDOUT:
            throw ESefazComunicacao(Format(QStringLiteral("Tempo esgotado (%d ms) na comunicação com a SEFAZ (%s): %s"),
                                           requisicao.TimeOut, requisicao.Url, detalhe));
        case CURLE_FILESIZE_EXCEEDED:
            throw ESefazComunicacao(MensagemLimite(requisicao.Url));
        default:
            throw ESefazComunicacao(Format(QStringLiteral("Falha na comunicação com a SEFAZ (%s): %s"), requisicao.Url, detalhe));
        }
        estado.Conectou = true;
        long status = 0;
        curl_easy_getinfo(estado.Curl.get(), CURLINFO_RESPONSE_CODE, &status);
        resposta.Status = int(status);
        return resposta;
    } catch (const ESefazException &) {
        Descartar();
        throw;
    } catch (const std::exception &e) {
        Descartar();
        throw ESefazComunicacao(Format(QStringLiteral("Falha na comunicação com a SEFAZ (%s): %s"), requisicao.Url,
                                       QString::fromUtf8(e.what())));
    }
}

TSefazRespostaHttp SefazEnviar(const TSefazRequisicaoHttp &requisicao)
{
    TSefazConexoes conexoes;
    return conexoes.Enviar(requisicao);
}
