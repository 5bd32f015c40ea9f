/*
 * Tests for the root client: the defaults of a new client, setters that chain, and an auth URL
 * that falls back to the base URL while it is blank. They also cover the one setter that sets all
 * five environments, the family that is made lazily, and optional event callbacks. The computer
 * name is checked as read from the environment or the host and as kept per client, along with
 * FormatJSON's pretty printing. TEnvironmentGuard puts COMPUTERNAME back after each test that
 * changes it, so later tests in the same process see the value they started with.
 */
#include "client/Carvontel.Client.Auth.h"
#include "client/Carvontel.Client.h"
#include "client/Carvontel.Utils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

namespace
{
// Short aliases that keep the case tables below readable.
const TCVAmbiente taProducao = TCVAmbiente::taProducao;
const TCVAmbiente taHomologacao = TCVAmbiente::taHomologacao;

// Restores an environment variable when the test ends.
class TEnvironmentGuard
{
public:
    // Records the value and, separately, whether the variable existed, because qgetenv gives an
    // empty array both for an unset variable and for one set to empty.
    explicit TEnvironmentGuard(const char *AName)
        : FName(AName)
        , FSaved(qgetenv(AName))
        , FWasSet(qEnvironmentVariableIsSet(AName))
    {
    }
    ~TEnvironmentGuard()
    {
        // An unset variable is unset again rather than restored as empty, so code that tests for
        // presence behaves as before.
        if (FWasSet)
            qputenv(FName, FSaved);
        else
            qunsetenv(FName);
    }

private:
    const char *FName;
    QByteArray FSaved;
    bool FWasSet;
};
} // namespace

