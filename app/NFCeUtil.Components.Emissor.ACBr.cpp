/*
 * Sets up one SEFAZ NFC-e consultation client for a company and runs key queries through it. The
 * client is built at the first call of ACBrComponente, which applies the schema folder, timeout,
 * homologation environment and proxy from the settings, and the certificate store is built on the
 * client's installed-certificates folder. Empresa and EmpresaLocal keep both CSC pairs and set the
 * state, Ambiente picks the environment, and each then calls AplicarCSC, which copies the pair
 * matching FAmbiente, so either order of those calls ends with a matching pair. ConsultarChave
 * clears the client before each query and keeps its status and reason afterwards.
 */
#include "app/NFCeUtil.Components.Emissor.ACBr.h"

#include "app/NFCeUtil.Resources.h"
#include "client/Carvontel.Modelo.CertificadoDigital.h"
#include "client/Carvontel.Modelo.Empresa.h"
#include "client/Plugin.Modelo.Arquivo.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TNFCeUtilComponentsEmissorACBr::TNFCeUtilComponentsEmissorACBr() = default;
TNFCeUtilComponentsEmissorACBr::~TNFCeUtilComponentsEmissorACBr() = default;

// A fixed folder under the program path; ConfigurarArquivos creates it when it is missing.
QString TNFCeUtilComponentsEmissorACBr::PathSchemas()
{
    return TNFCeUtilResources::AppPath() + QStringLiteral("Plugin/ACBr/Esquemas/vm60/");
}

QString TNFCeUtilComponentsEmissorACBr::PastaCertificados()
{
    return TNFCeUtilResources::AppPath() + QStringLiteral("Certificados/");
}

// The four Configurar steps run once, right after construction, and each reads FACBr directly, so
// they may only run once it exists. Their homologation default holds until Ambiente is called.
TSefazNFCeConsulta &TNFCeUtilComponentsEmissorACBr::ACBrComponente()
{
    if (!FACBr) {
        FACBr = std::make_unique<TSefazNFCeConsulta>(TNFCeUtilResources::AppPath());
        ConfigurarGeral();
        ConfigurarArquivos();
        ConfigurarWebServices();
        ConfigurarProxy();
    }
    return *FACBr;
}

// Built from the client's installed-certificates folder, so asking for the store first builds and
// configures the client.
TSefazRepositorioCertificados &TNFCeUtilComponentsEmissorACBr::RepositorioCertificados()
{
    if (!FRepositorio)
        FRepositorio = std::make_unique<TSefazRepositorioCertificados>(
            ACBrComponente().Configuracoes().PastaCertificadosInstalados);
    return *FRepositorio;
}

void TNFCeUtilComponentsEmissorACBr::ConfigurarGeral()
{
    // NFC-e, layout 4.00, over OpenSSL and libxml2: what our client speaks; nothing to choose.
}

void TNFCeUtilComponentsEmissorACBr::ConfigurarArquivos()
{
    // Nothing but the certificate file is ever written; the schemas are read from their folder.
    TSefazConfiguracao &config = FACBr->Configuracoes();
    config.PathSchemas = PathSchemas();
    QDir().mkpath(config.PathSchemas);
}

void TNFCeUtilComponentsEmissorACBr::ConfigurarWebServices()
{
    TSefazConfiguracao &config = FACBr->Configuracoes();
    config.TimeOut = 20000;
    // Stays in homologation until Ambiente sets the environment.
    config.Ambiente = TSefazAmbiente::taHomologacao;
}

void TNFCeUtilComponentsEmissorACBr::ConfigurarProxy()
{
    const TNFCeUtilResources &settings = TNFCeUtilResources::GetInstance();
    // An empty host leaves the proxy as constructed, and it still replaces any proxy set before;
    // the port is kept as constructed unless it is positive.
    TSefazProxy proxy;
    if (!settings.ProxyHost.isEmpty()) {
        proxy.Host = settings.ProxyHost;
        proxy.Usuario = settings.ProxyUsername;
        proxy.Senha = settings.ProxyPassword;
        if (settings.ProxyPort > 0)
            proxy.Porta = settings.ProxyPort;
    }
    FACBr->Configuracoes().Proxy = proxy;
}

// The homologation pair is written first and replaced by the production pair only in production;
// with FAmbiente at taProducao, for example, IdCSC ends as FCscProdId.
void TNFCeUtilComponentsEmissorACBr::AplicarCSC()
{
    TSefazConfiguracao &config = ACBrComponente().Configuracoes();
    config.IdCSC = FCscHomId;
    config.CSC = FCscHomCodigo;
    if (FAmbiente == TNFCeAmbiente::taProducao) {
        config.IdCSC = FCscProdId;
        config.CSC = FCscProdCodigo;
    }
}

TNFCeUtilComponentsEmissorACBr &TNFCeUtilComponentsEmissorACBr::Ambiente(TNFCeAmbiente AValue)
{
    FAmbiente = AValue;
    TSefazConfiguracao &config = ACBrComponente().Configuracoes();
    // Any value other than taProducao maps to homologation.
    config.Ambiente = TSefazAmbiente::taHomologacao;
    if (AValue == TNFCeAmbiente::taProducao)
        config.Ambiente = TSefazAmbiente::taProducao;
    AplicarCSC();
    return *this;
}

