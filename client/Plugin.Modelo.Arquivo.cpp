/*
 * Converts between files, streams, texts and the Base64 text of the file model. Two local helpers
 * do the file I/O and raise platform exceptions when it fails. The static members chain these
 * helpers with Qt's Base64 codec and the ANSI conversions, while decode and saveToFile work on the
 * model's own content. Text is converted to bytes through AnsiEncode and AnsiDecode; byte input is
 * used unchanged.
 */
#include "client/Plugin.Modelo.Arquivo.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace
{
void WriteBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    // Truncate drops the old bytes, so a shorter new file keeps nothing of the previous one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(Format(QStringLiteral("Cannot create file \"%s\". %s"), fileName,
                                   file.errorString()));
    // A short write counts as a failure: write returning fewer bytes or -1 both differ from the
    // size.
    if (file.write(bytes) != bytes.size())
        throw EInOutError(Format(QStringLiteral("Cannot write file \"%s\". %s"), fileName,
                                 file.errorString()));
}

QByteArray ReadBytes(const QString &fileName)
{
    // Checked before opening, so a missing path, or a folder, raises the not-found error rather
    // than an open error.
    if (!QFileInfo(fileName).isFile())
        throw EFileNotFoundException(Format(QStringLiteral("Arquivo %s não encontrado."), fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(Format(QStringLiteral("Cannot open file \"%s\". %s"), fileName,
                                 file.errorString()));
    return file.readAll();
}
} // namespace

QString TPluginModeloArquivo::BytesToBase64(const QByteArray &bytes)
{
    // Qt's encoder never breaks lines, which is the form the service expects.
    return QString::fromLatin1(bytes.toBase64());
}

void TPluginModeloArquivo::Base64ToFile(const QString &Value, const QString &AFileName)
{
    WriteBytes(AFileName, Base64ToStream(Value));
}

QByteArray TPluginModeloArquivo::Base64ToStream(const QString &Value)
{
    // Qt's default decoding skips characters outside the alphabet instead of failing, so malformed
    // input yields bytes rather than an exception.
    return QByteArray::fromBase64(Value.toLatin1());
}

TPluginModeloArquivo TPluginModeloArquivo::ContentToBase64(const QString &Content)
{
    TPluginModeloArquivo result;
    result.content = BytesToBase64(AnsiEncode(Content));
    return result;
}

TPluginModeloArquivo TPluginModeloArquivo::LoadFromFile(const QString &AFileName, bool bDeleteFile)
{
    TPluginModeloArquivo result;
    // The file is read before the delete, so a failed read raises and leaves the file in place.
    result.content = ToBase64(AFileName);
    result.fileName = QFileInfo(AFileName).fileName();
    if (bDeleteFile)
        QFile::remove(AFileName);
    return result;
}

TPluginModeloArquivo TPluginModeloArquivo::LoadFromStream(QIODevice *Value)
{
    TPluginModeloArquivo result;
    result.content = StreamToBase64(Value);
    return result;
}

QString TPluginModeloArquivo::StreamToBase64(QIODevice *Value)
{
    // A null stream gives an empty string instead of an error.
    if (!Value)
        return QString();
    return BytesToBase64(Value->readAll());
}

QString TPluginModeloArquivo::ToBase64(const QString &AFileName)
{
    return BytesToBase64(ReadBytes(AFileName));
}

void TPluginModeloArquivo::ToFile(const QString &Value, const QString &AFileName)
{
    // One line per line of Value, whatever break it used; a final break adds no empty line.
    QString text;
    // The extra 2 covers a single line getting its CR LF; longer inputs may still grow the buffer.
    text.reserve(Value.size() + 2);
    qsizetype i = 0;
    // Example: "a\r\nb\rc\n" gives the lines "a", "b" and "c", each followed by CR LF; an empty
    // Value writes an empty file.
    while (i < Value.size()) {
        qsizetype e = i;
        while (e < Value.size() && Value[e] != u'\r' && Value[e] != u'\n')
            ++e;
        text += QStringView(Value).mid(i, e - i);
        text += QStringLiteral("\r\n");
        // CR is consumed before LF, so a CR LF pair is one break, while an LF CR pair counts as
        // two and adds an empty line.
        if (e < Value.size() && Value[e] == u'\r')
            ++e;
        if (e < Value.size() && Value[e] == u'\n')
            ++e;
        i = e;
    }
    WriteBytes(AFileName, AnsiEncode(text));
}

QString TPluginModeloArquivo::decode() const
{
    QString text = AnsiDecode(Base64ToStream(content));
    // Lines are joined with nothing between them, so "a\r\nb" decodes to "ab".
    text.remove(u'\n');
    text.remove(u'\r');
    return text;
}

void TPluginModeloArquivo::saveToFile(const QString &AFileName) const
{
    // The model's own fileName is used only when no name is given.
    Base64ToFile(content, AFileName.isEmpty() ? fileName : AFileName);
}
