// Checks a settings file (Carvontel_NFCe_Premise.json) as the program reads and uses it, before it
// is installed: ./scripts/run --check and every run ask it.
// Usage: Carvontel_NFCe_Premise_CheckSettings FILE
//
// The file is read with the program's own settings code (its text, its JSON reading, its members
// written onto the settings, its passwords deciphered), so that the verdict is the program's. The
// text is looked at only for what that reading hides: where a fault stands, a member given twice,
// a member the program does not know, an escape JSON does not know (the program drops its
// backslash), bytes that are not the encoding the program reads them in.
//   status 0  a JSON object the program reads as written; "warning: ..." lines on standard error
//             for what it ignores or does not use without harm
//   status 1  not JSON: "line L, column C: <reason>" on standard error, the place in the file as
//             an editor counts it (lines from 1, characters from 1)
//   status 2  JSON that is not an object: what it is ("an array") on standard error
//   status 3  the file cannot be read
//   status 4  members the program would misread: one "error: ..." line each (and the warnings),
//             naming the member and what to write instead
// A password is never repeated in a message.
#include "app/NFCeUtil.Resources.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <vector>

namespace
{
const QString kEncipher = QStringLiteral("./scripts/encipher-password");

// Qt's JSON parser, which the program reads with, refuses documents nested deeper than this.
constexpr int kMaxDepth = 1024;

void Say(const QString &ALine)
{
    std::cerr << ALine.toStdString() << '\n';
}

// A character's code in four hexadecimal digits.
QString Code(QChar AChar)
{
    return QString::number(AChar.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// Text for a message, in JSON's double quotes and escapes.
QString Quoted(const QString &AText)
{
    QString result = QStringLiteral("\"");
    for (const QChar c : AText) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            result += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() == 0xFFFD)
            result += QStringLiteral("\\u") + Code(c);
        else
            result += c;
    }
    return result + QLatin1Char('"');
}

// A character for a message: itself in quotes, or its code where it does not show.
QString Shown(QChar AChar)
{
    if (AChar.unicode() < 0x20 || AChar.unicode() == 0x7F || AChar.isSpace())
        return QStringLiteral("the character U+") + Code(AChar);
    if (AChar == QLatin1Char('"'))
        return QStringLiteral("a double quote");
    return QLatin1Char('"') + AChar + QLatin1Char('"');
}

// A member of the top-level object as it stands in the file.
struct TMember
{
    QString Name;      // as the program reads it
    bool NameEscape = false; // the name holds an escape JSON does not know
    int Line = 0;
    QString Kind;      // "text", "number", "true", "false", "null", "object", "array"
    QString Written;   // text: what it means after JSON's own escapes; number: its digits
    int Count = 0;     // object and array: how many members or elements
    QChar Unknown;     // text: the first escape JSON does not know (the character after the backslash)
    bool Broken = false; // text: a line break inside it, which the program takes out
};

// A fault of the text: where it stands and why it is not JSON.
struct TFault
{
    int Line;
    int Column;
    QString Reason;
};

// Walks the program's text as the program's parser takes it: every CR and LF taken out first (a
// line break may stand anywhere, even inside a word), blanks and tabs between tokens. Keeps only the
// top-level members, so that its memory does not grow with the file beyond them.
class TScanner
{
public:
    explicit TScanner(const QString &AText)
        : FText(AText)
    {
    }

    // The kind of the top value; FFault on the first fault.
    QString Scan()
    {
        Skip();
        // The parser passes over a byte-order mark at the very start.
        if (FAt < FText.size() && FText[FAt] == QChar(0xFEFF))
            ++FAt;
        const QString kind = Value(0);
        SkipBlanks();
        if (!FFault && Peek())
            Fail(QStringLiteral("the JSON value ends before this: nothing may follow it"));
        return kind;
    }

    std::optional<TFault> FFault;
    std::vector<TMember> FMembers;

private:
    const QString &FText;
    qsizetype FAt = 0;
    int FLine = 1;
    qsizetype FLineStart = 0;
    bool FBroken = false;

