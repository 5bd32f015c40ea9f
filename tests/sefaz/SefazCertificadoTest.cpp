/*
 * Checks that PKCS#12 certificate files are read into the details an operator sees, and that the
 * certificates repository lists, finds by serial number and lets an operator choose among
 * installed files. The suite builds one temporary folder before any test runs. It holds
 * certificates from the common test PKI, a broken file and a plain text file, and every test reads
 * them through SefazLerCertificado or a TSefazRepositorioCertificados built on Pasta(). Failure
 * cases compare exception messages by prefix or in full, so any change to the wording of those
 * messages has to be made here too.
 */
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "SefazTestPki.h"
#include "platform/sefaz/SefazCertificado.h"
#include "platform/sefaz/SefazRepositorioCertificados.h"

namespace
{
// An installed-certificates folder: two companies' certificates that open with "1234" (one in
// the legacy encryption), one with another password, and files that are no certificates.
class SefazRepositorio : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so all tests share the same files. The folder
    // is built by hand and must equal what PastaPadrao returns for FPasta's path, because the
    // tests only reach it through Pasta().
    static void SetUpTestSuite()
    {
        FPasta = new QTemporaryDir();
        const QString pasta = FPasta->path() + QStringLiteral("/Certificados/Instalados/");
        QDir().mkpath(pasta);
        TSefazTestPki &pki = SefazTestPkiComum();
        // This serial is later looked up in lowercase with colons, which shows that Localizar
        // normalises what it is given.
        pki.CriarPfx(pasta + QStringLiteral("zeta.pfx"), QStringLiteral("1234"), QStringLiteral("ZETA COMERCIO LTDA"),
                     QStringLiteral("11222333000181"), "0A1B2C3D4E5F60");
        // The uppercase .P12 extension and the legacy cipher together: Listar with "1234" must
        // still count this file, which is what makes its result hold two entries.
        pki.CriarPfx(pasta + QStringLiteral("alfa.P12"), QStringLiteral("1234"), QStringLiteral("ALFA MERCADO LTDA"),
                     QStringLiteral("44555666000199"), "7F0001", TSefazTestPki::Cifra::Legada);
        // Only this file opens with "outra", so listing with that password gives a single entry.
        // Its serial "3039" is also the one the failure cases use for "exists but does not open
        // with 1234".
        pki.CriarPfx(pasta + QStringLiteral("outra.pfx"), QStringLiteral("outra"), QStringLiteral("OUTRA EMPRESA SA"),
                     QStringLiteral("99888777000166"), "3039");
        // The QFile objects close, and so flush, when they leave scope at the end of this
        // function, before any test reads the folder.
        QFile lixo(pasta + QStringLiteral("quebrado.pfx"));
        lixo.open(QIODevice::WriteOnly);
        lixo.write("não é um certificado");
        QFile texto(pasta + QStringLiteral("leia-me.txt"));
        texto.open(QIODevice::WriteOnly);
        texto.write("instale aqui os certificados");
    }
    // Deleting the QTemporaryDir removes the folder with everything written into it.
    static void TearDownTestSuite()
    {
        delete FPasta;
        FPasta = nullptr;
    }
    // Callers append file names straight to this path, so it has to end with a separator.
    static QString Pasta() { return TSefazRepositorioCertificados::PastaPadrao(FPasta->path()); }

    // Null outside the suite's run; set in SetUpTestSuite and cleared in TearDownTestSuite.
    static QTemporaryDir *FPasta;
};
QTemporaryDir *SefazRepositorio::FPasta = nullptr;

TEST_F(SefazRepositorio, ReadsWhatTheOperatorNeedsToKnowOfACertificate)
{
    const QString arquivo = Pasta() + QStringLiteral("zeta.pfx");
    const TSefazCertificadoInfo info = SefazLerCertificado(arquivo, QStringLiteral("1234"));
    EXPECT_EQ(info.Arquivo, arquivo);
    EXPECT_EQ(info.Titular, QStringLiteral("ZETA COMERCIO LTDA"));
    EXPECT_EQ(info.CNPJ, QStringLiteral("11222333000181"));
    EXPECT_EQ(info.Emissor, QStringLiteral("AC Teste SEFAZ"));
    EXPECT_EQ(info.NumeroSerie, QStringLiteral("0A1B2C3D4E5F60"));
    // The test certificate is valid from before now to about a year ahead, so its end is checked
    // to lie between 360 and 366 days from the moment of the test.
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    EXPECT_LT(info.ValidoDe, agora);
    EXPECT_GT(info.ValidoAte, agora.addDays(360));
    EXPECT_LT(info.ValidoAte, agora.addDays(366));
}

