#include <QDir>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/pkcs12.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "SefazTestDados.h"
#include "SefazTestPki.h"
#include "SefazTestServidor.h"
#include "platform/sefaz/SefazConsulta.h"
#include "platform/sefaz/SefazRepositorioCertificados.h"
#include "platform/sefaz/SefazSchema.h"

namespace
{
const QString Autorizado = QStringLiteral("Autorizado o uso da NF-e");
const QString ForaDePrazo = QStringLiteral("Autorizado o uso da NF-e, autorização fora de prazo");
const QString NaoConsta = QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ");
const QString OutraChave = QStringLiteral("35240112345678000195650010000009999123456785");

void Gravar(const QString &arquivo, const QByteArray &conteudo)
{
    QDir().mkpath(QFileInfo(arquivo).path());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

// The program folder of these tests: the company's certificates (one in the legacy encryption),
// one installed in the machine's store, and the test authority among the extra ones.
class SefazConsulta : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        FPasta = new QTemporaryDir();
        TSefazTestPki &pki = SefazTestPkiComum();
        pki.CriarPfx(Programa() + QStringLiteral("empresa.pfx"), QStringLiteral("1234"), QStringLiteral("EMPRESA TESTE LTDA"),
                     QStringLiteral("12345678000195"), "1001");
        pki.CriarPfx(Programa() + QStringLiteral("legado.pfx"), QStringLiteral("1234"), QStringLiteral("EMPRESA LEGADA LTDA"),
                     QStringLiteral("12345678000195"), "1002", TSefazTestPki::Cifra::Legada);
        QDir().mkpath(TSefazRepositorioCertificados::PastaPadrao(Programa()));
        pki.CriarPfx(TSefazRepositorioCertificados::PastaPadrao(Programa()) + QStringLiteral("instalado.pfx"), QStringLiteral("1234"),
                     QStringLiteral("EMPRESA INSTALADA LTDA"), QStringLiteral("12345678000195"), "ABCDEF0123");
        Gravar(TSefazConfiguracao::PastaAutoridadesPadrao(Programa()) + QStringLiteral("ac-teste.pem"), pki.CaPem());
        FServidor = new TSefazTestServidor(pki);
    }
    static void TearDownTestSuite()
    {
        delete FServidor;
        delete FPasta;
    }
    static QString Programa() { return FPasta->path() + QLatin1Char('/'); }

    static TSefazEnderecos EnderecosDeTeste()
    {
        TSefazEnderecos enderecos;
        enderecos.Adicionar(QStringLiteral("SP"), TSefazAmbiente::taHomologacao, FServidor->Url())
            .Adicionar(QStringLiteral("SP"), TSefazAmbiente::taProducao, FServidor->Url(QStringLiteral("localhost")));
        return enderecos;
    }

    static TSefazNFCeConsulta Cliente()
    {
        TSefazNFCeConsulta cliente(Programa());
        cliente.Enderecos(EnderecosDeTeste()).CertificadoArquivo(Programa() + QStringLiteral("empresa.pfx"), QStringLiteral("1234"));
        cliente.Configuracoes().UF = QStringLiteral("SP");
        cliente.Configuracoes().PathSchemas = SefazTestEsquemas();
        return cliente;
    }

    static void Responder(int cStat, const QString &xMotivo, const QString &protNFe = {})
    {
        FServidor->Responder(TesteEnvelope(TesteRetConsSitNFe(cStat, xMotivo, SefazTestChave, protNFe)));
    }

    static qsizetype Recebidas() { return FServidor->Requisicoes().size(); }
    static TSefazTestServidor::Requisicao Ultima() { return FServidor->Requisicoes().last(); }

    static QTemporaryDir *FPasta;
    static TSefazTestServidor *FServidor;
};
QTemporaryDir *SefazConsulta::FPasta = nullptr;
TSefazTestServidor *SefazConsulta::FServidor = nullptr;

QByteArray EnvelopeEsperado(int tpAmb, const QString &chave)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                          "<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4\">"
                          "<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>%1</tpAmb><xServ>CONSULTAR</xServ>"
                          "<chNFe>%2</chNFe></consSitNFe></nfeDadosMsg></soap12:Body></soap12:Envelope>")
        .arg(tpAmb)
        .arg(chave)
        .toUtf8();
}