    // Passes over line breaks, counting lines (the text ends each line with CR LF).
    void Skip()
    {
        while (FAt < FText.size() && (FText[FAt] == QLatin1Char('\r') || FText[FAt] == QLatin1Char('\n'))) {
            if (FText[FAt] == QLatin1Char('\n')) {
                ++FLine;
                FLineStart = FAt + 1;
            }
            FBroken = true;
            ++FAt;
        }
    }
    // The next character, or none at the end.
    std::optional<QChar> Peek()
    {
        Skip();
        if (FAt >= FText.size())
            return std::nullopt;
        return FText[FAt];
    }
    QString Found()
    {
        const std::optional<QChar> c = Peek();
        return c ? QStringLiteral("found ") + Shown(*c) : QStringLiteral("the file ends");
    }
    void Fail(const QString &AReason)
    {
        if (FFault)
            return;
        Skip();
        FFault = TFault{FLine, int(FAt - FLineStart + 1), AReason};
    }
    void FailAt(qsizetype AAt, int ALine, qsizetype ALineStart, const QString &AReason)
    {
        FAt = AAt;
        FLine = ALine;
        FLineStart = ALineStart;
        Fail(AReason);
    }
    void SkipBlanks()
    {
        for (std::optional<QChar> c = Peek(); c && (*c == QLatin1Char(' ') || *c == QLatin1Char('\t')); c = Peek())
            ++FAt;
    }
    bool IsDigit(std::optional<QChar> c) { return c && *c >= QLatin1Char('0') && *c <= QLatin1Char('9'); }
    int Digits(QString &AOut)
    {
        int count = 0;
        for (std::optional<QChar> c = Peek(); IsDigit(c); c = Peek(), ++count) {
            AOut += *c;
            ++FAt;
        }
        return count;
    }

    // As the parser takes numbers: an integer part (0, or digits without a leading zero) and
    // decimals after a point, either left out but not both (".5" and "1." are numbers to it), then
    // an exponent with its digits; and the value must be a double other than an infinity, and not
    // a nonzero number so small that it rounds to 0.
    QString Number()
    {
        const qsizetype start = FAt;
        const int line = FLine;
        const qsizetype lineStart = FLineStart;
        QString digits;
        if (Peek() == QLatin1Char('-')) {
            digits += QLatin1Char('-');
            ++FAt;
        }
        int count = 0;
        if (Peek() == QLatin1Char('0')) {
            digits += QLatin1Char('0');
            ++FAt;
            count = 1;
        } else {
            count = Digits(digits);
        }
        if (Peek() == QLatin1Char('.')) {
            digits += QLatin1Char('.');
            ++FAt;
            count += Digits(digits);
        }
        if (count == 0) {
            FailAt(start, line, lineStart, QStringLiteral("a number needs a digit before or after its decimal point"));
            return digits;
        }
        const bool nonzero = digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
        if (Peek() == QLatin1Char('e') || Peek() == QLatin1Char('E')) {
            digits += *Peek();
            ++FAt;
            if (Peek() == QLatin1Char('+') || Peek() == QLatin1Char('-')) {
                digits += *Peek();
                ++FAt;
            }
            if (Digits(digits) == 0) {
                Fail(QStringLiteral("a number needs a digit in its exponent, but ") + Found());
                return digits;
            }
        }
        const QByteArray latin = digits.toLatin1();
        const double value = std::strtod(latin.constData(), nullptr);
        if (std::isinf(value) || (value == 0 && nonzero))
            FailAt(start, line, lineStart,
                   QStringLiteral("the number %1 is beyond what the program reads (a double: at most about 1.8e308, "
                                  "at least about 4.9e-324 apart from 0)")
                       .arg(digits));
        return digits;
    }

    static int Hex(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    }

    // As the parser takes text: any character but NUL; a backslash followed by an ASCII character
    // other than NUL ("\u" by four hexadecimal digits). AWritten gets what it means after JSON's
    // own escapes (an escape JSON does not know keeps its backslash), ARead what the program
    // reads (the parser drops that backslash). AKeep: false for text inside nested values, which
    // no one reads, so that nothing of it is kept.
    void String(QString &AWritten, QString &ARead, QChar &AUnknown, bool &ABroken, bool AKeep)
    {
        const qsizetype start = FAt;
        const int line = FLine;
        const qsizetype lineStart = FLineStart;
        ++FAt;
        FBroken = false;
        for (;;) {
            const std::optional<QChar> c = Peek();
            if (!c) {
                FailAt(start, line, lineStart, QStringLiteral("text that starts here has no closing double quote"));
                return;
            }
            if (*c == QLatin1Char('"')) {
                ++FAt;
                ABroken = FBroken;
                return;
            }
            if (*c == QChar(0)) {
                Fail(QStringLiteral("text in double quotes cannot hold ") + Shown(*c));
                return;
            }
            ++FAt;
            if (*c != QLatin1Char('\\')) {
                if (AKeep) {
                    AWritten += *c;
                    ARead += *c;
                }
                continue;
            }
            const std::optional<QChar> e = Peek();
            if (!e) {
                Fail(QStringLiteral("text in double quotes ends inside an escape"));
                return;
            }
            if (*e == QChar(0) || e->unicode() > 0x7F) {
                Fail(QStringLiteral("a backslash cannot be followed by ") + Shown(*e));
                return;
            }
            ++FAt;
            QChar meant;
            switch (e->unicode()) {
            case u'b': meant = QChar(0x08); break;
            case u'f': meant = QChar(0x0C); break;
            case u'n': meant = QChar(0x0A); break;
            case u'r': meant = QChar(0x0D); break;
            case u't': meant = QChar(0x09); break;
            case u'"':
            case u'\\':
            case u'/': meant = *e; break;
            case u'u': {
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    const std::optional<QChar> h = Peek();
                    if (!h || Hex(*h) < 0) {
                        Fail(QStringLiteral("\\u needs four hexadecimal digits, but ") + Found());
                        return;
                    }
                    code = code * 16 + Hex(*h);
                    ++FAt;
                }
                meant = QChar(char16_t(code));
                break;
            }
            default:
                // An escape JSON does not know: the parser drops the backslash.
                if (AUnknown.isNull())
                    AUnknown = *e;
                if (AKeep) {
                    AWritten += QLatin1Char('\\') + *e;
                    ARead += *e;
                }
                continue;
            }
            if (AKeep) {
                AWritten += meant;
                ARead += meant;
            }
        }
    }

