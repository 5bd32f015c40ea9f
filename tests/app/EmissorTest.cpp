#include "AppTestSupport.h"

#include "SefazTestDados.h"
#include "SefazTestPki.h"
#include "SefazTestServidor.h"
#include "app/NFCeUtil.Components.Emissor.ACBr.h"
#include "client/Carvontel.Modelo.CertificadoDigital.h"
#include "client/Carvontel.Modelo.Empresa.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>

namespace
{
// Makes the parent folders before opening the file. ASSERT_TRUE in a void helper returns only from
// this function, not from the calling test.
void Gravar(const QString &AArquivo, const QByteArray &AConteudo)
{
    QDir().mkpath(QFileInfo(AArquivo).path());
    QFile file(AArquivo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(AConteudo);
}

// Gives an empty array when the file cannot be opened, so a missing file never equals real
// content.
QByteArray Ler(const QString &AArquivo)
{
    QFile file(AArquivo);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program folder with settings, the test authority among the trusted ones, the company's
// certificate and one installed in the machine's store; and a SEFAZ stand-in for SP.
class NFCeUtilEmissorTest : public ::testing::Test
{
protected:
    // One server is built for the suite and shared by every test, so each test must set its reply
    // before it queries.
    static void SetUpTestSuite() { FServidor = new TSefazTestServidor(SefazTestPkiComum()); }
    static void TearDownTestSuite() { delete FServidor; }

    void SetUp() override
    {
        // The settings have a proxy user and port but no host; the first test relies on this to
        // expect no proxy at all.
        FPasta.WriteSettings(R"({"ProxyUsername": "u", "ProxyPort": 3128})");
        TSefazTestPki &pki = SefazTestPkiComum();
        Gravar(TSefazConfiguracao::PastaAutoridadesPadrao(FPasta.Path()) + QStringLiteral("ac.pem"), pki.CaPem());
        // Both PFX files use password "1234" and the same CNPJ but differ in name and serial, so
        // the later tests can tell which one was used.
        pki.CriarPfx(FPasta.Path() + QStringLiteral("empresa.pfx"), QStringLiteral("1234"), QStringLiteral("EMPRESA TESTE LTDA"),
                     QStringLiteral("12345678000195"), "1001");
        // The store folder is made first. Its PFX, serial "ABCDEF0123", is the only one the
        // machine-store test expects to be offered.
        QDir().mkpath(TSefazRepositorioCertificados::PastaPadrao(FPasta.Path()));
        pki.CriarPfx(TSefazRepositorioCertificados::PastaPadrao(FPasta.Path()) + QStringLiteral("instalado.pfx"),
                     QStringLiteral("1234"), QStringLiteral("EMPRESA INSTALADA LTDA"), QStringLiteral("12345678000195"),
                     "ABCDEF0123");
        TSefazEnderecos enderecos;
        enderecos.Adicionar(QStringLiteral("SP"), TSefazAmbiente::taHomologacao, FServidor->Url())
            .Adicionar(QStringLiteral("SP"), TSefazAmbiente::taProducao, FServidor->Url(QStringLiteral("localhost")));
        FEmissor.ACBrComponente().Enderecos(enderecos);
        // The pairs differ on purpose, id "1"/"HOM" against id "2"/"PROD", so a test can see which
        // environment's pair is active.
        TNFCeUtilModeloEmpresa empresa;
        empresa.UF = QStringLiteral("SP");
        empresa.CscHomId = QStringLiteral("1");
        empresa.CscHomCodigo = QStringLiteral("HOM");
        empresa.CscProdId = QStringLiteral("2");
        empresa.CscProdCodigo = QStringLiteral("PROD");
        FEmissor.EmpresaLocal(empresa);
    }

    // Queues a retConsSitNFe for SefazTestChave in an envelope, with status and reason. A protNFe
    // is included only when AComProtocolo is set.
    static void Responder(int ACStat, const QString &AMotivo, bool AComProtocolo)
    {
        FServidor->Responder(TesteEnvelope(TesteRetConsSitNFe(
            ACStat, AMotivo, SefazTestChave, AComProtocolo ? TesteProtNFe(SefazTestChave, ACStat, AMotivo) : QString())));
    }

    TProgramFolder FPasta;
    TNFCeUtilComponentsEmissorACBr FEmissor;
    static TSefazTestServidor *FServidor;
};
TSefazTestServidor *NFCeUtilEmissorTest::FServidor = nullptr;
} // namespace

TEST_F(NFCeUtilEmissorTest, CscPairFollowsTheEnvironmentSetLast)
{
    const TSefazConfiguracao &config = FEmissor.ACBrComponente().Configuracoes();
    EXPECT_EQ(config.CSC, QStringLiteral("PROD")) << "production until an environment is set";
    EXPECT_EQ(config.UF, QStringLiteral("SP"));
    FEmissor.Ambiente(TNFCeAmbiente::taHomologacao);
    EXPECT_EQ(config.IdCSC, QStringLiteral("1"));
    EXPECT_EQ(config.CSC, QStringLiteral("HOM"));
    EXPECT_EQ(config.Ambiente, TSefazAmbiente::taHomologacao);
    FEmissor.Ambiente(TNFCeAmbiente::taProducao);
    EXPECT_EQ(config.CSC, QStringLiteral("PROD"));
    EXPECT_EQ(config.Ambiente, TSefazAmbiente::taProducao);

    // Only the production pair is filled. The environment is still production from the previous
    // call, so "NUVEM" becomes the CSC and "RS" replaces "SP".
    TCarvontelModeloEmpresa nuvem;
    nuvem.endereco.uf = QStringLiteral("RS");
    nuvem.cscProducao.id = QStringLiteral("9");
    nuvem.cscProducao.codigo = QStringLiteral("NUVEM");
    FEmissor.Empresa(nuvem);
    EXPECT_EQ(config.UF, QStringLiteral("RS"));
    EXPECT_EQ(config.CSC, QStringLiteral("NUVEM"));
    // Settings: 20 s, schemas under the program folder, no proxy without a host.
    EXPECT_EQ(config.TimeOut, 20000);
    // The schema folder must already exist under the program folder, not just be named in the
    // configuration.
    EXPECT_EQ(config.PathSchemas, FPasta.Path() + QStringLiteral("Plugin/ACBr/Esquemas/vm60/"));
    EXPECT_TRUE(QDir(config.PathSchemas).exists());
    EXPECT_EQ(config.Proxy, TSefazProxy());
}

// The settings are rewritten and the resources instance is released before a second emitter is
// built. That emitter shows the new host and user, and port 0 because ProxyPort is now absent.
TEST_F(NFCeUtilEmissorTest, ProxyFromTheSettingsOnlyWithAHost)
{
    FPasta.WriteSettings(R"({"ProxyHost": "proxy.local", "ProxyUsername": "u"})");
    TNFCeUtilResources::ReleaseInstance();
    TNFCeUtilComponentsEmissorACBr emissor;
    const TSefazProxy &proxy = emissor.ACBrComponente().Configuracoes().Proxy;
    EXPECT_EQ(proxy.Host, QStringLiteral("proxy.local"));
    EXPECT_EQ(proxy.Usuario, QStringLiteral("u"));
    EXPECT_EQ(proxy.Porta, 0);
}

// Statuses 100 and 150 both yield an nfeProc carrying the protocol. 217 yields an empty string
// while still recording its status and reason. UltimoStatus is 0 before any query.
TEST_F(NFCeUtilEmissorTest, ConsultarChaveGivesTheAuthorisedXmlFor100And150)
{
    FEmissor.CertificadoArquivo(FPasta.Path() + QStringLiteral("empresa.pfx"), QStringLiteral("1234"))
        .Ambiente(TNFCeAmbiente::taHomologacao);
    EXPECT_EQ(FEmissor.UltimoStatus(), 0);
    for (int status : {100, 150}) {
        Responder(status, QStringLiteral("Autorizado o uso da NF-e"), true);
        const QString xml = FEmissor.ConsultarChave(SefazTestChave, SefazTestNFCe());
        EXPECT_TRUE(xml.contains(QStringLiteral("<nfeProc"))) << status;
        EXPECT_TRUE(xml.contains(QStringLiteral("<protNFe"))) << status;
        EXPECT_EQ(FEmissor.UltimoStatus(), status);
    }
    Responder(217, QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ"), false);
    EXPECT_EQ(FEmissor.ConsultarChave(SefazTestChave, SefazTestNFCe()), QString());
    EXPECT_EQ(FEmissor.UltimoStatus(), 217);
    EXPECT_EQ(FEmissor.UltimoMotivo(), QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ"));
    // A status 100 without the protocol is no authorisation.
    Responder(100, QStringLiteral("Autorizado o uso da NF-e"), false);
    EXPECT_EQ(FEmissor.ConsultarChave(SefazTestChave, SefazTestNFCe()), QString());
    // By the key alone there is no note to attach a protocol to.
    Responder(100, QStringLiteral("Autorizado o uso da NF-e"), true);
    EXPECT_EQ(FEmissor.ConsultarChave(SefazTestChave, QString()), QString());
    EXPECT_EQ(FEmissor.UltimoStatus(), 100);
    // A query that fails keeps the last completed status.
    Responder(217, QStringLiteral("x"), false);
    FEmissor.ConsultarChave(SefazTestChave, SefazTestNFCe());
    // The 503 reply makes the next query throw, and UltimoStatus stays at 217 from the query just
    // before.
    FServidor->Responder(QByteArray("down"), 503);
    EXPECT_THROW(FEmissor.ConsultarChave(SefazTestChave, SefazTestNFCe()), Exception);
    EXPECT_EQ(FEmissor.UltimoStatus(), 217);
}

TEST_F(NFCeUtilEmissorTest, CertificadoArquivoMustNameAFile)
{
    // A folder and a file that does not exist are both refused, with the same message ending in
    // the given path.
    for (const QString &path : {FPasta.Path(), FPasta.Path() + QStringLiteral("nao-existe.pfx")}) {
        try {
            FEmissor.CertificadoArquivo(path, QStringLiteral("1234"));
            FAIL();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Certificado deve apontar para o arquivo (.pfx ou .cert), não para uma pasta: ") + path);
        }
    }
}

TEST_F(NFCeUtilEmissorTest, CertificadoFromTheCloudIsWrittenForTheOwnerOnly)
{
    const QByteArray pfx = Ler(FPasta.Path() + QStringLiteral("empresa.pfx"));
    TCarvontelModeloInfoCertificado info;
    info.certificado = QString::fromLatin1(QByteArrayLiteral("old").toBase64());
    info.password = QStringLiteral("1234");
    // The first call writes the bytes of "old". The second call must overwrite them, which the
    // byte comparison below confirms.
    FEmissor.Certificado(info, QStringLiteral("empresa-x"));
    info.certificado = QString::fromLatin1(pfx.toBase64());
    FEmissor.Certificado(info, QStringLiteral("empresa-x")).Ambiente(TNFCeAmbiente::taHomologacao);
    const QString arquivo = FPasta.Path() + QStringLiteral("Certificados/empresa-x.pfx");
    EXPECT_EQ(Ler(arquivo), pfx);
    // The written file may be read and written by its owner only.
    EXPECT_EQ(QFile::permissions(arquivo), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(FEmissor.ACBrComponente().Configuracoes().ArquivoPFX, arquivo);
    Responder(100, QStringLiteral("Autorizado o uso da NF-e"), true);
    EXPECT_FALSE(FEmissor.ConsultarChave(SefazTestChave, SefazTestNFCe()).isEmpty());

    // Ids with a parent step, either separator, or nothing at all throw EArgumentException. The
    // check below shows "../fora" wrote nothing outside the Certificados folder.
    for (const char *id : {"../fora", "a/b", "a\\b", ""}) {
        EXPECT_THROW(FEmissor.Certificado(info, QString::fromUtf8(id)), EArgumentException) << id;
    }
    EXPECT_FALSE(QFile::exists(FPasta.Path() + QStringLiteral("fora.pfx")));
}

TEST_F(NFCeUtilEmissorTest, CertificadoDaMaquinaChosenThroughTheSeam)
{
    QStringList oferecidos;
    // The callback records every serial offered and picks the first. value(0) gives an empty
    // serial if the list is empty.
    FEmissor.RepositorioCertificados().Escolha([&](const QList<TSefazCertificadoInfo> &ACertificados) {
        for (const auto &c : ACertificados)
            oferecidos << c.NumeroSerie;
        return ACertificados.value(0).NumeroSerie;
    });
    FEmissor.CertificadoDoWindows(QStringLiteral("1234")).Ambiente(TNFCeAmbiente::taHomologacao);
    EXPECT_EQ(oferecidos, QStringList{QStringLiteral("ABCDEF0123")});
    EXPECT_EQ(FEmissor.ACBrComponente().Configuracoes().NumeroSerie, QStringLiteral("ABCDEF0123"));
    // A certificate chosen from the store is named by serial number only, with no PFX path.
    EXPECT_TRUE(FEmissor.ACBrComponente().Configuracoes().ArquivoPFX.isEmpty());
    Responder(100, QStringLiteral("Autorizado o uso da NF-e"), true);
    EXPECT_FALSE(FEmissor.ConsultarChave(SefazTestChave, SefazTestNFCe()).isEmpty());
    // 22 is the length of "EMPRESA INSTALADA LTDA". The client certificate seen by the server is
    // the installed one, not empresa.pfx.
    EXPECT_EQ(FServidor->Requisicoes().last().ClienteCN.left(22), QStringLiteral("EMPRESA INSTALADA LTDA"));
}