TEST_F(SefazRepositorio, OpensALegacyEncryptedFile)
{
    const QString arquivo = Pasta() + QStringLiteral("alfa.P12");
    // The file really is of the old kind: OpenSSL 3 reads it only with the legacy provider.
    QProcess openssl;
    // Runs the openssl command line, which must be on the PATH, first without -legacy. A non-zero
    // exit there and a zero exit with -legacy prove the file needs the legacy provider.
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("pkcs12"), QStringLiteral("-in"), arquivo, QStringLiteral("-passin"),
                                              QStringLiteral("pass:1234"), QStringLiteral("-noout")});
    ASSERT_TRUE(openssl.waitForFinished());
    EXPECT_NE(openssl.exitCode(), 0) << "the file opens without the legacy provider";
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("pkcs12"), QStringLiteral("-legacy"), QStringLiteral("-in"), arquivo,
                                              QStringLiteral("-passin"), QStringLiteral("pass:1234"), QStringLiteral("-noout")});
    ASSERT_TRUE(openssl.waitForFinished());
    EXPECT_EQ(openssl.exitCode(), 0);

    // The code under test must open the same file without any flag from the caller.
    const TSefazCertificadoInfo info = SefazLerCertificado(arquivo, QStringLiteral("1234"));
    EXPECT_EQ(info.Titular, QStringLiteral("ALFA MERCADO LTDA"));
    EXPECT_EQ(info.NumeroSerie, QStringLiteral("7F0001"));
}

TEST_F(SefazRepositorio, TellsWhyACertificateDoesNotOpen)
{
    // Each case gives a file, a password and the start of the expected message. A wrong password
    // and an empty password both say the password is wrong. A missing file and the folder itself
    // both say not found, and a file of other bytes says it is no PKCS#12 certificate.
    const struct
    {
        QString arquivo;
        QString senha;
        QString inicio;
    } casos[] = {
        {Pasta() + QStringLiteral("zeta.pfx"), QStringLiteral("errada"), QStringLiteral("Senha do certificado incorreta: ") + Pasta() + QStringLiteral("zeta.pfx")},
        {Pasta() + QStringLiteral("alfa.P12"), QString(), QStringLiteral("Senha do certificado incorreta: ")},
        {Pasta() + QStringLiteral("nao-existe.pfx"), QStringLiteral("1234"), QStringLiteral("Arquivo do certificado não encontrado: ")},
        {Pasta(), QStringLiteral("1234"), QStringLiteral("Arquivo do certificado não encontrado: ")},
        {Pasta() + QStringLiteral("quebrado.pfx"), QStringLiteral("1234"), QStringLiteral("O arquivo ") + Pasta() + QStringLiteral("quebrado.pfx não é um certificado PKCS#12")},
    };
    for (const auto &c : casos) {
        try {
            SefazLerCertificado(c.arquivo, c.senha);
            // ADD_FAILURE instead of FAIL, so one case that unexpectedly opens does not stop the
            // remaining cases from running.
            ADD_FAILURE() << c.arquivo.toStdString();
        } catch (const ESefazCertificado &e) {
            EXPECT_TRUE(e.Message().startsWith(c.inicio)) << e.what();
        }
    }
}

TEST_F(SefazRepositorio, ListsTheCertificatesThatOpenWithThePassword)
{
    const TSefazRepositorioCertificados repositorio(Pasta());
    // Of the six files only the two that open with "1234" are listed, and the broken, text and
    // other-password files are skipped without an exception. The alfa entry comes before the zeta
    // one.
    const QList<TSefazCertificadoInfo> lista = repositorio.Listar(QStringLiteral("1234"));
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0].Titular, QStringLiteral("ALFA MERCADO LTDA"));
    EXPECT_EQ(lista[0].CNPJ, QStringLiteral("44555666000199"));
    EXPECT_EQ(lista[1].Titular, QStringLiteral("ZETA COMERCIO LTDA"));

    const QList<TSefazCertificadoInfo> outra = repositorio.Listar(QStringLiteral("outra"));
    ASSERT_EQ(outra.size(), 1);
    EXPECT_EQ(outra[0].NumeroSerie, QStringLiteral("3039"));

    // A folder that does not exist yields an empty list rather than an error.
    EXPECT_TRUE(TSefazRepositorioCertificados(Pasta() + QStringLiteral("nada/")).Listar(QStringLiteral("1234")).isEmpty());
}

