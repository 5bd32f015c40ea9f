/*
 * Checks TPluginModeloArquivo's conversions between files, streams, text and base64. Each test
 * works in a fresh temporary folder owned by the fixture. Bytes written with WriteFile are read
 * back through the class, and files the class writes are read with ReadFile, so each check
 * compares against bytes the test built itself. Text passes through a single-byte code page both
 * ways, and ToFile rewrites every line break as CR LF.
 */
#include "client/Plugin.Modelo.Arquivo.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace
{
// Writes bytes to name, replacing any file there. The file closes when QFile leaves scope, so the
// bytes are on disk before the test reads them. ASSERT_TRUE here returns only from this helper,
// not from the calling test.
void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// On a failed open it returns a marker instead of empty bytes. A missing file therefore cannot
// pass a check that expects an empty file, as the empty case of the line-ending table does.
QByteArray ReadFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Builds count bytes that change from one position to the next and are not text, so the round
// trips test arbitrary bytes. The values wrap once i * 7 + 3 passes the range of char.
QByteArray Bytes(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(char(i * 7 + 3));
    return bytes;
}

class PluginModeloArquivoTest : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return FDir.filePath(name); }

    // Made anew for each test and removed with the fixture, so names such as data.bin never clash
    // between tests.
    QTemporaryDir FDir;
};
} // namespace

TEST_F(PluginModeloArquivoTest, FileToBase64IsOneLine)
{
    const QByteArray bytes = Bytes(100);
    WriteFile(Path("data.bin"), bytes);
    const QString base64 = TPluginModeloArquivo::ToBase64(Path("data.bin"));
    // 100 bytes make 34 groups of three, the last one padded, and each group gives four
    // characters: 34 * 4 = 136, with no line breaks added.
    EXPECT_EQ(base64.size(), 136);
    EXPECT_FALSE(base64.contains(u'\r'));
    EXPECT_FALSE(base64.contains(u'\n'));
    EXPECT_EQ(base64, QString::fromLatin1(bytes.toBase64()));
    EXPECT_EQ(TPluginModeloArquivo::Base64ToStream(base64), bytes);
}

TEST_F(PluginModeloArquivoTest, MissingFileFailsWithItsName)
{
    const QString missing = Path("nada.pfx");
    try {
        TPluginModeloArquivo::ToBase64(missing);
        FAIL() << "no exception";
    } catch (const EFileNotFoundException &e) {
        // The message names the full path that was asked for.
        EXPECT_EQ(e.Message(), QStringLiteral("Arquivo %1 não encontrado.").arg(missing));
    }
    EXPECT_THROW(TPluginModeloArquivo::LoadFromFile(missing, true), EFileNotFoundException);
    // A folder is not a file.
    EXPECT_THROW(TPluginModeloArquivo::ToBase64(FDir.path()), EFileNotFoundException);
}

TEST_F(PluginModeloArquivoTest, LoadFromFileKeepsTheNameAndMayDeleteTheFile)
{
    // The four bytes PNG! encode to UE5HIQ==. The kept name is the file's name without its folder.
    WriteFile(Path("logo.png"), "PNG!");
    const TPluginModeloArquivo kept = TPluginModeloArquivo::LoadFromFile(Path("logo.png"), false);
    EXPECT_EQ(kept.fileName, QStringLiteral("logo.png"));
    EXPECT_EQ(kept.content, QStringLiteral("UE5HIQ=="));
    EXPECT_TRUE(QFile::exists(Path("logo.png")));

    const TPluginModeloArquivo taken = TPluginModeloArquivo::LoadFromFile(Path("logo.png"), true);
    // Deleting the source does not change what was loaded, so both models compare equal.
    EXPECT_EQ(taken, kept);
    EXPECT_FALSE(QFile::exists(Path("logo.png")));
}