TNFCeUtilComponentsEmissorACBr &TNFCeUtilComponentsEmissorACBr::Empresa(const TCarvontelModeloEmpresa &AValue)
{
    FCscHomId = AValue.cscHomologacao.id;
    FCscHomCodigo = AValue.cscHomologacao.codigo;
    FCscProdId = AValue.cscProducao.id;
    FCscProdCodigo = AValue.cscProducao.codigo;
    // The state comes from the company's address and is set on the client at once, not through
    // AplicarCSC.
    ACBrComponente().Configuracoes().UF = AValue.endereco.uf;
    AplicarCSC();
    return *this;
}

TNFCeUtilComponentsEmissorACBr &TNFCeUtilComponentsEmissorACBr::EmpresaLocal(const TNFCeUtilModeloEmpresa &AValue)
{
    FCscHomId = AValue.CscHomId;
    FCscHomCodigo = AValue.CscHomCodigo;
    FCscProdId = AValue.CscProdId;
    FCscProdCodigo = AValue.CscProdCodigo;
    // Same as Empresa, but fed from the local database row.
    ACBrComponente().Configuracoes().UF = AValue.UF;
    AplicarCSC();
    return *this;
}

TNFCeUtilComponentsEmissorACBr &TNFCeUtilComponentsEmissorACBr::Certificado(
    const TCarvontelModeloInfoCertificado &AInfoCertificado, const QString &AIdEmpresa)
{
    SalvarCertificado(AInfoCertificado, AIdEmpresa);
    return *this;
}

void TNFCeUtilComponentsEmissorACBr::SalvarCertificado(const TCarvontelModeloInfoCertificado &AInfoCertificado,
                                                       const QString &AIdEmpresa)
{
    // The id becomes a file name: nothing in it may lead out of the certificates folder.
    if (AIdEmpresa.isEmpty() || AIdEmpresa.contains(QLatin1Char('/')) || AIdEmpresa.contains(QLatin1Char('\\'))
        || AIdEmpresa.contains(QStringLiteral("..")) || AIdEmpresa.contains(QChar(0)))
        throw EArgumentException(Format(QStringLiteral("Invalid characters in path: \"%s\""), AIdEmpresa));
    TSefazNFCeConsulta &componente = ACBrComponente();
    // With id "abc" the path is the program path followed by "Certificados/abc.pfx".
    FCaminhoCertificado = PastaCertificados() + AIdEmpresa + QStringLiteral(".pfx");
    if (!QDir().mkpath(PastaCertificados()))
        throw EInOutError(Format(QStringLiteral("Unable to create directory \"%s\""), PastaCertificados()));
    TPluginModeloArquivo::Base64ToFile(AInfoCertificado.certificado, FCaminhoCertificado);
    // The file holds the company's private key.
    QFile::setPermissions(FCaminhoCertificado, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    componente.CertificadoArquivo(FCaminhoCertificado, AInfoCertificado.password);
}

TNFCeUtilComponentsEmissorACBr &TNFCeUtilComponentsEmissorACBr::CertificadoArquivo(const QString &AArquivoPFX,
                                                                                   const QString &ASenha)
{
    // isFile is false both for a folder and for a missing path, so either raises this exception
    // before the client receives the path.
    if (!QFileInfo(AArquivoPFX).isFile())
        throw Exception(Format(QStringLiteral("Certificado deve apontar para o arquivo (.pfx ou .cert), não para uma pasta: %s"),
                               AArquivoPFX));
    ACBrComponente().CertificadoArquivo(AArquivoPFX, ASenha);
    return *this;
}

TNFCeUtilComponentsEmissorACBr &TNFCeUtilComponentsEmissorACBr::CertificadoDoWindows(const QString &ASenha)
{
    const TSefazCertificadoInfo escolhido = RepositorioCertificados().Escolher(ASenha);
    // Where it was seen is tried first, so the run does not search the store a second time.
    ACBrComponente().CertificadoNumeroSerie(escolhido.NumeroSerie, ASenha, escolhido.Arquivo);
    return *this;
}

QString TNFCeUtilComponentsEmissorACBr::ConsultarChave(const QString &AChaveEletronica, const QString &AXmlEnvio)
{
    TSefazNFCeConsulta &componente = ACBrComponente();
    // Each query starts from a cleared client.
    componente.Limpar();
    QString result;
    // A non-empty XML wins: the key is then not passed to the client.
    if (!AXmlEnvio.isEmpty())
        result = componente.CarregarXml(AXmlEnvio).Consultar();
    else
        result = componente.Consultar(AChaveEletronica);
    // Copied only when the query returns; when it throws, the previous status and reason stay.
    FUltimoStatus = componente.UltimoStatus();
    FUltimoMotivo = componente.UltimoMotivo();
    return result;
}