TEST_F(SefazConsulta, SendsTheExactRequestWithTheClientCertificate)
{
    Responder(100, Autorizado, TesteProtNFe(SefazTestChave));
    TSefazNFCeConsulta cliente = Cliente();
    cliente.CarregarXml(SefazTestNFCe()).Consultar();

    const TSefazTestServidor::Requisicao r = Ultima();
    EXPECT_EQ(r.Metodo, "POST");
    EXPECT_EQ(r.Caminho, TSefazTestServidor::Caminho);
    EXPECT_EQ(r.Cabecalhos.find("Content-Type")->second,
              "application/soap+xml; charset=utf-8; action=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4/nfeConsultaNF\"");
    EXPECT_EQ(r.Cabecalhos.count("SOAPAction"), 0u);
    EXPECT_EQ(r.Cabecalhos.count("Expect"), 0u);
    EXPECT_EQ(r.Corpo, EnvelopeEsperado(2, SefazTestChave));
    EXPECT_EQ(r.ClienteCN, QStringLiteral("EMPRESA TESTE LTDA:12345678000195"));

    // What the envelope carries is the official message.
    const qsizetype inicio = r.Corpo.indexOf("<consSitNFe");
    const qsizetype fim = r.Corpo.indexOf("</consSitNFe>") + 13;
    EXPECT_NO_THROW(SefazValidarSchema(QDir(SefazTestEsquemas()).filePath(QStringLiteral("consSitNFe_v4.00.xsd")), r.Corpo.mid(inicio, fim - inicio)));
}

TEST_F(SefazConsulta, ProductionGoesToItsOwnAddressWithItsOwnCode)
{
    Responder(217, NaoConsta);
    TSefazNFCeConsulta cliente = Cliente();
    cliente.Configuracoes().Ambiente = TSefazAmbiente::taProducao;
    EXPECT_TRUE(cliente.Consultar(SefazTestChave).isEmpty());
    EXPECT_EQ(Ultima().Corpo, EnvelopeEsperado(1, SefazTestChave));
}

TEST_F(SefazConsulta, AuthorisedAnswerGivesTheNoteWithItsProtocol)
{
    const QString protNFe = TesteProtNFe(SefazTestChave);
    Responder(100, Autorizado, protNFe);
    TSefazNFCeConsulta cliente = Cliente();
    const QString nota = SefazTestNFCe();
    const QString xml = cliente.CarregarXml(nota).Consultar();

    const QString nfe = nota.mid(nota.indexOf(QLatin1String("<NFe")));
    EXPECT_EQ(xml, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">")
                       + nfe.trimmed() + protNFe + QStringLiteral("</nfeProc>"));
    EXPECT_EQ(cliente.XmlAutorizado(), xml);
    EXPECT_EQ(cliente.UltimoStatus(), 100);
    EXPECT_EQ(cliente.UltimoMotivo(), Autorizado);
    EXPECT_EQ(cliente.Retorno().ProtNProt, QStringLiteral("135240000012345"));
    EXPECT_NO_THROW(SefazValidarSchema(QDir(SefazTestEsquemas()).filePath(QStringLiteral("procNFe_v4.00.xsd")), xml.toUtf8()));
}

struct CasoResposta
{
    const char *nome;
    int cStat;
    QString xMotivo;
    QString protNFe;
    bool autorizado;
};

void PrintTo(const CasoResposta &c, std::ostream *os)
{
    *os << c.nome;
}

class SefazRespostas : public SefazConsulta, public ::testing::WithParamInterface<CasoResposta>
{
};

TEST_P(SefazRespostas, OnlyAnAuthorisingProtocolOfTheNoteAuthorisesIt)
{
    const CasoResposta &c = GetParam();
    Responder(c.cStat, c.xMotivo, c.protNFe);
    TSefazNFCeConsulta cliente = Cliente();
    const QString xml = cliente.CarregarXml(SefazTestNFCe()).Consultar();
    EXPECT_EQ(!xml.isEmpty(), c.autorizado);
    if (c.autorizado) {
        EXPECT_TRUE(xml.endsWith(c.protNFe + QStringLiteral("</nfeProc>")));
    }
    EXPECT_EQ(cliente.UltimoStatus(), c.cStat);
    EXPECT_EQ(cliente.UltimoMotivo(), c.xMotivo);
}

