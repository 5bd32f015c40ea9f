/*
 * Two helpers: the computer's name and a re-layout of JSON text. NomeComputador prefers the
 * COMPUTERNAME variable and falls back to the host name capped at 15 characters. FormatJSON first
 * lets Qt's parser accept or reject the text. It then walks the original characters, copying
 * strings verbatim and adding line breaks and indentation at brackets and commas, so nothing is
 * reordered or re-spelled.
 */
#include "client/Carvontel.Utils.h"

#include <QJsonDocument>
#include <QSysInfo>
#include <QtGlobal>

namespace
{
// Windows gave the name through a buffer of 16 characters, the terminator included.
constexpr qsizetype kMaxComputerName = 15;

bool IsJsonBlank(QChar c)
{
    // These are the four whitespace characters JSON allows between tokens. Outside strings they
    // are dropped, and every other character is kept.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}
} // namespace

QString NomeComputador()
{
    const QString fromEnvironment = qEnvironmentVariable("COMPUTERNAME");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QSysInfo::machineHostName().left(kMaxComputerName);
}

std::optional<QString> FormatJSON(const QString &AText, int AIndent)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(AText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !(document.isObject() || document.isArray()))
        return std::nullopt;

    // The text is valid JSON from here on, so a walk over its characters that tracks strings is
    // enough to lay it out again without reordering anything.
    QString out;
    out.reserve(AText.size() * 2);
    int level = 0;
    const auto newLine = [&] {
        out += QLatin1Char('\n');
        out += QString(qsizetype(level) * AIndent, QLatin1Char(' '));
    };
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText.at(i);
        switch (c.unicode()) {
        case u'"': {
            qsizetype end = i + 1;
            // A backslash skips the character after it, so an escaped quote such as \" does not
            // end the string. The loop stops on the closing quote, which the copy includes.
            while (end < n && AText.at(end) != u'"')
                end += AText.at(end) == u'\\' ? 2 : 1;
            out += QStringView(AText).mid(i, end - i + 1);
            i = end;
            break;
        }
        case u'{':
        case u'[': {
            const QChar close = c == u'{' ? u'}' : u']';
            qsizetype next = i + 1;
            while (next < n && IsJsonBlank(AText.at(next)))
                ++next;
            out += c;
            // Only blanks between a bracket and its closer make it empty: "[ ]" becomes "[]",
            // while "[1]" opens a new indented level.
            if (next < n && AText.at(next) == close) {
                out += close;
                i = next;
            } else {
                ++level;
                newLine();
            }
            break;
        }
        case u'}':
        case u']':
            --level;
            newLine();
            out += c;
            break;
        case u',':
            out += c;
            newLine();
            break;
        case u':':
            out += QLatin1String(": ");
            break;
        default:
            if (!IsJsonBlank(c))
                out += c;
        }
    }
    return out;
}