TEST(CarvontelClientTest, DefaultsOfANewClient)
{
    TCarvontelClient client;
    EXPECT_EQ(client.IdEmpresa(), "");
    EXPECT_EQ(client.Timeout(), 120000);
    EXPECT_EQ(client.ProxyHost(), "");
    EXPECT_EQ(client.ProxyPort(), 0);
    EXPECT_EQ(client.ProxyUsername(), "");
    EXPECT_EQ(client.ProxyPassword(), "");
    EXPECT_EQ(client.AmbienteMDe(), taHomologacao);
    EXPECT_EQ(client.AmbienteNFe(), taHomologacao);
    EXPECT_EQ(client.AmbienteNFCe(), taHomologacao);
    EXPECT_EQ(client.AmbienteNFSe(), taHomologacao);
    EXPECT_EQ(client.AmbienteReinf(), taHomologacao);
    EXPECT_EQ(client.AuthType(), TCVAuthType::atToken);
    EXPECT_EQ(client.AuthUrl(), "");
    EXPECT_EQ(client.BaseUrl(), "");
    // With no name given, the client reports the executable's file name. The next line ties it to
    // this test binary's target name.
    EXPECT_EQ(client.NomeSistema(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_EQ(client.NomeSistema(), "test_carvontel_client");
    EXPECT_EQ(client.VersaoSistema(), "");
    // Unset callbacks test false, which is what lets the Execute methods skip them.
    EXPECT_FALSE(client.OnRequest());
    EXPECT_FALSE(client.OnResponse());
    EXPECT_FALSE(client.GetOnError());
}

// Each setter must return the same client and be readable through its getter. Each environment
// check also looks at the next environment in the cycle MDe, NFe, NFCe, NFSe, Reinf, back to MDe,
// to show a setter writes only its own field.
TEST(CarvontelClientTest, EverySetterChainsAndItsGetterReadsTheValue)
{
    struct Case
    {
        const char *name;
        std::function<TCarvontelClient &(TCarvontelClient &)> set;
        std::function<bool(const TCarvontelClient &)> check;
    };
    const Case cases[] = {
        {"IdEmpresa", [](auto &c) -> auto & { return c.IdEmpresa("abc"); },
         [](const auto &c) { return c.IdEmpresa() == "abc"; }},
        {"Timeout", [](auto &c) -> auto & { return c.Timeout(5000); }, [](const auto &c) { return c.Timeout() == 5000; }},
        {"ProxyHost", [](auto &c) -> auto & { return c.ProxyHost("proxy.local"); },
         [](const auto &c) { return c.ProxyHost() == "proxy.local"; }},
        {"ProxyPort", [](auto &c) -> auto & { return c.ProxyPort(3128); },
         [](const auto &c) { return c.ProxyPort() == 3128; }},
        {"ProxyUsername", [](auto &c) -> auto & { return c.ProxyUsername("u"); },
         [](const auto &c) { return c.ProxyUsername() == "u"; }},
        {"ProxyPassword", [](auto &c) -> auto & { return c.ProxyPassword("p"); },
         [](const auto &c) { return c.ProxyPassword() == "p"; }},
        {"AmbienteMDe", [](auto &c) -> auto & { return c.AmbienteMDe(taProducao); },
         [](const auto &c) { return c.AmbienteMDe() == taProducao && c.AmbienteNFe() == taHomologacao; }},
        {"AmbienteNFe", [](auto &c) -> auto & { return c.AmbienteNFe(taProducao); },
         [](const auto &c) { return c.AmbienteNFe() == taProducao && c.AmbienteNFCe() == taHomologacao; }},
        {"AmbienteNFCe", [](auto &c) -> auto & { return c.AmbienteNFCe(taProducao); },
         [](const auto &c) { return c.AmbienteNFCe() == taProducao && c.AmbienteNFSe() == taHomologacao; }},
        {"AmbienteNFSe", [](auto &c) -> auto & { return c.AmbienteNFSe(taProducao); },
         [](const auto &c) { return c.AmbienteNFSe() == taProducao && c.AmbienteReinf() == taHomologacao; }},
        {"AmbienteReinf", [](auto &c) -> auto & { return c.AmbienteReinf(taProducao); },
         [](const auto &c) { return c.AmbienteReinf() == taProducao && c.AmbienteMDe() == taHomologacao; }},
        {"AuthType", [](auto &c) -> auto & { return c.AuthType(TCVAuthType::atBasic); },
         [](const auto &c) { return c.AuthType() == TCVAuthType::atBasic; }},
        {"AuthUrl", [](auto &c) -> auto & { return c.AuthUrl("http://auth/"); },
         [](const auto &c) { return c.AuthUrl() == "http://auth/"; }},
        {"BaseUrl", [](auto &c) -> auto & { return c.BaseUrl("http://base/"); },
         [](const auto &c) { return c.BaseUrl() == "http://base/"; }},
        {"NomeSistema", [](auto &c) -> auto & { return c.NomeSistema("NFCeUtil.exe"); },
         [](const auto &c) { return c.NomeSistema() == "NFCeUtil.exe"; }},
        {"VersaoSistema", [](auto &c) -> auto & { return c.VersaoSistema("1.2.3"); },
         [](const auto &c) { return c.VersaoSistema() == "1.2.3"; }},
        {"OnRequest", [](auto &c) -> auto & { return c.OnRequest([](const QString &) {}); },
         [](const auto &c) { return bool(c.OnRequest()); }},
        {"OnResponse", [](auto &c) -> auto & { return c.OnResponse([](const QString &) {}); },
         [](const auto &c) { return bool(c.OnResponse()); }},
        {"OnError", [](auto &c) -> auto & { return c.OnError([](EKTRestException &) {}); },
         [](const auto &c) { return bool(c.GetOnError()); }},
    };
    for (const Case &item : cases) {
        // A fresh client per case keeps one setter's value from passing another case's check.
        TCarvontelClient client;
        // Comparing addresses proves the setter returns the client itself rather than a copy,
        // which is what makes chains such as BaseUrl(...).AuthUrl(...) act on one object.
        EXPECT_EQ(&item.set(client), &client) << item.name;
        EXPECT_TRUE(item.check(client)) << item.name;
    }
}

TEST(CarvontelClientTest, AuthUrlFallsBackToBaseUrlWhileBlank)
{
    struct Case
    {
        QString authUrl;
        QString expected;
    };
    // Blank means empty or only whitespace, such as "\t\r\n ", and it yields the base URL. A value
    // with any other character is returned untrimmed.
    const Case cases[] = {
        {"", "http://base/"},
        {"   ", "http://base/"},
        {"\t\r\n ", "http://base/"},
        {"http://auth/", "http://auth/"},
        {" http://auth/ ", " http://auth/ "}, // not blank: returned as it was given
    };
    for (const Case &item : cases) {
        TCarvontelClient client;
        client.BaseUrl("http://base/").AuthUrl(item.authUrl);
        EXPECT_EQ(client.AuthUrl(), item.expected) << item.authUrl.toStdString();
    }
}

// AmbienteCarvontel writes all five environments at once. Changing NFCe afterwards leaves the
// other four at production, so they are five separate fields.
TEST(CarvontelClientTest, AmbienteCarvontelSetsAllFiveAndEachStaysItsOwn)
{
    TCarvontelClient client;
    EXPECT_EQ(&client.AmbienteCarvontel(taProducao), &client);
    EXPECT_EQ(client.AmbienteMDe(), taProducao);
    EXPECT_EQ(client.AmbienteNFe(), taProducao);
    EXPECT_EQ(client.AmbienteNFCe(), taProducao);
    EXPECT_EQ(client.AmbienteNFSe(), taProducao);
    EXPECT_EQ(client.AmbienteReinf(), taProducao);

    client.AmbienteNFCe(taHomologacao);
    EXPECT_EQ(client.AmbienteNFCe(), taHomologacao);
    EXPECT_EQ(client.AmbienteMDe(), taProducao);
    EXPECT_EQ(client.AmbienteNFe(), taProducao);
    EXPECT_EQ(client.AmbienteNFSe(), taProducao);
    EXPECT_EQ(client.AmbienteReinf(), taProducao);
}

TEST(CarvontelClientTest, FamiliesAreMadeOnceOnFirstUse)
{
    TCarvontelClient client;
    // A second call must return the same object, so state kept in the family survives between
    // calls.
    TCarvontelClientAuth &auth = client.Auth();
    EXPECT_EQ(&client.Auth(), &auth);
}

TEST(CarvontelClientTest, EventsAreCalledOnlyWhenSet)
{
    TCarvontelClient client;
    // Built with status code, status text and body; the handler below reads back the 404.
    EKTRestException error(404, "Not Found", "{}");
    // Nothing set: nothing happens.
    client.ExecuteOnRequest("a");
    client.ExecuteOnResponse("b");
    // With no callbacks set, these calls must neither fail nor throw.
    client.ExecuteOnError(error);

    QStringList seen;
    client.OnRequest([&](const QString &v) { seen << "request " + v; })
        .OnResponse([&](const QString &v) { seen << "response " + v; })
        .OnError([&](EKTRestException &e) { seen << "error " + QString::number(e.StatusCode()); });
    client.ExecuteOnRequest("a");
    client.ExecuteOnResponse("b");
    client.ExecuteOnError(error);
    // Each callback gets the argument it was executed with, in call order.
    EXPECT_EQ(seen, QStringList({"request a", "response b", "error 404"}));
}

TEST(CarvontelClientTest, ComputerNameComesFromTheEnvironmentFirst)
{
    TEnvironmentGuard guard("COMPUTERNAME");
    // This value is 21 characters and comes back whole. Only the host-name fallback is cut to 15
    // characters.
    qputenv("COMPUTERNAME", "CAIXA-LOJA-0001-EXTRA");
    // Taken as it is: only the name that the system reports is cut.
    EXPECT_EQ(NomeComputador(), "CAIXA-LOJA-0001-EXTRA");

    qunsetenv("COMPUTERNAME");
    // Without the variable, the name is the machine host name's first 15 characters.
    EXPECT_EQ(NomeComputador(), QSysInfo::machineHostName().left(15));
    EXPECT_LE(NomeComputador().size(), 15);
}

TEST(CarvontelClientTest, ComputerNameIsLookedUpOnceItIsKnown)
{
    TEnvironmentGuard guard("COMPUTERNAME");
    qputenv("COMPUTERNAME", "CAIXA-01");
    TCarvontelClient client;
    // The first read fixes the name for this client. A changed variable is seen only by a client
    // made afterwards.
    EXPECT_EQ(client.NomeDoComputador(), "CAIXA-01");
    qputenv("COMPUTERNAME", "CAIXA-02");
    EXPECT_EQ(client.NomeDoComputador(), "CAIXA-01");
    EXPECT_EQ(TCarvontelClient().NomeDoComputador(), "CAIXA-02");
}

// FormatJSON indents by four spaces, keeps member order ("b" before "a") and keeps number spelling
// ("2.50") and escapes. Brackets inside strings are left alone, and an empty object stays on one
// line. Text whose top level is not an object or array, or that is empty or cut short, gives no
// value.
TEST(CarvontelClientTest, FormatJSONKeepsOrderAndSpelling)
{
    struct Case
    {
        QString text;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {R"({"b":1,"a":[1, 2.50],"c":{}})",
         "{\n    \"b\": 1,\n    \"a\": [\n        1,\n        2.50\n    ],\n    \"c\": {}\n}"},
        {R"( [ {"x" : "a, {b}: [c]"} , [] ] )",
         "[\n    {\n        \"x\": \"a, {b}: [c]\"\n    },\n    []\n]"},
        {R"({"q":"say \"hi\" \\ ok","n":null,"t":true})",
         "{\n    \"q\": \"say \\\"hi\\\" \\\\ ok\",\n    \"n\": null,\n    \"t\": true\n}"},
        {R"({"acento":"José"})", "{\n    \"acento\": \"José\"\n}"},
        {"{}", "{}"},
        {"<html></html>", std::nullopt},
        {"42", std::nullopt},
        {R"("text")", std::nullopt},
        {"", std::nullopt},
        {R"({"a":)", std::nullopt},
    };
    for (const Case &item : cases)
        EXPECT_EQ(FormatJSON(item.text), item.expected) << item.text.toStdString();
}
