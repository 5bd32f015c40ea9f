/*
 * Checks the platform text helpers: trimming, Windows-1252 encoding and decoding, UTF-8
 * validation, lenient Base64 decoding, and text files read with their encoding found from a mark
 * or from the content. Most expectations compare against fixed values. Base64 decoding is instead
 * compared with QByteArray::fromBase64 on the same text's Latin-1 bytes. ReadTextFileLines is
 * checked on a temporary file for its line endings and for the EFOpenError raised when the file is
 * absent.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

TEST(TextTest, TrimTakesEveryCharacterUpToBlank)
{
    // Every character up to and including the space is trimmed, control characters such as 0x01
    // among them, not only white space.
    EXPECT_EQ(Trim(QStringLiteral("\t\r\n 12.345 \x01")), QStringLiteral("12.345"));
    EXPECT_EQ(TrimLeft(QStringLiteral(" \na ")), QStringLiteral("a "));
    EXPECT_EQ(TrimRight(QStringLiteral(" a\x1f")), QStringLiteral(" a"));
    // A no-break space is not trimmed by the platform, unlike QString::trimmed.
    EXPECT_EQ(Trim(QStringLiteral("\u00a0a")), QStringLiteral("\u00a0a"));
    // Text made only of blanks trims down to empty.
    EXPECT_EQ(Trim(QStringLiteral("   ")), QString());
}

TEST(TextTest, Windows1252RoundTrip)
{
    const QString text = QStringLiteral("Ação € – “ok” ÿ");
    const QByteArray bytes = AnsiEncode(text);
    EXPECT_EQ(bytes, QByteArray("A\xe7\xe3o \x80 \x96 \x93ok\x94 \xff"));
    EXPECT_EQ(AnsiDecode(bytes), text);
    // A character with no byte in the code page is written as a question mark.
    EXPECT_EQ(AnsiEncode(QStringLiteral("日")), QByteArray("?"));
}

TEST(TextTest, Utf8Validity)
{
    EXPECT_TRUE(IsValidUtf8(QStringLiteral("Ação").toUtf8()));
    EXPECT_TRUE(IsValidUtf8(QByteArray("plain")));
    // Latin-1 bytes for accented letters are not valid UTF-8, and a lead byte with no continuation
    // byte is not valid either.
    EXPECT_FALSE(IsValidUtf8(QByteArray("A\xe7\xe3o")));
    EXPECT_FALSE(IsValidUtf8(QByteArray("\xc3")));
    EXPECT_FALSE(IsValidUtf8(QByteArray("\xed\xa0\x80"))); // a surrogate
}

// Read exactly as Qt reads the text's Latin-1 bytes, whatever the text holds.
TEST(TextTest, FromBase64TextReadsAsQtDoes)
{
    // Seven copies of a block holding NUL and high bytes. This is long enough for the Base64 text
    // to span several 76-character MIME lines.
    const QByteArray bytes = QByteArrayLiteral("<NFe>\x00\x01\xfe\xff Ação</NFe>").repeated(7);
    QString mime;
    const QString base64 = QString::fromLatin1(bytes.toBase64());
    // Splits the Base64 into 76-character lines joined by CRLF, the way MIME writes it.
    for (qsizetype i = 0; i < base64.size(); i += 76)
        mime += (i ? QStringLiteral("\r\n") : QString()) + base64.mid(i, 76);
    // The cases cover empty text, padding alone, absent padding, a misplaced '=', white space
    // inside, URL-safe characters, characters beyond Latin-1, MIME text, and MIME text cut short.
    const QString casos[] = {
        QString(),
        QStringLiteral("="),
        QStringLiteral("QQ"),
        QStringLiteral("QQ=="),
        QStringLiteral("QUJD"),
        QStringLiteral("QU=JD"),
        QStringLiteral("Q U\tJ\nD\r\n"),
        QStringLiteral("QUJ-_D"),
        QStringLiteral("QUJ\u00e7D\u20ac\U0001F600RA"),
        QStringLiteral("\u00ff\u0080QUJD"),
        base64,
        mime,
        mime.left(mime.size() - 3),
        QString::fromLatin1(QByteArray::fromHex("00017f80ff41424344")),
    };
    for (const QString &caso : casos)
        EXPECT_EQ(FromBase64Text(caso), QByteArray::fromBase64(caso.toLatin1())) << caso.toStdString();
    // Beyond matching Qt, the MIME form must decode back to the original bytes.
    EXPECT_EQ(FromBase64Text(mime), bytes);
}

#include "platform/Exceptions.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QTemporaryDir>

TEST(TextFileTest, EncodingByMarkOrContent)
{
    // A UTF-8 byte order mark is dropped. Without a mark, valid UTF-8 is read as UTF-8 and
    // anything else as Windows-1252.
    EXPECT_EQ(DecodeText(QByteArray("\xEF\xBB\xBF" "Ação")), QStringLiteral("Ação"));
    EXPECT_EQ(DecodeText(QByteArray("A\xc3\xa7\xc3\xa3o")), QStringLiteral("Ação"));
    EXPECT_EQ(DecodeText(QByteArray("A\xe7\xe3o")), QStringLiteral("Ação"));
    // FF FE marks UTF-16 little-endian. The explicit length of 6 keeps the NUL bytes, where the
    // one-argument constructor would stop at the first NUL.
    EXPECT_EQ(DecodeText(QByteArray("\xFF\xFE" "A\0\xe7\0", 6)), QStringLiteral("Aç"));
}

TEST(TextFileTest, LinesJoinedWithCrLfAndMissingFileRaises)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("f.txt"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // LF, CRLF and a lone CR each end a line.
    file.write("a\nb\r\nc\rd");
    file.close();
    // Every line, the last one included, comes back ending in CRLF.
    EXPECT_EQ(ReadTextFileLines(name), QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
    try {
        ReadTextFileLines(dir.filePath(QStringLiteral("missing.json")));
        // Reached only if no exception was raised.
        FAIL();
    } catch (const EFOpenError &e) {
        // The message begins with the file's path in double quotes.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file \"") + dir.filePath(QStringLiteral("missing.json"))));
    }
}
