/*
 * Turns a file's bytes into text and rebuilds its line breaks. DecodeText checks the byte-order
 * marks in turn and strips the one it finds. Without a mark, it uses a UTF-8 check and falls back
 * to Windows-1252 decoding. ReadTextFileLines reads the whole file through DecodeText and rewrites
 * every line ending as CR LF.
 */
#include "platform/TextFile.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"

#include <QFile>
#include <QStringDecoder>

QString DecodeText(const QByteArray &ABytes)
{
    if (ABytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(ABytes.mid(3));
    if (ABytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(ABytes.mid(2));
    if (ABytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE)(ABytes.mid(2));
    // Pure ASCII passes the UTF-8 check and is read as UTF-8.
    if (IsValidUtf8(ABytes))
        return QString::fromUtf8(ABytes);
    return AnsiDecode(ABytes);
}

QString ReadTextFileLines(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
    const QString text = DecodeText(file.readAll());
    // Lines end at CR LF, LF or a lone CR; each comes back followed by CR LF.
    QString result;
    result.reserve(text.size() + text.size() / 32);
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        result += QStringView(text).mid(start, i - start);
        result += QLatin1String("\r\n");
        // A CR directly followed by LF counts as one break: "a\rb\r\nc" becomes "a\r\nb\r\nc\r\n".
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A last line without a break still gets CR LF. A text ending in a break adds no empty line,
    // and an empty file gives empty text.
    if (start < n) {
        result += QStringView(text).mid(start);
        result += QLatin1String("\r\n");
    }
    return result;
}
