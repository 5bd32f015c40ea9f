/*
 * Tests the table of NFC-e consultation service addresses by state and environment. It checks the
 * shipped table from Padrao for chosen states, that it covers all 27 states in both environments,
 * and the error when a state has no address. It also checks tables read from CSV text with
 * FromCsv. Localizar returns empty text on a miss, while Url throws ESefazEndereco with a message
 * naming the state and environment.
 */
#include <gtest/gtest.h>

#include "platform/sefaz/SefazEnderecos.h"

namespace
{
// Production and homologation addresses shared by the states that SVRS serves, so several cases
// below expect the same value.
const QString Svrs1 = QStringLiteral("https://nfce.svrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx");
const QString Svrs2 = QStringLiteral("https://nfce-homologacao.svrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx");

// One parameter: the state as a caller might type it, the environment, and the address the table
// must give.
struct Caso
{
    const char *uf;
    TSefazAmbiente ambiente;
    QString url;
};

// gtest calls this to label each parameter in its output as the state and the SefazTpAmb code
// joined by a slash, instead of printing raw bytes.
void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.uf << '/' << SefazTpAmb(c.ambiente);
}

class EnderecoPadrao : public ::testing::TestWithParam<Caso>
{
};

TEST_P(EnderecoPadrao, ShippedTableGivesTheStatesAddress)
{
    const Caso &c = GetParam();
    // Url is used rather than Localizar, so a missing entry shows up as an exception and not just
    // a wrong address.
    EXPECT_EQ(TSefazEnderecos::Padrao().Url(QString::fromLatin1(c.uf), c.ambiente), c.url);
}

INSTANTIATE_TEST_SUITE_P(
    Csv, EnderecoPadrao,
    ::testing::Values(
        Caso{"SP", TSefazAmbiente::taProducao, QStringLiteral("https://nfce.fazenda.sp.gov.br/ws/NFeConsultaProtocolo4.asmx")},
        Caso{"SP", TSefazAmbiente::taHomologacao, QStringLiteral("https://homologacao.nfce.fazenda.sp.gov.br/ws/NFeConsultaProtocolo4.asmx")},
        Caso{"AM", TSefazAmbiente::taProducao, QStringLiteral("https://nfce.sefaz.am.gov.br/nfce-services/services/NfeConsulta4")},
        Caso{"MG", TSefazAmbiente::taHomologacao, QStringLiteral("https://hnfce.fazenda.mg.gov.br/nfce/services/NFeConsultaProtocolo4")},
        Caso{"PR", TSefazAmbiente::taProducao, QStringLiteral("https://nfce.sefa.pr.gov.br/nfce/NFeConsultaProtocolo4")},
        Caso{"GO", TSefazAmbiente::taHomologacao, QStringLiteral("https://homolog.sefaz.go.gov.br/nfe/services/NFeConsultaProtocolo4")},
        Caso{"MS", TSefazAmbiente::taProducao, QStringLiteral("https://nfce.sefaz.ms.gov.br/ws/NFeConsultaProtocolo4")},
        Caso{"MT", TSefazAmbiente::taHomologacao, QStringLiteral("https://homologacao.sefaz.mt.gov.br/nfcews/services/NfeConsulta4")},
        Caso{"RS", TSefazAmbiente::taProducao, QStringLiteral("https://nfce.sefazrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx")},
        // States served by SVRS share its addresses; the state is matched regardless of case and blanks.
        Caso{"AC", TSefazAmbiente::taProducao, Svrs1}, Caso{"RJ", TSefazAmbiente::taHomologacao, Svrs2},
        Caso{"ba", TSefazAmbiente::taProducao, Svrs1}, Caso{" TO ", TSefazAmbiente::taHomologacao, Svrs2}));

TEST(SefazEnderecos, ShippedTableCoversEveryStateInBothEnvironments)
{
    const TSefazEnderecos tabela = TSefazEnderecos::Padrao();
    const QStringList ufs = tabela.UFs();
    // Localizar is used in the loop so that a missing entry fails that one check instead of
    // throwing out of the test.
    EXPECT_EQ(ufs.size(), 27);
    for (const QString &uf : ufs) {
        EXPECT_TRUE(tabela.Localizar(uf, TSefazAmbiente::taProducao).startsWith(QLatin1String("https://"))) << uf.toStdString();
        EXPECT_TRUE(tabela.Localizar(uf, TSefazAmbiente::taHomologacao).startsWith(QLatin1String("https://"))) << uf.toStdString();
    }
}

TEST(SefazEnderecos, StateWithoutAddressFailsWithAClearMessage)
{
    const TSefazEnderecos tabela = TSefazEnderecos::Padrao();
    // Localizar reports an unknown state with empty text, whereas Url throws.
    EXPECT_TRUE(tabela.Localizar(QStringLiteral("XX"), TSefazAmbiente::taProducao).isEmpty());
    try {
        tabela.Url(QStringLiteral("XX"), TSefazAmbiente::taProducao);
        FAIL() << "no exception";
    } catch (const ESefazEndereco &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Não há endereço do serviço de consulta da NFC-e para a UF \"XX\" em produção."));
    }
    try {
        // An empty state still gets a message, with empty quotes, and the environment is named in
        // Portuguese as homologação.
        tabela.Url(QString(), TSefazAmbiente::taHomologacao);
        FAIL() << "no exception";
    } catch (const ESefazEndereco &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Não há endereço do serviço de consulta da NFC-e para a UF \"\" em homologação."));
    }
}

TEST(SefazEnderecos, OwnTableHasOnlyItsOwnAddresses)
{
    // A table with the uf,autorizador,tpAmb,url header, CRLF line ends and a trailing blank line.
    // Its single row, tpAmb 2, is found for homologation only. No shipped addresses are merged in,
    // so SP production and RJ both throw.
    const TSefazEnderecos tabela = TSefazEnderecos::FromCsv("uf,autorizador,tpAmb,url\r\nSP,SP,2,https://127.0.0.1:4443/ws\r\n\r\n");
    EXPECT_EQ(tabela.Url(QStringLiteral("sp"), TSefazAmbiente::taHomologacao), QStringLiteral("https://127.0.0.1:4443/ws"));
    EXPECT_THROW(tabela.Url(QStringLiteral("SP"), TSefazAmbiente::taProducao), ESefazEndereco);
    EXPECT_THROW(tabela.Url(QStringLiteral("RJ"), TSefazAmbiente::taHomologacao), ESefazEndereco);
}

TEST(SefazEnderecos, UnreadableLineIsRefused)
{
    // A tpAmb of 3, and a row missing its url field, each make FromCsv throw rather than skip the
    // line.
    EXPECT_THROW(TSefazEnderecos::FromCsv("uf,autorizador,tpAmb,url\nSP,SP,3,https://x\n"), ESefazEndereco);
    EXPECT_THROW(TSefazEnderecos::FromCsv("uf,autorizador,tpAmb,url\nSP,SP,1\n"), ESefazEndereco);
}
} // namespace
