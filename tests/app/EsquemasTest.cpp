/*
 * Tests the unpacking of the bundled XSD schemas into the program folder, and the lookup of
 * version strings by the default locale's language.
 */
#include "AppTestSupport.h"

#include "app/NFCeUtil.Resources.Esquemas.h"
#include "app/NFCeUtil.Version.h"

#include <QDir>

TEST(NFCeUtilResourcesEsquemasTest, UnpacksEverySchemaAndRemovesTheArchive)
{
    const TProgramFolder folder;
    folder.WriteSettings("{}");
    // Config unpacks into Plugin/ACBr/Esquemas/vm60/ under the program folder. The listing must
    // equal the source folder's, with the zip gone and one schema identical byte for byte.
    TNFCeUtilResourcesEsquemas::Config();
    const QDir pasta(folder.Path() + QStringLiteral("Plugin/ACBr/Esquemas/vm60/"));
    // Every file the program carries, and nothing else.
    const QStringList esquemas = pasta.entryList(QDir::Files);
    EXPECT_EQ(esquemas, QDir(QStringLiteral(NFCEUTIL_ESQUEMAS_DIR)).entryList(QDir::Files));
    EXPECT_TRUE(esquemas.contains(QStringLiteral("consSitNFe_v4.00.xsd")));
    EXPECT_FALSE(pasta.exists(QStringLiteral("NFCeEsquemas.zip")));
    QFile original(QStringLiteral(NFCEUTIL_ESQUEMAS_DIR "/procNFe_v4.00.xsd"));
    QFile unpacked(pasta.filePath(QStringLiteral("procNFe_v4.00.xsd")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    ASSERT_TRUE(unpacked.open(QIODevice::ReadOnly));
    EXPECT_EQ(unpacked.readAll(), original.readAll());
}

TEST(NFCeUtilResourcesEsquemasTest, FailuresAreSwallowed)
{
    // No settings file: the unpacking stops quietly and nothing is written.
    const TProgramFolder folder;
    EXPECT_NO_THROW(TNFCeUtilResourcesEsquemas::Config());
    EXPECT_FALSE(QDir(folder.Path() + QStringLiteral("Plugin")).exists());
    // A program folder where nothing can be written.
    folder.WriteSettings("{}");
    // With the folder read-only for its owner, Config must still not throw. The permissions are
    // restored afterwards so the folder is writable again.
    QFile::setPermissions(folder.Path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_NO_THROW(TNFCeUtilResourcesEsquemas::Config());
    QFile::setPermissions(folder.Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The same keys give different values under Brazilian Portuguese and US English, and an unknown
// key gives an empty string. The default locale is reset to C so that later tests do not inherit
// it.
TEST(NFCeUtilVersionTest, BlockOfTheUserLanguage)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(GetVersionInfoValue(QStringLiteral("ProductName")), QStringLiteral("Carvontel Utilitario"));
    EXPECT_EQ(GetVersionInfoValue(QStringLiteral("FileVersion")), QStringLiteral("12.1.2607.2"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(GetVersionInfoValue(QStringLiteral("ProductName")), QStringLiteral("Carvontel_NFCe_Premise_Util"));
    EXPECT_EQ(GetVersionInfoValue(QStringLiteral("FileVersion")), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(GetVersionInfoValue(QStringLiteral("Nothing")), QString());
    QLocale::setDefault(QLocale::c());
}
