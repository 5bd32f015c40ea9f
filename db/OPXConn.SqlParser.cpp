#include "db/OPXConn.SqlParser.h"

namespace
{
bool IsNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Index just past a quoted run that starts at i with the quote q; a doubled quote stays inside.
qsizetype SkipQuoted(const QString &s, qsizetype i, QChar q, bool backslashEscapes)
{
    const qsizetype n = s.size();
    ++i;
    while (i < n) {
        if (backslashEscapes && s[i] == QLatin1Char('\\')) {
            i += 2;
            continue;
        }
        if (s[i] == q) {
            if (i + 1 < n && s[i + 1] == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

// A PostgreSQL dollar-quoted string: $$...$$ or $tag$...$tag$. Returns the index past it, or i
// when the text at i does not open one ($1 and the like).
qsizetype SkipDollarQuoted(const QString &s, qsizetype i)
{
    const qsizetype n = s.size();
    qsizetype k = i + 1;
    if (k < n && s[k].isDigit())
        return i;
    while (k < n && (s[k].isLetterOrNumber() || s[k] == QLatin1Char('_')))
        ++k;
    if (k >= n || s[k] != QLatin1Char('$'))
        return i;
    const QString tag = s.mid(i, k - i + 1);
    const qsizetype end = s.indexOf(tag, k + 1);
    return end < 0 ? n : end + tag.size();
}

// Index just past a block comment that starts at i. PostgreSQL and SQL Server nest block
// comments: a "/*" inside one needs its own "*/" before the outer one ends.
qsizetype SkipBlockComment(const QString &s, qsizetype i, bool nested)
{
    const qsizetype n = s.size();
    int depth = 1;
    i += 2;
    while (i < n) {
        if (s[i] == QLatin1Char('*') && i + 1 < n && s[i + 1] == QLatin1Char('/')) {
            i += 2;
            if (--depth == 0)
                return i;
        } else if (nested && s[i] == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            i += 2;
            ++depth;
        } else {
            ++i;
        }
    }
    return n;
}

// MySQL starts a "--" comment only where a blank or a control character (or the end of the text)
// follows the two dashes: "5--1" is five minus minus one.
bool MySqlDashComment(const QString &s, qsizetype i)
{
    if (i + 2 >= s.size())
        return true;
    const char16_t after = s[i + 2].unicode();
    return after <= 0x20 || after == 0x7F;
}

// Length of the opening of a comment whose text MySQL runs as part of the statement: "/*!" (also
// "/*!50100", the version digits being read as part of the text), or MariaDB's "/*M!"; 0 when the
// text at i opens none.
qsizetype ExecutableCommentOpening(const QString &s, qsizetype i)
{
    const QStringView rest = QStringView(s).mid(i);
    if (rest.startsWith(QLatin1String("/*!")))
        return 3;
    if (rest.startsWith(QLatin1String("/*M!")))
        return 4;
    return 0;
}

// A comment as a preparing Qt driver gets it: what would steer its placeholder scan is blanked.
QString NeutralComment(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out) {
        switch (c.unicode()) {
        case '\'':
        case '"':
        case '`':
        case '[':
        case ']':
        case ':':
        case '?':
            c = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    return out;
}

// A MySQL string whose backslash-escaped quotes (\' in '...', \" in "...") are written doubled,
// the form Qt's scan understands; other escapes stay as they are.
QString DoubledQuotes(QStringView text, QChar quote)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (text[k] == QLatin1Char('\\') && k + 1 < text.size()) {
            out += text[k + 1] == quote ? quote : text[k];
            out += text[k + 1];
            ++k;
        } else {
            out += text[k];
        }
    }
    return out;
}
} // namespace

TOPXParsedSql OPXParseSql(const QString &ASql, TOPXDriverConn AEngine)
{
    const bool postgres = AEngine == TOPXDriverConn::opxPostgres;
    const bool mysql = AEngine == TOPXDriverConn::opxMySql;
    const bool brackets = AEngine == TOPXDriverConn::opxMSSQL || AEngine == TOPXDriverConn::opxSQLite;

    TOPXParsedSql result;
    QString piece;
    QString driverPiece;
    const qsizetype n = ASql.size();
    qsizetype i = 0;
    auto copyTo = [&](qsizetype end) {
        const QStringView text = QStringView(ASql).mid(i, end - i);
        piece += text;
        driverPiece += text;
        i = end;
    };
    auto copyQuoted = [&](qsizetype end, QChar quote, bool backslashEscapes) {
        const QStringView text = QStringView(ASql).mid(i, end - i);
        piece += text;
        driverPiece += backslashEscapes ? DoubledQuotes(text, quote) : text.toString();
        i = end;
    };
    auto copyComment = [&](qsizetype end) {
        const QStringView text = QStringView(ASql).mid(i, end - i);
        piece += text;
        driverPiece += NeutralComment(text);
        i = end;
    };
    // Inside a MySQL executable comment ("/*! ... */"): its text is read as SQL, placeholders
    // included, until the "*/" that closes it.
    bool executable = false;
    while (i < n) {
        const QChar c = ASql[i];
        const QChar next = i + 1 < n ? ASql[i + 1] : QChar();
        if (executable && c == QLatin1Char('*') && next == QLatin1Char('/')) {
            copyTo(i + 2);
            executable = false;
        } else if (c == QLatin1Char('\'')) {
            // E'...' strings of PostgreSQL and every string of MySQL know backslash escapes.
            const bool escapeString = postgres && i > 0 && (ASql[i - 1] == QLatin1Char('E') || ASql[i - 1] == QLatin1Char('e'))
                                      && (i < 2 || !IsNameChar(ASql[i - 2]));
            copyQuoted(SkipQuoted(ASql, i, c, mysql || escapeString), c, mysql);
        } else if (c == QLatin1Char('"')) {
            copyQuoted(SkipQuoted(ASql, i, c, mysql), c, mysql);
        } else if (c == QLatin1Char('`') && mysql) {
            copyTo(SkipQuoted(ASql, i, c, false));
        } else if (c == QLatin1Char('[') && brackets) {
            // "]]" stands for one "]" inside the brackets.
            copyTo(SkipQuoted(ASql, i, QLatin1Char(']'), false));
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-') && (!mysql || MySqlDashComment(ASql, i))) {
            const qsizetype end = ASql.indexOf(QLatin1Char('\n'), i);
            copyComment(end < 0 ? n : end);
        } else if (c == QLatin1Char('#') && mysql) {
            const qsizetype end = ASql.indexOf(QLatin1Char('\n'), i);
            copyComment(end < 0 ? n : end);
        } else if (const qsizetype opening = mysql && !executable && c == QLatin1Char('/') ? ExecutableCommentOpening(ASql, i) : 0;
                   opening > 0) {
            copyTo(i + opening);
            executable = true;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*') && mysql && i + 2 < n && ASql[i + 2] == QLatin1Char('+')) {
            // An optimizer hint: the server reads it, so it goes exactly as written; it takes no
            // placeholders. Where Qt's scan would misread it the statement cannot be prepared.
            const qsizetype close = ASql.indexOf(QLatin1String("*/"), i + 3);
            const qsizetype end = close < 0 ? n : close + 2;
            const QString hint = ASql.mid(i, end - i);
            const TOPXQtPlaceholderScan scan = OPXScanAsQt(hint, true);
            if (!scan.Named.isEmpty() || scan.Positional > 0 || scan.OpenQuote)
                result.MisreadComments << hint;
            copyTo(end);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            copyComment(SkipBlockComment(ASql, i, postgres || AEngine == TOPXDriverConn::opxMSSQL));
        } else if (c == QLatin1Char('$') && postgres) {
            const qsizetype end = SkipDollarQuoted(ASql, i);
            copyTo(end > i ? end : i + 1);
        } else if (c == QLatin1Char(':') && (next == QLatin1Char(':') || next == QLatin1Char('='))) {
            copyTo(i + 2);
        } else if (c == QLatin1Char(':') && IsNameStart(next) && (i == 0 || !IsNameChar(ASql[i - 1]))) {
            qsizetype end = i + 1;
            while (end < n && IsNameChar(ASql[end]))
                ++end;
            const QString name = ASql.mid(i + 1, end - i - 1);
            result.Pieces << piece;
            result.DriverPieces << driverPiece;
            piece.clear();
            driverPiece.clear();
            result.Occurrences << name;
            if (result.IndexOfName(name) < 0)
                result.Names << name;
            i = end;
        } else {
            copyTo(i + 1);
        }
    }
    result.Pieces << piece;
    result.DriverPieces << driverPiece;
    return result;
}

QString TOPXParsedSql::PositionalText() const
{
    return DriverPieces.join(QLatin1Char('?'));
}

QString TOPXParsedSql::NumberedText() const
{
    QString text = Pieces.value(0);
    for (int k = 0; k < Occurrences.size(); ++k) {
        text += QLatin1Char('$') + QString::number(IndexOfName(Occurrences[k]) + 1);
        text += Pieces[k + 1];
    }
    return text;
}

int TOPXParsedSql::IndexOfName(const QString &AName) const
{
    for (int k = 0; k < Names.size(); ++k) {
        if (Names[k].compare(AName, Qt::CaseInsensitive) == 0)
            return k;
    }
    return -1;
}

TOPXQtPlaceholderScan OPXScanAsQt(const QString &AText, bool ABracketsQuote)
{
    // The rules of Qt's scan (QSqlResult), not an engine's: quotes open and close on the same
    // character, a doubled "]" stays inside brackets, and ":name" needs a letter, digit or "_"
    // after the colon and no colon before it.
    const auto isAlnum = [](QChar ch) {
        const char16_t u = ch.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    };
    TOPXQtPlaceholderScan scan;
    const qsizetype n = AText.size();
    QChar closing;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = AText[i];
        if (!closing.isNull()) {
            if (ch == closing) {
                if (closing == QLatin1Char(']') && i + 1 < n && AText[i + 1] == closing)
                    ++i;
                else
                    closing = QChar();
            }
            continue;
        }
        if (ch == QLatin1Char(':') && (i == 0 || AText[i - 1] != QLatin1Char(':')) && i + 1 < n && isAlnum(AText[i + 1])) {
            qsizetype end = i + 2;
            while (end < n && isAlnum(AText[end]))
                ++end;
            scan.Named << AText.mid(i, end - i);
            i = end - 1;
        } else if (ch == QLatin1Char('?')) {
            ++scan.Positional;
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) {
            closing = ch;
        } else if (ABracketsQuote && ch == QLatin1Char('[')) {
            closing = QLatin1Char(']');
        }
    }
    scan.OpenQuote = !closing.isNull();
    return scan;
}