INSTANTIATE_TEST_SUITE_P(
    Status, SefazRespostas,
    ::testing::Values(CasoResposta{"Autorizado", 100, Autorizado, TesteProtNFe(SefazTestChave), true},
                      CasoResposta{"ForaDePrazo", 150, ForaDePrazo, TesteProtNFe(SefazTestChave, 150, ForaDePrazo), true},
                      CasoResposta{"NaoConsta", 217, NaoConsta, QString(), false},
                      CasoResposta{"AutorizadoSemProtocolo", 100, Autorizado, QString(), false},
                      CasoResposta{"ProtocoloDeOutraChave", 100, Autorizado, TesteProtNFe(OutraChave), false},
                      CasoResposta{"ProtocoloDeDenegacao", 100, Autorizado, TesteProtNFe(SefazTestChave, 302, QStringLiteral("Uso Denegado")), false},
                      CasoResposta{"Cancelada", 101, QStringLiteral("Cancelamento de NF-e homologado"), TesteProtNFe(SefazTestChave), false}),
    [](const ::testing::TestParamInfo<CasoResposta> &info) { return std::string(info.param.nome); });

TEST_F(SefazConsulta, AuthorisedDocumentGetsItsProtocolReplaced)
{
    const QString nota = SefazTestNFCe();
    const QString nfe = nota.mid(nota.indexOf(QLatin1String("<NFe"))).trimmed();
    const QString antigo = TesteProtNFe(SefazTestChave, 100, QStringLiteral("PROTOCOLO ANTIGO"));
    const QString proc = QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">\n") + nfe + QLatin1Char('\n')
                         + antigo + QStringLiteral("\n</nfeProc>");
    const QString novo = TesteProtNFe(SefazTestChave, 150, ForaDePrazo);
    Responder(150, ForaDePrazo, novo);

    TSefazNFCeConsulta cliente = Cliente();
    const QString xml = cliente.CarregarXml(proc).Consultar();
    EXPECT_EQ(xml, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">")
                       + nfe + novo + QStringLiteral("</nfeProc>"));
    EXPECT_FALSE(xml.contains(QLatin1String("PROTOCOLO ANTIGO")));
}

TEST_F(SefazConsulta, QueryByKeyAloneGivesTheStatusOnly)
{
    Responder(100, Autorizado, TesteProtNFe(SefazTestChave));
    TSefazNFCeConsulta cliente = Cliente();
    EXPECT_TRUE(cliente.Consultar(SefazTestChave).isEmpty());
    EXPECT_EQ(cliente.UltimoStatus(), 100);
    EXPECT_EQ(Ultima().Corpo, EnvelopeEsperado(2, SefazTestChave));
    // A key other than the loaded note's never authorises that note.
    cliente.CarregarXml(SefazTestNFCe());
    EXPECT_TRUE(cliente.Consultar(OutraChave).isEmpty());
    EXPECT_EQ(Ultima().Corpo, EnvelopeEsperado(2, OutraChave));
}

TEST_F(SefazConsulta, FailedQueryKeepsTheLastStatus)
{
    TSefazNFCeConsulta cliente = Cliente();
    cliente.CarregarXml(SefazTestNFCe());
    Responder(100, Autorizado, TesteProtNFe(SefazTestChave));
    EXPECT_FALSE(cliente.Consultar().isEmpty());

    FServidor->Responder("<html>Service Unavailable</html>", 503);
    try {
        cliente.Consultar();
        FAIL() << "no exception";
    } catch (const ESefazComunicacao &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("A SEFAZ respondeu HTTP 503: <html>Service Unavailable</html>"));
    }
    EXPECT_EQ(cliente.UltimoStatus(), 100);
    EXPECT_EQ(cliente.UltimoMotivo(), Autorizado);
    EXPECT_TRUE(cliente.XmlAutorizado().isEmpty());

    FServidor->Responder("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault><soap:Reason>"
                         "<soap:Text>Erro interno</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>",
                         500);
    try {
        cliente.Consultar();
        FAIL() << "no exception";
    } catch (const ESefazComunicacao &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("A SEFAZ respondeu com falha SOAP (HTTP 500): Erro interno"));
    }
    EXPECT_EQ(cliente.UltimoStatus(), 100);
}

TEST_F(SefazConsulta, LegacyEncryptedCertificateAuthenticates)
{
    Responder(217, NaoConsta);
    TSefazNFCeConsulta cliente = Cliente();
    cliente.CertificadoArquivo(Programa() + QStringLiteral("legado.pfx"), QStringLiteral("1234")).Consultar(SefazTestChave);
    EXPECT_EQ(Ultima().ClienteCN, QStringLiteral("EMPRESA LEGADA LTDA:12345678000195"));
    EXPECT_EQ(cliente.UltimoStatus(), 217);
}