    void Literal(const char *AWord)
    {
        const qsizetype start = FAt;
        const int line = FLine;
        const qsizetype lineStart = FLineStart;
        for (const char *p = AWord; *p; ++p) {
            if (Peek() != QLatin1Char(*p)) {
                FailAt(start, line, lineStart, ExpectedValue());
                return;
            }
            ++FAt;
        }
    }

    QString ExpectedValue()
    {
        return QStringLiteral("expected a value (an object, an array, text in double quotes, a number, true, false "
                              "or null), but ")
               + Found();
    }

    // One value; its kind. At depth 0 the members of an object are kept; AWritten and ACount give
    // a kept member's value.
    QString Value(int ADepth, QString *AWritten = nullptr, int *ACount = nullptr, QChar *AUnknown = nullptr,
                  bool *ABroken = nullptr)
    {
        SkipBlanks();
        const std::optional<QChar> c = Peek();
        if (!c) {
            Fail(ADepth == 0 ? QStringLiteral("the file holds no JSON value") : ExpectedValue());
            return QString();
        }
        if (*c == QLatin1Char('{') || *c == QLatin1Char('[')) {
            const bool object = *c == QLatin1Char('{');
            if (ADepth >= kMaxDepth) {
                Fail(QStringLiteral("the JSON is nested more than %1 levels deep").arg(kMaxDepth));
                return QString();
            }
            const QChar close = object ? QLatin1Char('}') : QLatin1Char(']');
            ++FAt;
            SkipBlanks();
            int count = 0;
            if (Peek() == close) {
                ++FAt;
            } else {
                for (;;) {
                    TMember member;
                    if (object) {
                        SkipBlanks();
                        if (Peek() != QLatin1Char('"')) {
                            Fail(QStringLiteral("expected a member name in double quotes, but ") + Found());
                            return QString();
                        }
                        member.Line = FLine;
                        QString written;
                        QChar unknown;
                        bool broken = false;
                        String(written, member.Name, unknown, broken, ADepth == 0);
                        member.NameEscape = !unknown.isNull();
                        if (FFault)
                            return QString();
                        SkipBlanks();
                        if (Peek() != QLatin1Char(':')) {
                            Fail(QStringLiteral("expected \":\" after the member name, but ") + Found());
                            return QString();
                        }
                        ++FAt;
                    }
                    const bool keep = object && ADepth == 0;
                    member.Kind = keep ? Value(ADepth + 1, &member.Written, &member.Count, &member.Unknown, &member.Broken)
                                       : Value(ADepth + 1);
                    if (FFault)
                        return QString();
                    ++count;
                    if (keep)
                        FMembers.push_back(std::move(member));
                    SkipBlanks();
                    if (Peek() == QLatin1Char(',')) {
                        ++FAt;
                        continue;
                    }
                    if (Peek() == close) {
                        ++FAt;
                        break;
                    }
                    Fail(QStringLiteral("expected \",\" or \"%1\" after the %2, but ")
                             .arg(close, object ? QStringLiteral("member's value") : QStringLiteral("array's element"))
                         + Found());
                    return QString();
                }
            }
            if (ACount)
                *ACount = count;
            return object ? QStringLiteral("object") : QStringLiteral("array");
        }
        if (*c == QLatin1Char('"')) {
            QString written, read;
            QChar unknown;
            bool broken = false;
            String(written, read, unknown, broken, AWritten != nullptr);
            if (AWritten) {
                *AWritten = written;
                *AUnknown = unknown;
                *ABroken = broken;
            }
            return QStringLiteral("text");
        }
        if (*c == QLatin1Char('-') || *c == QLatin1Char('.') || IsDigit(c)) {
            const QString digits = Number();
            if (AWritten)
                *AWritten = digits;
            return QStringLiteral("number");
        }
        for (const char *word : {"true", "false", "null"}) {
            if (*c == QLatin1Char(word[0])) {
                Literal(word);
                if (AWritten)
                    *AWritten = QLatin1String(word);
                return QLatin1String(word);
            }
        }
        Fail(ExpectedValue());
        return QString();
    }
};

