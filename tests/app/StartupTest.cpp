#include "AppTestSupport.h"

#include "app/NFCeUtil.Startup.h"

#include <QDir>

namespace
{
struct TStart
{
    int Result = -1;
    QStringList Errors;
    bool LoopRan = false;
};

TStart Start()
{
    TStart start;
    start.Result = RunUtility([&](const QString &AMessage) { start.Errors << AMessage; },
                              [&] {
                                  start.LoopRan = true;
                                  return 0;
                              });
    return start;
}
} // namespace

TEST(NFCeUtilStartupTest, WithoutSettingsTheErrorShowsAndNoWindowRuns)
{
    const TProgramFolder folder;
    const TStart start = Start();
    EXPECT_EQ(start.Result, 1);
    EXPECT_FALSE(start.LoopRan);
    ASSERT_EQ(start.Errors.size(), 1);
    EXPECT_TRUE(start.Errors[0].startsWith(QStringLiteral("Cannot open file \"") + folder.Path()
                                           + QStringLiteral("Carvontel_NFCe_Premise.json\"")));
}

TEST(NFCeUtilStartupTest, UnreachableDatabaseEndsTheRunAfterTheSchemasAreUnpacked)
{
    const TProgramFolder folder;
    folder.WriteSettings(R"({"DatabaseHost": "127.0.0.1,1"})");
    const TStart start = Start();
    EXPECT_EQ(start.Result, 1);
    EXPECT_FALSE(start.LoopRan);
    ASSERT_EQ(start.Errors.size(), 1);
    EXPECT_FALSE(start.Errors[0].isEmpty());
    EXPECT_TRUE(QFile::exists(folder.Path() + QStringLiteral("Plugin/ACBr/Esquemas/vm60/procNFe_v4.00.xsd")));
    EXPECT_FALSE(QFile::exists(folder.Path() + QStringLiteral("Plugin/ACBr/Esquemas/vm60/NFCeEsquemas.zip")));
}