TEST_F(SefazConsulta, WrongPasswordNeverReachesTheServer)
{
    const qsizetype antes = Recebidas();
    TSefazNFCeConsulta cliente = Cliente();
    cliente.CertificadoArquivo(Programa() + QStringLiteral("empresa.pfx"), QStringLiteral("4321"));
    try {
        cliente.Consultar(SefazTestChave);
        FAIL() << "no exception";
    } catch (const ESefazCertificado &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Senha do certificado incorreta: ") + Programa() + QStringLiteral("empresa.pfx"));
    }
    EXPECT_EQ(Recebidas(), antes);
    EXPECT_EQ(cliente.UltimoStatus(), 0);
}

TEST_F(SefazConsulta, FileWithoutAKeyNeverReachesTheServer)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.path() + QStringLiteral("/sem-chave.pfx");
    {
        PKCS12 *p12 = PKCS12_create("1234", "sem chave", nullptr, SefazTestPkiComum().ServidorCert(), nullptr, 0, 0, 0, 0, 0);
        ASSERT_NE(p12, nullptr);
        unsigned char *der = nullptr;
        const int tamanho = i2d_PKCS12(p12, &der);
        Gravar(arquivo, QByteArray(reinterpret_cast<const char *>(der), tamanho));
        OPENSSL_free(der);
        PKCS12_free(p12);
    }
    const qsizetype antes = Recebidas();
    TSefazNFCeConsulta cliente = Cliente();
    cliente.CertificadoArquivo(arquivo, QStringLiteral("1234"));
    try {
        cliente.Consultar(SefazTestChave);
        FAIL() << "no exception";
    } catch (const ESefazCertificado &e) {
        // Without a key of its own, the certificate is just one more of the file's authorities.
        EXPECT_EQ(e.Message(), QStringLiteral("O arquivo %1 não contém certificado.").arg(arquivo));
    }
    EXPECT_EQ(Recebidas(), antes);
}

TEST_F(SefazConsulta, CertificateOfTheStoreIsFoundByItsSerialNumber)
{
    Responder(217, NaoConsta);
    TSefazNFCeConsulta cliente = Cliente();
    TSefazRepositorioCertificados repositorio(cliente.Configuracoes().PastaCertificadosInstalados);
    repositorio.Escolha([](const QList<TSefazCertificadoInfo> &lista) { return lista.first().NumeroSerie; });
    const QString serie = repositorio.Selecionar(QStringLiteral("1234"));
    EXPECT_EQ(serie, QStringLiteral("ABCDEF0123"));

    cliente.CertificadoNumeroSerie(serie, QStringLiteral("1234")).Consultar(SefazTestChave);
    EXPECT_EQ(Ultima().ClienteCN, QStringLiteral("EMPRESA INSTALADA LTDA:12345678000195"));
    EXPECT_TRUE(cliente.Configuracoes().ArquivoPFX.isEmpty());

    const qsizetype antes = Recebidas();
    cliente.CertificadoNumeroSerie(QStringLiteral("FFFF"), QStringLiteral("1234"));
    EXPECT_THROW(cliente.Consultar(SefazTestChave), ESefazCertificado);
    cliente.CertificadoNumeroSerie(QString(), QString());
    EXPECT_THROW(cliente.Consultar(SefazTestChave), ESefazCertificado);
    EXPECT_EQ(Recebidas(), antes);
}

TEST_F(SefazConsulta, UntrustedServerFailsUntilItsAuthorityIsPlacedInTheFolder)
{
    Responder(217, NaoConsta);
    QTemporaryDir pasta;
    TSefazNFCeConsulta cliente = Cliente();
    cliente.Configuracoes().PastaAutoridades = pasta.path();
    const qsizetype antes = Recebidas();
    try {
        cliente.Consultar(SefazTestChave);
        FAIL() << "an untrusted server was accepted";
    } catch (const ESefazComunicacao &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("O certificado do servidor da SEFAZ (%1) não é confiável: ").arg(FServidor->Url())))
            << e.what();
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("Coloque os certificados da sua cadeia em %1.").arg(pasta.path()))) << e.what();
    }
    EXPECT_EQ(Recebidas(), antes);
    EXPECT_EQ(cliente.UltimoStatus(), 0);

    // DER, as authorities are often downloaded, works as PEM does.
    const QByteArray pem = SefazTestPkiComum().CaPem();
    const QByteArray der = QByteArray::fromBase64(pem.mid(pem.indexOf('\n') + 1, pem.indexOf("-----END") - pem.indexOf('\n') - 1));
    Gravar(pasta.path() + QStringLiteral("/ac-raiz.cer"), der);
    cliente.Consultar(SefazTestChave);
    EXPECT_EQ(cliente.UltimoStatus(), 217);
    EXPECT_EQ(Recebidas(), antes + 1);
}

