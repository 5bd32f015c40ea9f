#include "platform/sefaz/SefazHttp.h"

#include <QFile>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <openssl/ssl.h>

#include "platform/Format.h"
#include "platform/sefaz/SefazCertificado.h"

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

size_t Receber(char *dados, size_t tamanho, size_t quantidade, void *destino)
{
    static_cast<QByteArray *>(destino)->append(dados, qsizetype(tamanho * quantidade));
    return tamanho * quantidade;
}

// libcurl has already loaded the system's authorities into the context; the operator's folder
// adds those the system does not ship (ICP-Brasil roots, for example).
CURLcode PrepararContexto(CURL *, void *contexto, void *pasta)
{
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(contexto));
    SefazAdicionarAutoridades(store, *static_cast<const QString *>(pasta));
    return CURLE_OK;
}

struct LiberarCurl
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
} // namespace

TSefazRespostaHttp SefazEnviar(const TSefazRequisicaoHttp &requisicao)
{
    IniciarCurl();
    std::unique_ptr<CURL, LiberarCurl> curl(curl_easy_init());
    if (!curl)
        throw ESefazComunicacao(QStringLiteral("Não foi possível iniciar a comunicação com a SEFAZ."));
    CURL *c = curl.get();

    const QByteArray url = requisicao.Url.toUtf8();
    const QByteArray certificado = QFile::encodeName(requisicao.ArquivoPFX);
    const QByteArray senha = requisicao.Senha.toUtf8();
    const QByteArray contentType = "Content-Type: " + requisicao.ContentType;
    std::unique_ptr<curl_slist, LiberarCurl> cabecalhos(curl_slist_append(nullptr, contentType.constData()));
    curl_slist_append(cabecalhos.get(), "Expect:");

    char erro[CURL_ERROR_SIZE] = {};
    TSefazRespostaHttp resposta;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, requisicao.Corpo.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(requisicao.Corpo.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Receber);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &resposta.Corpo);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(requisicao.TimeOut));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(requisicao.TimeOut));

    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &PrepararContexto);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &requisicao.PastaAutoridades);
    curl_easy_setopt(c, CURLOPT_SSLCERT, certificado.constData());
    curl_easy_setopt(c, CURLOPT_SSLCERTTYPE, "P12");
    curl_easy_setopt(c, CURLOPT_KEYPASSWD, senha.constData());

    const TSefazProxy &proxy = requisicao.Proxy;
    const QByteArray proxyHost = proxy.Host.toUtf8();
    const QByteArray proxyUsuario = proxy.Usuario.toUtf8();
    const QByteArray proxySenha = proxy.Senha.toUtf8();
    // An empty text also switches off the proxy that the environment's variables would name.
    curl_easy_setopt(c, CURLOPT_PROXY, proxyHost.constData());
    if (!proxy.Host.isEmpty()) {
        if (proxy.Porta > 0)
            curl_easy_setopt(c, CURLOPT_PROXYPORT, long(proxy.Porta));
        if (!proxy.Usuario.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUsuario.constData());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxySenha.constData());
        }
    }

    const CURLcode codigo = curl_easy_perform(c);
    const QString detalhe = QString::fromUtf8(erro[0] ? erro : curl_easy_strerror(codigo));
    switch (codigo) {
    case CURLE_OK:
        break;
    case CURLE_SSL_CERTPROBLEM:
        throw ESefazCertificado(Format(QStringLiteral("Não foi possível usar o certificado %s na comunicação com a SEFAZ: %s"),
                                       requisicao.ArquivoPFX, detalhe));
    case CURLE_PEER_FAILED_VERIFICATION:
        throw ESefazComunicacao(Format(QStringLiteral("O certificado do servidor da SEFAZ (%s) não é confiável: %s. "
                                                      "Coloque os certificados da sua cadeia em %s."),
                                       requisicao.Url, detalhe, requisicao.PastaAutoridades));
    case CURLE_OPERATION_TIMEDOUT:
        throw ESefazComunicacao(Format(QStringLiteral("Tempo esgotado (%d ms) na comunicação com a SEFAZ (%s): %s"),
                                       requisicao.TimeOut, requisicao.Url, detalhe));
    default:
        throw ESefazComunicacao(Format(QStringLiteral("Falha na comunicação com a SEFAZ (%s): %s"), requisicao.Url, detalhe));
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    resposta.Status = int(status);
    return resposta;
}