// Where the parser's error stands (a byte of the UTF-8 text without its line breaks), as a line and
// column of the file; for a fault the text walk did not see itself.
TFault ParserFault(const QString &AText)
{
    QString text = AText;
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    text.clear();
    qsizetype bytes = 0;
    int line = 1, column = 1;
    for (qsizetype i = 0; i < AText.size() && bytes < error.offset; ++i) {
        const QChar c = AText[i];
        if (c == QLatin1Char('\n')) {
            ++line;
            column = 1;
            continue;
        }
        if (c == QLatin1Char('\r'))
            continue;
        bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
        ++column;
    }
    return TFault{line, column, error.errorString()};
}

// The program's settings, each with how it is written in the file.
enum class TKind
{
    Text,
    Port,
    Password
};

struct TSetting
{
    QString Name;
    TKind Kind;
};

std::vector<TSetting> Settings()
{
    std::vector<TSetting> settings;
    const QMetaObject &meta = TNFCeUtilResources::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QString name = QString::fromLatin1(meta.property(i).name());
        const TKind kind = meta.property(i).metaType().id() == QMetaType::Int ? TKind::Port
                           : name.endsWith(QLatin1String("Password")) ? TKind::Password
                                                                       : TKind::Text;
        settings.push_back({name, kind});
    }
    return settings;
}

QVariant Property(const TNFCeUtilResources &ASettings, const QString &AName)
{
    const QMetaObject &meta = TNFCeUtilResources::staticMetaObject;
    return meta.property(meta.indexOfProperty(AName.toLatin1().constData())).readOnGadget(&ASettings);
}

int Distance(const QString &AA, const QString &AB)
{
    const QString a = AA.toLower(), b = AB.toLower();
    std::vector<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        std::vector<int> next(b.size() + 1);
        next[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j)
            next[j] = std::min({row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1), row[j] + 1, next[j - 1] + 1});
        row = next;
    }
    return row[b.size()];
}

// The name meant by a member the program does not read, when it is one of the settings misspelt,
// in other capitals, shortened, or in other words ("DatabaseServer", "DatabaseUser",
// "DatabaseName"); empty when it is far from every one.
QString Meant(const QString &AName, const std::vector<TSetting> &ASettings)
{
    // The words the settings are written with, and those used for the same thing.
    static const std::pair<const char *, const char *> synonyms[] = {
        {"server", "host"}, {"servidor", "host"}, {"hostname", "host"}, {"address", "host"}, {"ip", "host"},
        {"name", "alias"}, {"nome", "alias"}, {"database", "alias"}, {"dbname", "alias"}, {"catalog", "alias"},
        {"banco", "alias"}, {"user", "username"}, {"usuario", "username"}, {"login", "username"}, {"uid", "username"},
        {"pass", "password"}, {"pwd", "password"}, {"senha", "password"}, {"porta", "port"},
        {"url", "cloud"}, {"zeq", "cloud"}, {"db", "database"}, {"bd", "database"}};
    QString lower = AName.toLower();
    lower.remove(QRegularExpression(QStringLiteral("[^a-z0-9]")));
    for (const TSetting &s : ASettings) {
        const QString setting = s.Name.toLower();
        if (lower == setting)
            return s.Name;
    }
    // A group ("database", "proxy", "carvontel") followed by a word of the setting or one used for it.
    for (const char *group : {"database", "db", "bd", "banco", "proxy", "carvontel"}) {
        if (!lower.startsWith(QLatin1String(group)) || lower.size() == qsizetype(qstrlen(group)))
            continue;
        QString word = lower.mid(qstrlen(group));
        QString prefix = QLatin1String(group);
        if (prefix == QLatin1String("db") || prefix == QLatin1String("bd") || prefix == QLatin1String("banco"))
            prefix = QStringLiteral("database");
        for (const auto &[other, same] : synonyms)
            if (word == QLatin1String(other))
                word = QLatin1String(same);
        for (const TSetting &s : ASettings)
            if (s.Name.toLower() == prefix + word)
                return s.Name;
    }
    // Shortened: the first letters of a setting (a group and at least one letter of its word).
    QString best;
    int bestDistance = 1 << 30;
    for (const TSetting &s : ASettings) {
        const QString setting = s.Name.toLower();
        const bool prefix = lower.size() >= 4 && setting.startsWith(lower);
        const int d = Distance(AName, s.Name);
        if ((prefix || d <= 3) && d < bestDistance) {
            best = s.Name;
            bestDistance = d;
        }
    }
    return best;
}

class TChecker
{
public:
    TChecker(const std::vector<TMember> &AMembers, const std::optional<QJsonObject> &AJson)
        : FMembers(AMembers), FJson(AJson), FSettings(Settings()), FRead(TNFCeUtilResources::Ler(AJson)),
          FDefaults(TNFCeUtilResources::Padroes())
    {
    }

