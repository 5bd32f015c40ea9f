#include "platform/sefaz/SefazConsulta.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/Format.h"
#include "platform/sefaz/SefazCertificado.h"
#include "platform/sefaz/SefazHttp.h"
#include "platform/sefaz/SefazRepositorioCertificados.h"
#include "platform/sefaz/SefazSchema.h"

namespace
{
QString ComBarra(QString pasta)
{
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta;
}

QString PastaDoPrograma()
{
    return QCoreApplication::instance() ? ComBarra(QCoreApplication::applicationDirPath()) : ComBarra(QDir::currentPath());
}

// A SOAP fault, or a status other than 200, is a failure that tells the fault, else the start of
// the answer's text (an error page, say) in the page's own encoding. A page whose bytes cannot be
// read still tells its status, with what was wrong with them.
void VerificarResposta(const TSefazRespostaHttp &resposta)
{
    QString falha;
    QString inicio;
    try {
        falha = SefazFalhaSoap(resposta.Corpo);
        if (resposta.Status != 200)
            inicio = SefazTextoResposta(resposta.Corpo).left(500).simplified();
    } catch (const ESefazComunicacao &e) {
        if (resposta.Status == 200)
            throw;
        inicio = e.Message();
    }
    if (!falha.isEmpty())
        throw ESefazComunicacao(Format(QStringLiteral("A SEFAZ respondeu com falha SOAP (HTTP %d): %s"), resposta.Status, falha));
    if (resposta.Status != 200)
        throw ESefazComunicacao(Format(QStringLiteral("A SEFAZ respondeu HTTP %d: %s"), resposta.Status, inicio));
}
} // namespace

QString TSefazConfiguracao::PastaAutoridadesPadrao(const QString &pastaPrograma)
{
    return ComBarra(pastaPrograma) + QStringLiteral("Certificados/AC/");
}

TSefazNFCeConsulta::TSefazNFCeConsulta(const QString &pastaPrograma)
    : FEnderecos(TSefazEnderecos::Padrao())
{
    const QString pasta = pastaPrograma.isEmpty() ? PastaDoPrograma() : ComBarra(pastaPrograma);
    FConfiguracoes.PastaCertificadosInstalados = TSefazRepositorioCertificados::PastaPadrao(pasta);
    FConfiguracoes.PastaAutoridades = TSefazConfiguracao::PastaAutoridadesPadrao(pasta);
}

TSefazNFCeConsulta &TSefazNFCeConsulta::CertificadoArquivo(const QString &arquivoPfx, const QString &senha)
{
    EsquecerCertificado();
    FArquivoNumeroSerie.clear();
    FConfiguracoes.ArquivoPFX = arquivoPfx;
    FConfiguracoes.NumeroSerie.clear();
    FConfiguracoes.Senha = senha;
    return *this;
}

TSefazNFCeConsulta &TSefazNFCeConsulta::CertificadoNumeroSerie(const QString &numeroSerie, const QString &senha,
                                                               const QString &arquivo)
{
    EsquecerCertificado();
    FArquivoNumeroSerie = arquivo;
    FConfiguracoes.ArquivoPFX.clear();
    FConfiguracoes.NumeroSerie = numeroSerie;
    FConfiguracoes.Senha = senha;
    return *this;
}

TSefazNFCeConsulta &TSefazNFCeConsulta::Enderecos(TSefazEnderecos enderecos)
{
    FEnderecos = std::move(enderecos);
    return *this;
}

TSefazNFCeConsulta &TSefazNFCeConsulta::CarregarXml(const QString &xml)
{
    FNota = SefazLerNota(xml);
    return *this;
}

TSefazNFCeConsulta &TSefazNFCeConsulta::Limpar()
{
    FNota.reset();
    return *this;
}

void TSefazNFCeConsulta::EsquecerCertificado()
{
    FCertificado.reset();
    FCertificadoDe.clear();
    FConexoes->Descartar();
}

