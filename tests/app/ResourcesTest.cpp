#include "AppTestSupport.h"

#include "client/Carvontel.Components.Crypto.CipherKit.h"
#include "platform/Exceptions.h"

#include <QJsonDocument>
#include <QMetaProperty>

TEST(NFCeUtilResourcesTest, FileOverDefaultsWithPasswordsDeciphered)
{
    const TProgramFolder folder;
    folder.WriteSettings("{\r\n  \"DatabaseHost\": \"sql01\",\r\n  \"DatabasePassword\": \"" + Enciphered(QStringLiteral("s3nh@"))
                         + "\",\r\n  \"ProxyHost\": \"proxy.local\",\r\n  \"ProxyPort\": 3128,\r\n  \"ProxyPassword\": \""
                         + Enciphered(QStringLiteral("px")) + "\"\r\n}\r\n");
    const TNFCeUtilResources &settings = TNFCeUtilResources::GetInstance();
    EXPECT_EQ(settings.DatabaseHost, QStringLiteral("sql01"));
    EXPECT_EQ(settings.DatabasePassword, QStringLiteral("s3nh@"));
    EXPECT_EQ(settings.ProxyHost, QStringLiteral("proxy.local"));
    EXPECT_EQ(settings.ProxyPort, 3128);
    EXPECT_EQ(settings.ProxyPassword, QStringLiteral("px"));
    // Everything the file leaves out keeps its default.
    EXPECT_EQ(settings.DatabaseAlias, QStringLiteral("CARVONTEL_PRATO"));
    EXPECT_EQ(settings.DatabaseUsername, QStringLiteral("sa"));
    EXPECT_EQ(settings.DatabasePort, 0);
    EXPECT_TRUE(settings.CarvontelCloud.startsWith(QStringLiteral("https://")));
    EXPECT_EQ(&TNFCeUtilResources::GetInstance(), &settings);
}

TEST(NFCeUtilResourcesTest, EmptyTextsAndZerosKeepTheDefaults)
{
    const TProgramFolder folder;
    folder.WriteSettings(R"({"DatabaseAlias": "", "DatabaseUsername": "", "ProxyPort": 0, "DatabaseHost": "h"})");
    const TNFCeUtilResources &settings = TNFCeUtilResources::GetInstance();
    EXPECT_EQ(settings.DatabaseAlias, QStringLiteral("CARVONTEL_PRATO"));
    EXPECT_EQ(settings.DatabaseUsername, QStringLiteral("sa"));
    EXPECT_EQ(settings.DatabaseHost, QStringLiteral("h"));
    // The built-in password goes through the decipher step like a stored one.
    EXPECT_EQ(settings.DatabasePassword,
              TCarvontelComponentsCryptoCipherKit::New()->Decrypt(QStringLiteral("QUARTOVELAMIN")));
}

TEST(NFCeUtilResourcesTest, TextThatIsNotJsonLeavesTheDefaults)
{
    const TProgramFolder folder;
    folder.WriteSettings("DatabaseHost = x");
    EXPECT_EQ(TNFCeUtilResources::GetInstance().DatabaseHost, QStringLiteral("localhost"));
    const TProgramFolder other;
    other.WriteSettings("{}");
    EXPECT_EQ(TNFCeUtilResources::GetInstance().DatabaseAlias, QStringLiteral("CARVONTEL_PRATO"));
}

TEST(NFCeUtilResourcesTest, FailedReadKeepsNoObjectAndTheNextUseReadsAgain)
{
    const TProgramFolder folder;
    EXPECT_THROW(TNFCeUtilResources::GetInstance(), EFOpenError);
    folder.WriteSettings(R"([1, 2])");
    EXPECT_THROW(TNFCeUtilResources::GetInstance(), EInvalidCast);
    folder.WriteSettings(R"({"DatabaseHost": "again"})");
    EXPECT_EQ(TNFCeUtilResources::GetInstance().DatabaseHost, QStringLiteral("again"));
}

TEST(NFCeUtilResourcesTest, FoldersAndObjectOperations)
{
    const TProgramFolder folder;
    folder.WriteSettings(R"({"DatabaseHost": "h"})");
    EXPECT_EQ(TNFCeUtilResources::AppPath(), folder.Path());
    EXPECT_EQ(TNFCeUtilResources::PathEmpresas(), folder.Path() + QStringLiteral("Plugin/Carvontel/Conf/Empresas/"));
    const QJsonObject json = TNFCeUtilResources::GetInstance().ToJSONObject();
    EXPECT_EQ(json.value(QStringLiteral("DatabaseHost")).toString(), QStringLiteral("h"));
    EXPECT_FALSE(json.contains(QStringLiteral("DatabasePort")));
}

namespace
{
// Every property of the settings object, by name, as the settings object holds it.
QVariantMap Valores(const TNFCeUtilResources &ASettings)
{
    QVariantMap valores;
    const QMetaObject &meta = TNFCeUtilResources::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        valores.insert(QString::fromLatin1(meta.property(i).name()), meta.property(i).readOnGadget(&ASettings));
    return valores;
}
} // namespace

// The sample settings file of the documentation names every member the program reads, with its
// default, and its password in the enciphered form a settings file holds.
TEST(NFCeUtilResourcesTest, SampleSettingsFileHoldsEveryMemberWithItsDefault)
{
    QFile sample(QStringLiteral(NFCEUTIL_SAMPLE_SETTINGS));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray text = sample.readAll();
    const QJsonObject membros = QJsonDocument::fromJson(text).object();

    const TProgramFolder defaults;
    defaults.WriteSettings("{}");
    const QVariantMap padrao = Valores(TNFCeUtilResources::GetInstance());
    EXPECT_EQ(QStringList(membros.keys()), QStringList(padrao.keys()));

    const TProgramFolder folder;
    folder.WriteSettings(text);
    const TNFCeUtilResources &settings = TNFCeUtilResources::GetInstance();
    EXPECT_EQ(Valores(settings), padrao);
    // The stored password is what the cipher of existing installations deciphers.
    const QString guardada = membros.value(QStringLiteral("DatabasePassword")).toString();
    EXPECT_EQ(guardada, QStringLiteral("QUARTOVELAMIN"));
    EXPECT_EQ(settings.DatabasePassword, TCarvontelComponentsCryptoCipherKit::New()->Decrypt(guardada));
    EXPECT_EQ(settings.DatabasePassword, QStringLiteral("$ô8ï×„XßÓ"));
    EXPECT_EQ(settings.ProxyPassword, QString());
}