    int Check()
    {
        std::vector<QString> order;
        std::map<QString, std::vector<const TMember *>> given;
        for (const TMember &m : FMembers) {
            if (given[m.Name].empty())
                order.push_back(m.Name);
            given[m.Name].push_back(&m);
        }
        for (const QString &name : order) {
            const std::vector<const TMember *> &all = given[name];
            const TMember &m = *all.back();
            const TSetting *setting = Find(name);
            if (!setting) {
                const QString meant = Meant(name, FSettings);
                if (!meant.isEmpty())
                    Report(true, QStringLiteral("%1 (line %2) is not a member the program reads: did you mean %3? The "
                                                "program ignores it, so %4 stays %5")
                                     .arg(Quoted(name))
                                     .arg(all.front()->Line)
                                     .arg(Quoted(meant), meant,
                                          given.count(meant) ? QStringLiteral("as given there")
                                                             : QStringLiteral("at its default, ") + Default(meant)));
                else
                    Report(false, QStringLiteral("%1 (line %2) is not a member the program reads: the program ignores it")
                                      .arg(Quoted(name))
                                      .arg(all.front()->Line));
                continue;
            }
            if (m.NameEscape) {
                Report(true, QStringLiteral("the name of %1 (line %2) holds a backslash JSON does not know as an escape: "
                                            "write %1 without it")
                                 .arg(name)
                                 .arg(m.Line));
                continue;
            }
            if (all.size() > 1)
                Twice(*setting, all);
            CheckValue(*setting, m);
        }
        CheckPort(given);
        if (!Property(*FRead, QStringLiteral("DatabaseSchema")).toString().isEmpty())
            Report(false, QStringLiteral("DatabaseSchema is read but not used"));
        return FErrors ? 4 : 0;
    }

    void Report(bool AError, const QString &AText)
    {
        if (AError)
            ++FErrors;
        Say((AError ? QStringLiteral("error: ") : QStringLiteral("warning: ")) + AText);
    }

private:
    const std::vector<TMember> &FMembers;
    const std::optional<QJsonObject> &FJson;
    const std::vector<TSetting> FSettings;
    const std::unique_ptr<TNFCeUtilResources> FRead;
    const std::unique_ptr<TNFCeUtilResources> FDefaults;
    int FErrors = 0;

    const TSetting *Find(const QString &AName) const
    {
        for (const TSetting &s : FSettings)
            if (s.Name == AName)
                return &s;
        return nullptr;
    }

    QString Default(const QString &AName) const
    {
        const QVariant value = Property(*FDefaults, AName);
        return value.typeId() == QMetaType::Int ? value.toString() : Quoted(value.toString());
    }

    // What the program does with the member: keeps the default when the reader dropped it (empty
    // text, 0, an empty object or array) or when it is null.
    bool Dropped(const QString &AName) const
    {
        return !FJson->contains(AName) || FJson->value(AName).isNull();
    }

    // The value the program ended with, for a message.
    QString Taken(const TSetting &ASetting) const
    {
        if (Dropped(ASetting.Name))
            return QStringLiteral("its default, ") + Default(ASetting.Name);
        const QVariant value = Property(*FRead, ASetting.Name);
        return ASetting.Kind == TKind::Port ? value.toString() : Quoted(value.toString());
    }

    void Twice(const TSetting &ASetting, const std::vector<const TMember *> &AAll)
    {
        const TMember &last = *AAll.back();
        bool differ = false;
        QStringList lines;
        for (const TMember *m : AAll) {
            lines << QString::number(m->Line);
            // Empty texts, zeros and nulls all leave the default.
            const auto leaves = [](const TMember &x) {
                return x.Kind == QLatin1String("null") || (x.Kind == QLatin1String("text") && x.Written.isEmpty())
                       || (x.Kind == QLatin1String("number") && x.Written.toDouble() == 0);
            };
            if (!(leaves(*m) && leaves(last)) && (m->Kind != last.Kind || m->Written != last.Written))
                differ = true;
        }
        // A password is not repeated on the screen: its line says which one.
        const QString value = ASetting.Kind == TKind::Password ? QStringLiteral("the one on line %1").arg(last.Line)
                                                                : Taken(ASetting);
        Report(differ, QStringLiteral("%1 is given %2 times (lines %3): the program takes the last one, %4")
                           .arg(ASetting.Name)
                           .arg(AAll.size())
                           .arg(lines.join(QStringLiteral(", ")), value));
    }