std::shared_ptr<const TSefazCertificadoCarregado> TSefazNFCeConsulta::Certificado()
{
    const TSefazConfiguracao &c = FConfiguracoes;
    const QStringList de{c.ArquivoPFX, c.NumeroSerie, c.Senha, c.PastaCertificadosInstalados};
    if (FCertificado && de == FCertificadoDe)
        return FCertificado;
    EsquecerCertificado();
    if (!c.ArquivoPFX.isEmpty()) {
        FCertificado = SefazCarregarCertificado(c.ArquivoPFX, c.Senha); // a missing file or a wrong password, told plainly
    } else if (!c.NumeroSerie.isEmpty()) {
        const QString numeroSerie = SefazNormalizarNumeroSerie(c.NumeroSerie);
        if (!FArquivoNumeroSerie.isEmpty()) {
            try {
                FCertificado = SefazCarregarCertificado(FArquivoNumeroSerie, c.Senha);
            } catch (const ESefazCertificado &) {
                // Moved or replaced since it was chosen: the store is searched.
            }
            if (FCertificado && FCertificado->Info().NumeroSerie != numeroSerie)
                FCertificado.reset();
        }
        if (!FCertificado)
            FCertificado = SefazCarregarCertificado(
                TSefazRepositorioCertificados(c.PastaCertificadosInstalados).Localizar(c.NumeroSerie, c.Senha).Arquivo, c.Senha);
    } else {
        throw ESefazCertificado(QStringLiteral("Nenhum certificado digital informado para a consulta à SEFAZ."));
    }
    FCertificadoDe = de;
    return FCertificado;
}

QString TSefazNFCeConsulta::Consultar(const QString &chave)
{
    FXmlAutorizado.clear();
    const QString consultada = chave.isEmpty() ? ChaveCarregada() : chave.trimmed();
    if (consultada.isEmpty())
        throw ESefazException(QStringLiteral("Nenhuma NFC-e carregada e nenhuma chave informada para a consulta à SEFAZ."));
    if (!SefazChaveValida(consultada))
        throw ESefazXml(Format(QStringLiteral("Chave de acesso inválida para a consulta à SEFAZ: \"%s\"."), consultada));

    const TSefazConfiguracao &c = FConfiguracoes;
    TSefazRequisicaoHttp requisicao;
    requisicao.Url = FEnderecos.Url(c.UF, c.Ambiente);
    requisicao.Certificado = Certificado();
    requisicao.ArquivoPFX = requisicao.Certificado->Info().Arquivo;
    requisicao.Senha = c.Senha;
    requisicao.PastaAutoridades = c.PastaAutoridades;
    requisicao.TimeOut = c.TimeOut;
    requisicao.Proxy = c.Proxy;
    requisicao.ContentType = SefazContentTypeConsulta;

    const QString consSitNFe = SefazMontarConsSitNFe(c.Ambiente, consultada);
    const QString schema = QDir(c.PathSchemas).filePath(QStringLiteral("consSitNFe_v4.00.xsd"));
    if (!c.PathSchemas.isEmpty() && QFileInfo(schema).isFile())
        SefazValidarSchema(schema, consSitNFe.toUtf8());
    requisicao.Corpo = SefazMontarEnvelopeConsulta(consSitNFe);

    // A server may refuse the certificate in the handshake or in its answer (IIS's 403.13 for a
    // revoked one, say): any failure, until a readable answer, lets go of it, so that the next
    // query reads the file again, in case it was the cause.
    TSefazRetornoConsulta retorno;
    try {
        const TSefazRespostaHttp resposta = FConexoes->Enviar(requisicao);
        VerificarResposta(resposta);
        retorno = SefazLerRetornoConsulta(resposta.Corpo);
    } catch (const ESefazException &) {
        EsquecerCertificado();
        throw;
    }

    // Authorised only with an authorising protocol of this very note: an answer that names
    // another key, or carries no protocol, must not pass the loaded note off as authorised;
    // nor may the answer to a question about another key.
    QString autorizado;
    if (FNota && consultada == FNota->Chave && SefazStatusAutorizado(retorno.cStat) && !retorno.XmlProtNFe.isEmpty()
        && retorno.ProtChNFe.trimmed() == consultada && SefazStatusAutorizado(retorno.ProtCStat))
        autorizado = SefazMontarNfeProc(FNota->XmlNFe, retorno.XmlProtNFe);
    FRetorno = retorno;
    FXmlAutorizado = autorizado;
    return FXmlAutorizado;
}