TEST_F(SefazConsulta, ServerRefusesACertificateOfAnotherAuthority)
{
    TSefazTestPki estranha(QStringLiteral("AC Estranha"));
    QTemporaryDir pasta;
    estranha.CriarPfx(pasta.path() + QStringLiteral("/estranho.pfx"), QStringLiteral("1234"), QStringLiteral("INTRUSO LTDA"),
                      QStringLiteral("00000000000191"), "99");
    const qsizetype antes = Recebidas();
    TSefazNFCeConsulta cliente = Cliente();
    cliente.CertificadoArquivo(pasta.path() + QStringLiteral("/estranho.pfx"), QStringLiteral("1234"));
    EXPECT_THROW(cliente.Consultar(SefazTestChave), ESefazComunicacao);
    EXPECT_EQ(Recebidas(), antes);
}

TEST_F(SefazConsulta, RequestIsValidatedWhenTheSchemaFolderHoldsItsSchema)
{
    Responder(217, NaoConsta);
    QTemporaryDir esquemas;
    // A schema that accepts no consultation: the request must be stopped before it is sent.
    Gravar(esquemas.path() + QStringLiteral("/consSitNFe_v4.00.xsd"),
           "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"http://www.portalfiscal.inf.br/nfe\" "
           "elementFormDefault=\"qualified\"><xs:element name=\"outro\" type=\"xs:string\"/></xs:schema>");
    const qsizetype antes = Recebidas();
    TSefazNFCeConsulta cliente = Cliente();
    cliente.Configuracoes().PathSchemas = esquemas.path();
    EXPECT_THROW(cliente.Consultar(SefazTestChave), ESefazXml);
    EXPECT_EQ(Recebidas(), antes);

    // Without the schema in the folder, nothing is validated.
    QTemporaryDir vazia;
    cliente.Configuracoes().PathSchemas = vazia.path();
    cliente.Consultar(SefazTestChave);
    EXPECT_EQ(Recebidas(), antes + 1);
}

TEST_F(SefazConsulta, RefusesWhatCannotBeAsked)
{
    const qsizetype antes = Recebidas();
    TSefazNFCeConsulta cliente = Cliente();
    const auto mensagem = [&](const QString &chave) {
        try {
            cliente.Consultar(chave);
        } catch (const ESefazException &e) {
            return e.Message();
        }
        return QStringLiteral("nenhuma exceção");
    };
    EXPECT_EQ(mensagem(QString()), QStringLiteral("Nenhuma NFC-e carregada e nenhuma chave informada para a consulta à SEFAZ."));
    EXPECT_EQ(mensagem(QStringLiteral("3524")), QStringLiteral("Chave de acesso inválida para a consulta à SEFAZ: \"3524\"."));
    cliente.Configuracoes().UF = QStringLiteral("RJ");
    EXPECT_EQ(mensagem(SefazTestChave), QStringLiteral("Não há endereço do serviço de consulta da NFC-e para a UF \"RJ\" em homologação."));
    // A note that does not load leaves the previous one.
    cliente.CarregarXml(SefazTestNFCe());
    EXPECT_THROW(cliente.CarregarXml(QStringLiteral("<html/>")), ESefazXml);
    EXPECT_EQ(cliente.ChaveCarregada(), SefazTestChave);
    EXPECT_FALSE(cliente.Limpar().NotaCarregada());
    EXPECT_EQ(Recebidas(), antes);
}

TEST_F(SefazConsulta, TimeOutIsAFailure)
{
    FServidor->Responder([](const TSefazTestServidor::Requisicao &, httplib::Response &res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        res.set_content("", "text/plain");
    });
    TSefazNFCeConsulta cliente = Cliente();
    cliente.Configuracoes().TimeOut = 200;
    try {
        cliente.Consultar(SefazTestChave);
        FAIL() << "no exception";
    } catch (const ESefazComunicacao &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Tempo esgotado (200 ms) na comunicação com a SEFAZ"))) << e.what();
    }
}