    void CheckValue(const TSetting &ASetting, const TMember &AMember)
    {
        const QString &name = ASetting.Name;
        if (AMember.Kind == QLatin1String("null")) {
            Report(false, name + QStringLiteral(" is null: the program skips it and keeps its default"));
            return;
        }
        if (Dropped(name))
            return;
        const QVariant read = Property(*FRead, name);
        if (ASetting.Kind == TKind::Port) {
            CheckPortValue(name, AMember, read.toInt());
            return;
        }
        if (AMember.Kind == QLatin1String("object") || AMember.Kind == QLatin1String("array")) {
            Report(true, QStringLiteral("%1 must be text, not an %2").arg(name, AMember.Kind));
            return;
        }
        if (ASetting.Kind == TKind::Password) {
            CheckPassword(name, AMember);
            return;
        }
        if (!AMember.Unknown.isNull()) {
            QString fixed = AMember.Written;
            fixed.replace(QLatin1String("\\"), QLatin1String("\\\\"));
            Report(true, QStringLiteral("%1 (line %2) holds \"\\%3\", which is no JSON escape: the program drops the "
                                        "backslash and reads %4. To keep the backslash, double it: \"%5\"")
                             .arg(name)
                             .arg(AMember.Line)
                             .arg(AMember.Unknown)
                             .arg(Quoted(read.toString()), fixed));
            return;
        }
        if (AMember.Broken) {
            Report(true, QStringLiteral("%1 (line %2) is broken across lines: the program joins them and reads %3; write "
                                        "it on one line")
                             .arg(name)
                             .arg(AMember.Line)
                             .arg(Quoted(read.toString())));
            return;
        }
        if (read.toString() != AMember.Written)
            Report(true, QStringLiteral("%1 (line %2) is read as %3, not as written (%4): write it as text in double quotes")
                             .arg(name)
                             .arg(AMember.Line)
                             .arg(Quoted(read.toString()), AMember.Kind == QLatin1String("text") ? Quoted(AMember.Written)
                                                                                             : AMember.Written));
    }

    // A port as written: a whole number, in a number or in decimal digits inside text (blanks
    // around them are still that number to whoever reads the file).
    static std::optional<qint64> PortWritten(const TMember &AMember)
    {
        if (AMember.Kind == QLatin1String("number")) {
            const double value = AMember.Written.toDouble();
            if (std::trunc(value) != value || std::fabs(value) > 2147483647.0)
                return std::nullopt;
            return qint64(value);
        }
        if (AMember.Kind != QLatin1String("text"))
            return std::nullopt;
        static const QRegularExpression decimal(QStringLiteral("\\A[\\x{0}-\\x{20}]*([-+]?[0-9]{1,10})[\\x{0}-\\x{20}]*\\z"));
        const QRegularExpressionMatch match = decimal.match(AMember.Written);
        if (!match.hasMatch())
            return std::nullopt;
        return match.captured(1).toLongLong();
    }

    void CheckPortValue(const QString &AName, const TMember &AMember, int ARead)
    {
        const std::optional<qint64> written = PortWritten(AMember);
        if (written && *written == ARead)
            return;
        const QString shown = AMember.Kind == QLatin1String("text") ? Quoted(AMember.Written) : AMember.Written;
        QString advice;
        if (written && *written >= 0 && *written <= 65535)
            advice = QStringLiteral("; write %1, without blanks").arg(*written);
        else if (ARead != 0)
            advice = QStringLiteral(" (as hexadecimal); write the port in decimal digits");
        Report(true, QStringLiteral("%1 must be a whole number, not %2: the program reads it as %3%4")
                         .arg(AName, shown)
                         .arg(ARead)
                         .arg(advice));
    }

    void CheckPassword(const QString &AName, const TMember &AMember)
    {
        if (AMember.Kind != QLatin1String("text")) {
            Report(true, QStringLiteral("%1 must be text (the enciphered password), not %2 %3: encipher the password "
                                        "with %4 and put what it prints there")
                             .arg(AName, AMember.Kind, AMember.Written, kEncipher));
            return;
        }
        const QString &stored = AMember.Written;
        if (stored == Property(*FDefaults, AName).toString()) {
            // The built-in default as the existing installations store it: the program deciphers
            // it like any stored password and sends what comes out.
            Report(false, QStringLiteral("%1 holds the built-in %2, which the program sends as the password %3; unless "
                                         "that is the login's password, encipher it with %4 and put what it prints there")
                              .arg(AName, Quoted(stored), Quoted(Property(*FRead, AName).toString()), kEncipher));
            return;
        }
        switch (TNFCeUtilResources::JulgarSenhaGuardada(stored)) {
        case TNFCeUtilResources::TSenhaGuardada::Ok:
            break;
        case TNFCeUtilResources::TSenhaGuardada::NotBase64:
            Report(true, QStringLiteral("%1 (line %2) is not an enciphered password (not Base64): the program would "
                                        "decipher it into another password and the login would fail. Encipher the "
                                        "password with %3 and put what it prints there")
                             .arg(AName)
                             .arg(AMember.Line)
                             .arg(kEncipher));
            break;
        case TNFCeUtilResources::TSenhaGuardada::Control:
            Report(true, QStringLiteral("%1 (line %2) deciphers into control characters, not a password: it was not "
                                        "enciphered with this program's cipher. Encipher the password with %3 and put "
                                        "what it prints there")
                             .arg(AName)
                             .arg(AMember.Line)
                             .arg(kEncipher));
            break;
        }
    }

