#include "platform/Text.h"

#include <gtest/gtest.h>

TEST(TextTest, TrimTakesEveryCharacterUpToBlank)
{
    EXPECT_EQ(Trim(QStringLiteral("\t\r\n 12.345 \x01")), QStringLiteral("12.345"));
    EXPECT_EQ(TrimLeft(QStringLiteral(" \na ")), QStringLiteral("a "));
    EXPECT_EQ(TrimRight(QStringLiteral(" a\x1f")), QStringLiteral(" a"));
    // A no-break space is not trimmed by the platform, unlike QString::trimmed.
    EXPECT_EQ(Trim(QStringLiteral("\u00a0a")), QStringLiteral("\u00a0a"));
    EXPECT_EQ(Trim(QStringLiteral("   ")), QString());
}

TEST(TextTest, Windows1252RoundTrip)
{
    const QString text = QStringLiteral("Ação € – “ok” ÿ");
    const QByteArray bytes = AnsiEncode(text);
    EXPECT_EQ(bytes, QByteArray("A\xe7\xe3o \x80 \x96 \x93ok\x94 \xff"));
    EXPECT_EQ(AnsiDecode(bytes), text);
    EXPECT_EQ(AnsiEncode(QStringLiteral("日")), QByteArray("?"));
}

TEST(TextTest, Utf8Validity)
{
    EXPECT_TRUE(IsValidUtf8(QStringLiteral("Ação").toUtf8()));
    EXPECT_TRUE(IsValidUtf8(QByteArray("plain")));
    EXPECT_FALSE(IsValidUtf8(QByteArray("A\xe7\xe3o")));
    EXPECT_FALSE(IsValidUtf8(QByteArray("\xc3")));
    EXPECT_FALSE(IsValidUtf8(QByteArray("\xed\xa0\x80"))); // a surrogate
}