TEST_F(SefazConsulta, ARunOfQueriesKeepsOneConnectionPerServer)
{
    Responder(100, Autorizado, TesteProtNFe(SefazTestChave));
    TSefazNFCeConsulta cliente = Cliente();
    cliente.CarregarXml(SefazTestNFCe());
    const QString primeiro = cliente.Consultar();
    ASSERT_FALSE(primeiro.isEmpty());
    const long handshakes = FServidor->Handshakes();
    const qsizetype antes = Recebidas();
    // Homologation at 127.0.0.1 and production at localhost: two servers as far as the client knows.
    for (int i = 0; i < 12; ++i) {
        cliente.Configuracoes().Ambiente = i % 2 ? TSefazAmbiente::taProducao : TSefazAmbiente::taHomologacao;
        EXPECT_EQ(cliente.Consultar(), primeiro) << i;
        EXPECT_EQ(Ultima().Corpo, EnvelopeEsperado(i % 2 ? 1 : 2, SefazTestChave)) << i;
        EXPECT_EQ(Ultima().ClienteCN, QStringLiteral("EMPRESA TESTE LTDA:12345678000195")) << i;
    }
    EXPECT_EQ(Recebidas(), antes + 12);
    EXPECT_EQ(FServidor->Handshakes(), handshakes + 1) << "only the production server was new";
}

TEST_F(SefazConsulta, AConnectionTheServerClosedIsOpenedAgain)
{
    Responder(217, NaoConsta);
    TSefazNFCeConsulta cliente = Cliente();
    const long handshakes = FServidor->Handshakes();
    const long retomadas = FServidor->Retomadas();
    for (int i = 0; i < 3; ++i) {
        cliente.Consultar(SefazTestChave);
        EXPECT_EQ(cliente.UltimoStatus(), 217);
        FServidor->FecharConexoes();
    }
    EXPECT_EQ(FServidor->Handshakes(), handshakes + 3);
    // The new connections resume the run's TLS session instead of a full handshake.
    EXPECT_EQ(FServidor->Retomadas(), retomadas + 2);
}

TEST_F(SefazConsulta, AServerThatTurnsAwayResumedSessionsIsStillServed)
{
    TSefazTestServidor servidor(SefazTestPkiComum(), false);
    servidor.Responder(TesteEnvelope(TesteRetConsSitNFe(217, NaoConsta, SefazTestChave)));
    TSefazNFCeConsulta cliente = Cliente();
    cliente.Enderecos(TSefazEnderecos().Adicionar(QStringLiteral("SP"), TSefazAmbiente::taHomologacao, servidor.Url()));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NO_THROW(cliente.Consultar(SefazTestChave)) << i;
        EXPECT_EQ(cliente.UltimoStatus(), 217);
        servidor.FecharConexoes();
    }
    EXPECT_EQ(servidor.Requisicoes().size(), 3);
}

TEST_F(SefazConsulta, ChoosingTheCertificateAgainReadsTheFileAgain)
{
    Responder(217, NaoConsta);
    QTemporaryDir pasta;
    const QString arquivo = pasta.path() + QStringLiteral("/escolhido.pfx");
    const auto copiar = [&](const QString &origem) {
        QFile::remove(arquivo);
        ASSERT_TRUE(QFile::copy(Programa() + origem, arquivo));
    };
    copiar(QStringLiteral("empresa.pfx"));
    TSefazNFCeConsulta cliente = Cliente();
    cliente.CertificadoArquivo(arquivo, QStringLiteral("1234")).Consultar(SefazTestChave);
    EXPECT_EQ(Ultima().ClienteCN, QStringLiteral("EMPRESA TESTE LTDA:12345678000195"));

    // The same file name with another certificate in it, chosen again.
    copiar(QStringLiteral("legado.pfx"));
    cliente.CertificadoArquivo(arquivo, QStringLiteral("1234")).Consultar(SefazTestChave);
    EXPECT_EQ(Ultima().ClienteCN, QStringLiteral("EMPRESA LEGADA LTDA:12345678000195"));
    // Another certificate of the machine's store, then the file again.
    cliente.CertificadoNumeroSerie(QStringLiteral("abcdef0123"), QStringLiteral("1234")).Consultar(SefazTestChave);
    EXPECT_EQ(Ultima().ClienteCN, QStringLiteral("EMPRESA INSTALADA LTDA:12345678000195"));
    // A file said to hold it that holds another is not believed.
    cliente.CertificadoNumeroSerie(QStringLiteral("ABCDEF0123"), QStringLiteral("1234"), arquivo).Consultar(SefazTestChave);
    EXPECT_EQ(Ultima().ClienteCN, QStringLiteral("EMPRESA INSTALADA LTDA:12345678000195"));
    cliente.CertificadoArquivo(arquivo, QStringLiteral("1234")).Consultar(SefazTestChave);
    EXPECT_EQ(Ultima().ClienteCN, QStringLiteral("EMPRESA LEGADA LTDA:12345678000195"));
}

struct CasoRecusa
{
    const char *nome;
    TSefazTestPki::Validade validade; // of the certificate the server refuses
    int status;                       // the server's answer to it, when the handshake lets it through
};