    // The port goes in DatabaseHost: the program hands DatabasePort to no one.
    void CheckPort(const std::map<QString, std::vector<const TMember *>> &AGiven)
    {
        const QString host = Property(*FRead, QStringLiteral("DatabaseHost")).toString();
        static const QRegularExpression colon(QStringLiteral("\\A([^:,\\\\\\s]+):(\\d+)\\z"));
        const QRegularExpressionMatch hostPort = colon.match(host);
        if (AGiven.count(QStringLiteral("DatabaseHost")) && hostPort.hasMatch())
            Report(true, QStringLiteral("DatabaseHost %1 names its port after a colon, which FreeTDS does not read: write %2")
                             .arg(Quoted(host), Quoted(hostPort.captured(1) + QLatin1Char(',') + hostPort.captured(2))));
        const int port = Property(*FRead, QStringLiteral("DatabasePort")).toInt();
        if (port == 0)
            return;
        QString bare = host;
        bare.remove(QRegularExpression(QStringLiteral("\\s*,\\s*\\d+\\s*\\z")));
        const QString advice = QStringLiteral("the port goes in DatabaseHost, as %1").arg(Quoted(bare + QLatin1Char(',') + QString::number(port)));
        static const QRegularExpression comma(QStringLiteral(",\\s*(\\d+)\\s*\\z"));
        const QRegularExpressionMatch named = comma.match(host);
        if (named.hasMatch()) {
            const bool same = named.captured(1).toLongLong() == port;
            Report(!same, QStringLiteral("DatabasePort (%1) is read but not used: the program connects to port %2, the one in "
                                         "DatabaseHost %3%4")
                              .arg(port)
                              .arg(named.captured(1), Quoted(host), same ? QString() : QStringLiteral("; ") + advice));
        } else if (host.contains(QLatin1Char('\\'))) {
            Report(true, QStringLiteral("DatabasePort (%1) is read but not used: the program reaches the named instance %2 "
                                        "through SQL Server Browser; to use port %1, %3")
                             .arg(port)
                             .arg(Quoted(host), advice));
        } else {
            Report(port != 1433, QStringLiteral("DatabasePort (%1) is read but not used: the program connects to port 1433 of "
                                                "%2%3")
                                     .arg(port)
                                     .arg(Quoted(host), port == 1433 ? QStringLiteral(", the same") : QStringLiteral("; ") + advice));
        }
    }
};