TEST_F(PluginModeloArquivoTest, TextGoesThroughTheAnsiCodePage)
{
    // A model built from text has no file name. Each of the six characters becomes one byte, the
    // euro sign included, and decode maps them back.
    const TPluginModeloArquivo model = TPluginModeloArquivo::ContentToBase64(QStringLiteral("Ação €"));
    EXPECT_EQ(model.fileName, QString());
    EXPECT_EQ(TPluginModeloArquivo::Base64ToStream(model.content), QByteArray("A\xe7\xe3o \x80"));
    EXPECT_EQ(model.decode(), QStringLiteral("Ação €"));
}

TEST_F(PluginModeloArquivoTest, DecodeJoinsTheLines)
{
    const TPluginModeloArquivo model =
        TPluginModeloArquivo::ContentToBase64(QStringLiteral("<a>\r\n  <b/>\n</a>\r"));
    // Carriage returns and line feeds are dropped with no space in their place, while the two
    // spaces of indentation stay.
    EXPECT_EQ(model.decode(), QStringLiteral("<a>  <b/></a>"));
}

TEST_F(PluginModeloArquivoTest, StreamFromItsCurrentPosition)
{
    QByteArray bytes("0123456789");
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    buffer.seek(4);
    // Only the bytes after position 4 are read, and reading leaves the buffer at its end.
    EXPECT_EQ(TPluginModeloArquivo::StreamToBase64(&buffer), QString::fromLatin1(QByteArray("456789").toBase64()));
    // Now at its end: nothing left.
    EXPECT_EQ(TPluginModeloArquivo::StreamToBase64(&buffer), QString());
    EXPECT_EQ(TPluginModeloArquivo::StreamToBase64(nullptr), QString());

    buffer.seek(0);
    // After rewinding, all ten bytes are loaded. The model gets no file name, since a stream has
    // none.
    const TPluginModeloArquivo model = TPluginModeloArquivo::LoadFromStream(&buffer);
    EXPECT_EQ(model.fileName, QString());
    EXPECT_EQ(TPluginModeloArquivo::Base64ToStream(model.content), bytes);
}

TEST_F(PluginModeloArquivoTest, SaveToFileWritesTheDecodedBytes)
{
    const QByteArray bytes = Bytes(300);
    TPluginModeloArquivo model;
    model.content = TPluginModeloArquivo::BytesToBase64(bytes);
    model.fileName = QStringLiteral("nota.xml");

    model.saveToFile(Path("outro.xml"));
    EXPECT_EQ(ReadFile(Path("outro.xml")), bytes);

    // No name given: the model's own name, relative to the current folder.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(FDir.path()));
    // With no argument the model's fileName is used as given. The current folder is therefore
    // switched to the temporary one and set back right after, before any check can end the test.
    model.saveToFile();
    QDir::setCurrent(previous);
    EXPECT_EQ(ReadFile(Path("nota.xml")), bytes);

    // Replaces an existing file whole.
    TPluginModeloArquivo::Base64ToFile(QStringLiteral("QQ=="), Path("outro.xml"));
    // The 300 bytes are replaced by the single byte A, so the old file is truncated rather than
    // overwritten from its start.
    EXPECT_EQ(ReadFile(Path("outro.xml")), QByteArray("A"));

    // Writing into a folder that does not exist raises EInOutError; the folder is not created.
    EXPECT_THROW(TPluginModeloArquivo::Base64ToFile(QStringLiteral("QQ=="), Path("sem/pasta.xml")), EInOutError);
}

TEST_F(PluginModeloArquivoTest, ToFileWritesAnsiLinesEndedByCrLf)
{
    struct Case
    {
        QString text;
        QByteArray bytes;
    };
    // Every line break form becomes CR LF, and a last line without a break gets one. An ending
    // break is not doubled, and empty text makes an empty file with no break at all.
    const Case cases[] = {
        {"", ""},
        {"uma", "uma\r\n"},
        {"a\nb\r\nc\rd", "a\r\nb\r\nc\r\nd\r\n"},
        {"fim\r\n", "fim\r\n"},
        {"\n\nx", "\r\n\r\nx\r\n"},
        {QStringLiteral("São Paulo"), "S\xe3o Paulo\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TPluginModeloArquivo::ToFile(c.text, Path("texto.txt"));
        EXPECT_EQ(ReadFile(Path("texto.txt")), c.bytes);
    }
}