void PrintTo(const CasoRecusa &c, std::ostream *os)
{
    *os << c.nome;
}

class SefazCertificadoRecusado : public SefazConsulta, public ::testing::WithParamInterface<CasoRecusa>
{
};

// A failed exchange lets go of the certificate read for the run: the next query reads the file
// again, so that a renewed certificate put in the place of the refused one serves the rest of the run.
TEST_P(SefazCertificadoRecusado, TheNextQueryReadsTheRenewedCertificate)
{
    const CasoRecusa &c = GetParam();
    TSefazTestPki &pki = SefazTestPkiComum();
    QTemporaryDir pasta;
    const QString arquivo = pasta.path() + QStringLiteral("/empresa.pfx");
    const QString cnpj = QStringLiteral("12345678000195");
    pki.CriarPfx(arquivo, QStringLiteral("1234"), QStringLiteral("EMPRESA ANTIGA LTDA"), cnpj, "2001", TSefazTestPki::Cifra::Moderna,
                 c.validade);
    const QByteArray autorizada = TesteEnvelope(TesteRetConsSitNFe(217, NaoConsta, SefazTestChave));
    FServidor->Responder([status = c.status, autorizada](const TSefazTestServidor::Requisicao &r, httplib::Response &res) {
        const bool antigo = r.ClienteCN.startsWith(QLatin1String("EMPRESA ANTIGA"));
        res.status = antigo ? status : 200;
        res.set_content(antigo ? std::string("Forbidden: client certificate revoked") : autorizada.toStdString(),
                        antigo ? "text/html" : "application/soap+xml; charset=utf-8");
    });
    TSefazNFCeConsulta cliente = Cliente();
    cliente.CertificadoArquivo(arquivo, QStringLiteral("1234"));
    EXPECT_THROW(cliente.Consultar(SefazTestChave), ESefazComunicacao);
    EXPECT_EQ(cliente.UltimoStatus(), 0);

    pki.CriarPfx(arquivo, QStringLiteral("1234"), QStringLiteral("EMPRESA RENOVADA LTDA"), cnpj, "2002");
    const qsizetype antes = Recebidas();
    EXPECT_NO_THROW(cliente.Consultar(SefazTestChave));
    EXPECT_EQ(cliente.UltimoStatus(), 217);
    ASSERT_EQ(Recebidas(), antes + 1);
    EXPECT_EQ(Ultima().ClienteCN, QStringLiteral("EMPRESA RENOVADA LTDA:") + cnpj);
}

INSTANTIATE_TEST_SUITE_P(
    Recusa, SefazCertificadoRecusado,
    ::testing::Values(CasoRecusa{"VencidoNoHandshake", TSefazTestPki::Validade::Vencida, 200},
                      CasoRecusa{"RevogadoComHttp403", TSefazTestPki::Validade::Vigente, 403}),
    [](const ::testing::TestParamInfo<CasoRecusa> &info) { return std::string(info.param.nome); });

struct CasoGrande
{
    const char *nome;
    std::function<void(httplib::Response &)> responder;
};

void PrintTo(const CasoGrande &c, std::ostream *os)
{
    *os << c.nome;
}

class SefazRespostaGrande : public SefazConsulta, public ::testing::WithParamInterface<CasoGrande>
{
};

TEST_P(SefazRespostaGrande, IsRefusedBeforeTheRestIsRead)
{
    FServidor->Responder([](const TSefazTestServidor::Requisicao &, httplib::Response &res) { GetParam().responder(res); });
    TSefazNFCeConsulta cliente = Cliente();
    // Far longer than refusing takes: a client that read on would run into the time-out.
    cliente.Configuracoes().TimeOut = 60000;
    try {
        cliente.Consultar(SefazTestChave);
        FAIL() << "no exception";
    } catch (const ESefazComunicacao &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("A resposta da SEFAZ (%1) passa do limite de 8 MB e foi recusada.").arg(FServidor->Url()));
    }
    EXPECT_EQ(cliente.UltimoStatus(), 0);
    // The client goes on working.
    Responder(217, NaoConsta);
    cliente.Consultar(SefazTestChave);
    EXPECT_EQ(cliente.UltimoStatus(), 217);
}