// The length of the UTF-8 sequence of two to four bytes at AAt (as IsValidUtf8 takes them), or 0.
int Utf8SequenceAt(const QByteArray &ABytes, qsizetype AAt)
{
    const auto byte = [&](qsizetype i) { return i < ABytes.size() ? uchar(ABytes[i]) : 0u; };
    const auto in = [](uint b, uint from, uint to) { return b >= from && b <= to; };
    const uint b0 = byte(AAt), b1 = byte(AAt + 1), b2 = byte(AAt + 2), b3 = byte(AAt + 3);
    if (in(b0, 0xC2, 0xDF))
        return in(b1, 0x80, 0xBF) ? 2 : 0;
    if (in(b0, 0xE0, 0xEF)) {
        const bool second = b0 == 0xE0 ? in(b1, 0xA0, 0xBF) : b0 == 0xED ? in(b1, 0x80, 0x9F) : in(b1, 0x80, 0xBF);
        return second && in(b2, 0x80, 0xBF) ? 3 : 0;
    }
    if (in(b0, 0xF0, 0xF4)) {
        const bool second = b0 == 0xF0 ? in(b1, 0x90, 0xBF) : b0 == 0xF4 ? in(b1, 0x80, 0x8F) : in(b1, 0x80, 0xBF);
        return second && in(b2, 0x80, 0xBF) && in(b3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// A file without a byte-order mark that is not UTF-8 throughout is read whole as Windows-1252: UTF-8
// text in it (an editor's mix, or a line pasted in) then reads as other characters ("Ã‡" for "Ç").
// Empty when the file is UTF-8, or holds no UTF-8 sequence at all.
QString MixedEncodingFault(const QByteArray &ABytes)
{
    if (IsValidUtf8(ABytes))
        return QString();
    int line = 1;
    for (qsizetype at = 0; at < ABytes.size(); ++at) {
        if (ABytes[at] == '\n')
            ++line;
        if (const int length = Utf8SequenceAt(ABytes, at)) {
            const QByteArray sequence = ABytes.mid(at, length);
            return QStringLiteral("the file has no byte-order mark and is not UTF-8 throughout: the program reads all of "
                                  "it as Windows-1252, and the UTF-8 text of line %1 otherwise (\"%2\" for \"%3\"). Save "
                                  "the whole file as UTF-8")
                .arg(line)
                .arg(AnsiDecode(sequence), QString::fromUtf8(sequence));
        }
    }
    return QString();
}

// Bytes that are not the encoding the program reads them in: after a UTF-8 byte-order mark, bytes
// that are not UTF-8 (an editor's Windows-1252 behind the mark); after a UTF-16 one, a lone
// surrogate. The program reads each as U+FFFD. (A last odd byte of UTF-16 it leaves out, as the
// end of a file, without harm.) Empty when none.
QString EncodingFault(const QByteArray &ABytes)
{
    QStringDecoder::Encoding encoding;
    qsizetype mark;
    QString name;
    if (ABytes.startsWith("\xEF\xBB\xBF"))
        encoding = QStringDecoder::Utf8, mark = 3, name = QStringLiteral("UTF-8");
    else if (ABytes.startsWith("\xFF\xFE"))
        encoding = QStringDecoder::Utf16LE, mark = 2, name = QStringLiteral("UTF-16");
    else if (ABytes.startsWith("\xFE\xFF"))
        encoding = QStringDecoder::Utf16BE, mark = 2, name = QStringLiteral("UTF-16");
    else
        return MixedEncodingFault(ABytes);
    // Decoded a piece at a time, to find the line of the first fault without holding the text.
    QStringDecoder decoder(encoding);
    int line = 1;
    constexpr qsizetype kPiece = 64 * 1024;
    for (qsizetype at = mark; at < ABytes.size(); at += kPiece) {
        const QString piece = decoder(QByteArrayView(ABytes.constData() + at, std::min(kPiece, ABytes.size() - at)));
        if (decoder.hasError()) {
            const qsizetype bad = piece.indexOf(QChar(0xFFFD));
            line += int(QStringView(piece).left(bad < 0 ? piece.size() : bad).count(QLatin1Char('\n')));
            return QStringLiteral("the file starts with a %1 byte-order mark, but line %2 holds bytes that are not %1 "
                                  "(saved in another encoding, such as Windows-1252, or damaged): the program reads each such "
                                  "character as \"\\uFFFD\". Save the whole file as %1")
                .arg(name)
                .arg(line);
        }
        line += int(piece.count(QLatin1Char('\n')));
    }
    return QString();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        Say(QStringLiteral("usage: Carvontel_NFCe_Premise_CheckSettings FILE"));
        return 3;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    QString text;
    QString encoding;
    try {
        {
            QFile raw(file);
            if (!raw.open(QIODevice::ReadOnly)) {
                Say(QStringLiteral("cannot be read: ") + raw.errorString());
                return 3;
            }
            encoding = EncodingFault(raw.readAll());
        }
        text = TNFCeUtilResources::LerTextoArquivo(file);
    } catch (const Exception &e) {
        Say(QStringLiteral("cannot be read: ") + e.Message());
        return 3;
    }

    TScanner scanner(text);
    const QString kind = scanner.Scan();
    std::optional<QJsonObject> json;
    try {
        json = TNFCeUtilResources::LerJsonTexto(text);
    } catch (const EInvalidCast &) {
        static const std::pair<const char *, const char *> described[] = {
            {"array", "an array"}, {"text", "text"}, {"number", "a number"}, {"true", "true"}, {"false", "false"}, {"null", "null"}};
        QString what = QStringLiteral("JSON that is not an object");
        for (const auto &[k, d] : described)
            if (kind == QLatin1String(k))
                what = QLatin1String(d);
        Say(what);
        return 2;
    }
    if (!json) {
        const TFault fault = scanner.FFault ? *scanner.FFault : ParserFault(text);
        Say(QStringLiteral("line %1, column %2: %3").arg(fault.Line).arg(fault.Column).arg(fault.Reason));
        return 1;
    }
    try {
        TChecker checker(scanner.FMembers, json);
        // The program's parser took what the walk over the text did not: the members before that
        // place are checked as usual, those after it only as far as the program's reading goes.
        if (scanner.FFault)
            checker.Report(false, QStringLiteral("line %1, column %2: %3; the members after it were not checked")
                                      .arg(scanner.FFault->Line)
                                      .arg(scanner.FFault->Column)
                                      .arg(scanner.FFault->Reason));
        if (!encoding.isEmpty())
            checker.Report(true, encoding);
        const int status = checker.Check();
        return encoding.isEmpty() ? status : 4;
    } catch (const Exception &e) {
        Say(QStringLiteral("cannot be checked: ") + e.Message());
        return 3;
    }
}