TEST_F(SefazRepositorio, FindsACertificateAgainByItsSerialNumber)
{
    const TSefazRepositorioCertificados repositorio(Pasta());
    EXPECT_EQ(repositorio.Localizar(QStringLiteral("0a:1b:2c:3d:4e:5f:60"), QStringLiteral("1234")).Arquivo, Pasta() + QStringLiteral("zeta.pfx"));
    EXPECT_EQ(repositorio.Localizar(QStringLiteral("3039"), QStringLiteral("outra")).Titular, QStringLiteral("OUTRA EMPRESA SA"));
    try {
        // Serial "3039" exists but does not open with "1234", so the message adds that the
        // password may be the cause.
        repositorio.Localizar(QStringLiteral("3039"), QStringLiteral("1234"));
        FAIL() << "no exception";
    } catch (const ESefazCertificado &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Certificado de número de série \"3039\" não encontrado em %1 (ou a senha não o abre).").arg(Pasta()));
    }
    // An empty serial number is refused with the same exception type.
    EXPECT_THROW(repositorio.Localizar(QString(), QStringLiteral("1234")), ESefazCertificado);
}

TEST_F(SefazRepositorio, OperatorChoosesThroughTheChooser)
{
    TSefazRepositorioCertificados repositorio(Pasta());
    QList<TSefazCertificadoInfo> mostrados;
    // The chooser gets the list and returns the second serial in lowercase. Selecionar returns it
    // normalised to uppercase, and the list it showed equals what Listar gives for the same
    // password.
    repositorio.Escolha([&](const QList<TSefazCertificadoInfo> &lista) {
        mostrados = lista;
        return lista[1].NumeroSerie.toLower();
    });
    EXPECT_EQ(repositorio.Selecionar(QStringLiteral("1234")), QStringLiteral("0A1B2C3D4E5F60"));
    EXPECT_EQ(mostrados, repositorio.Listar(QStringLiteral("1234")));
}

TEST_F(SefazRepositorio, ChoosingFailsPlainly)
{
    TSefazRepositorioCertificados repositorio(Pasta());
    const auto mensagem = [&](const QString &senha) {
        try {
            repositorio.Selecionar(senha);
        } catch (const ESefazCertificado &e) {
            return e.Message();
        }
        return QStringLiteral("nenhuma exceção");
    };
    // A chooser that returns nothing makes Selecionar throw instead of returning an empty serial.
    repositorio.Escolha([](const QList<TSefazCertificadoInfo> &) { return QString(); });
    EXPECT_EQ(mensagem(QStringLiteral("1234")), QStringLiteral("Nenhum certificado selecionado."));
    // The serial exists but its file does not open with "1234". Unlike Localizar's message, this
    // one does not add the password hint.
    repositorio.Escolha([](const QList<TSefazCertificadoInfo> &) { return QStringLiteral("3039"); });
    EXPECT_EQ(mensagem(QStringLiteral("1234")), QStringLiteral("Certificado de número de série \"3039\" não encontrado em %1.").arg(Pasta()));
    int chamadas = 0;
    // When no certificate opens with the password, Selecionar throws before calling the chooser,
    // which the counter staying at zero proves.
    repositorio.Escolha([&](const QList<TSefazCertificadoInfo> &) { return QString::number(++chamadas); });
    EXPECT_EQ(mensagem(QStringLiteral("nenhuma abre")), QStringLiteral("Nenhum certificado instalado em %1 abre com a senha informada.").arg(Pasta()));
    EXPECT_EQ(chamadas, 0);
}

TEST(SefazCertificado, SerialNumbersCompareWithoutSeparatorsOrCase)
{
    // Spaces around and inside the number and colons are dropped and letters are uppercased, so "
    // 0a:1B 2c " becomes "0A1B2C".
    EXPECT_EQ(SefazNormalizarNumeroSerie(QStringLiteral(" 0a:1B 2c ")), QStringLiteral("0A1B2C"));
}
} // namespace