INSTANTIATE_TEST_SUITE_P(
    Limite, SefazRespostaGrande,
    ::testing::Values(CasoGrande{"Anunciada",
                                 [](httplib::Response &res) {
                                     res.set_content(std::string(8 * 1024 * 1024 + 1, 'x'), "application/soap+xml");
                                 }},
                      CasoGrande{"SemFim",
                                 [](httplib::Response &res) {
                                     // Chunked, with no length told beforehand, and never ending on its own.
                                     res.set_chunked_content_provider("application/soap+xml", [](size_t offset, httplib::DataSink &sink) {
                                         static const std::string bloco(64 * 1024, 'x');
                                         return offset < size_t(1) << 30 && sink.write(bloco.data(), bloco.size());
                                     });
                                 }}),
    [](const ::testing::TestParamInfo<CasoGrande> &info) { return std::string(info.param.nome); });

TEST(SefazConfiguracao, DefaultsFollowTheProgramFolder)
{
    TSefazNFCeConsulta cliente(QStringLiteral("/opt/zeq"));
    EXPECT_EQ(cliente.Configuracoes().PastaCertificadosInstalados, QStringLiteral("/opt/zeq/Certificados/Instalados/"));
    EXPECT_EQ(cliente.Configuracoes().PastaAutoridades, QStringLiteral("/opt/zeq/Certificados/AC/"));
    EXPECT_EQ(cliente.Configuracoes().TimeOut, 20000);
    EXPECT_EQ(cliente.Configuracoes().Ambiente, TSefazAmbiente::taHomologacao);
    EXPECT_EQ(cliente.Enderecos().UFs().size(), 27);
}

// A proxy that only records the first request it gets and refuses it.
class TProxyDeTeste
{
public:
    TProxyDeTeste()
    {
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(FSocket, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco);
        socklen_t tamanho = sizeof endereco;
        getsockname(FSocket, reinterpret_cast<sockaddr *>(&endereco), &tamanho);
        FPorta = ntohs(endereco.sin_port);
        listen(FSocket, 4);
        FThread = std::thread([this] {
            const int conexao = accept(FSocket, nullptr, nullptr);
            if (conexao < 0)
                return;
            char buffer[1024];
            while (!FRecebido.contains("\r\n\r\n")) {
                const ssize_t n = recv(conexao, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                FRecebido.append(buffer, n);
            }
            const char resposta[] = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            send(conexao, resposta, sizeof resposta - 1, 0);
            close(conexao);
        });
    }
    ~TProxyDeTeste() { Encerrar(); }
    int Porta() const { return FPorta; }
    // What reached the proxy; stops it.
    QByteArray Recebido()
    {
        Encerrar();
        return FRecebido;
    }

private:
    void Encerrar()
    {
        if (!FThread.joinable())
            return;
        shutdown(FSocket, SHUT_RDWR); // wakes a pending accept
        FThread.join();
        close(FSocket);
    }

    int FSocket = -1;
    int FPorta = 0;
    std::thread FThread;
    QByteArray FRecebido;
};

TEST_F(SefazConsulta, GoesThroughTheProxyOfTheSettings)
{
    TProxyDeTeste proxy;
    TSefazNFCeConsulta cliente = Cliente();
    cliente.Configuracoes().Proxy = {QStringLiteral("127.0.0.1"), proxy.Porta(), QStringLiteral("operador"), QStringLiteral("s3nha")};
    EXPECT_THROW(cliente.Consultar(SefazTestChave), ESefazComunicacao);
    const QByteArray recebido = proxy.Recebido();
    EXPECT_TRUE(recebido.startsWith("CONNECT 127.0.0.1:" + QByteArray::number(FServidor->Porta()) + " HTTP/1.1\r\n")) << recebido.toStdString();
    EXPECT_TRUE(recebido.contains("\r\nProxy-Authorization: Basic " + QByteArray("operador:s3nha").toBase64() + "\r\n")) << recebido.toStdString();
}

TEST_F(SefazConsulta, EmptyProxyHostMeansNoProxyEvenFromTheEnvironment)
{
    TProxyDeTeste proxy;
    const QByteArray endereco = "http://127.0.0.1:" + QByteArray::number(proxy.Porta());
    for (const char *variavel : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qputenv(variavel, endereco);
    for (const char *variavel : {"no_proxy", "NO_PROXY"})
        qunsetenv(variavel);
    Responder(217, NaoConsta);
    TSefazNFCeConsulta cliente = Cliente();
    cliente.Configuracoes().Proxy = {QString(), proxy.Porta(), QStringLiteral("operador"), QStringLiteral("s3nha")};
    EXPECT_NO_THROW(cliente.Consultar(SefazTestChave));
    for (const char *variavel : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(variavel);
    EXPECT_EQ(cliente.UltimoStatus(), 217);
    EXPECT_TRUE(proxy.Recebido().isEmpty());
}
} // namespace
