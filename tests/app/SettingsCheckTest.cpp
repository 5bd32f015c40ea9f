#include "AppTestSupport.h"

#include "platform/Text.h"

#include <QStringEncoder>
#include <functional>
#include <optional>

namespace
{
// A member of a settings file: its name, its value as the file holds it (JSON text), and what
// that value says to whoever reads the file: the text after JSON's own escapes, a password as the
// text that was enciphered, a port as the number written; none when it says nothing the program
// could take as written (a port in hexadecimal, a fraction).
struct TMember
{
    QString Name;
    QString Json;
    std::optional<QVariant> Meant;
    // The setting meant, when the name is written otherwise.
    QString Means = QString();
};

// A settings file made from the valid one, and every setting as the file says it.
struct TFile
{
    std::string Name;
    QByteArray Content;
    std::optional<QVariantMap> Meant;
};

const QString kDatabasePassword = QStringLiteral("Senha#1");
const QString kProxyPassword = QStringLiteral("px 2");

// The valid file: every member the program reads but DatabasePort (which only repeats the port
// of DatabaseHost), each with a value other than its default.
QList<TMember> Valid()
{
    return {
        {QStringLiteral("DatabaseHost"), QStringLiteral("\"sql01,1433\""), QStringLiteral("sql01,1433")},
        {QStringLiteral("DatabaseSchema"), QStringLiteral("\"dbo\""), QStringLiteral("dbo")},
        {QStringLiteral("DatabaseAlias"), QStringLiteral("\"PRA\u00c7O\""), QStringLiteral("PRA\u00c7O")},
        {QStringLiteral("DatabaseUsername"), QStringLiteral("\"carvontel\""), QStringLiteral("carvontel")},
        {QStringLiteral("DatabasePassword"), QLatin1Char('"') + QString::fromUtf8(Enciphered(kDatabasePassword)) + QLatin1Char('"'),
         kDatabasePassword},
        {QStringLiteral("CarvontelCloud"), QStringLiteral("\"https://zeq.example/api\""), QStringLiteral("https://zeq.example/api")},
        {QStringLiteral("ProxyHost"), QStringLiteral("\"proxy.local\""), QStringLiteral("proxy.local")},
        {QStringLiteral("ProxyPort"), QStringLiteral("3128"), 3128},
        {QStringLiteral("ProxyUsername"), QStringLiteral("\"loja\""), QStringLiteral("loja")},
        {QStringLiteral("ProxyPassword"), QLatin1Char('"') + QString::fromUtf8(Enciphered(kProxyPassword)) + QLatin1Char('"'),
         kProxyPassword},
    };
}

// The file's text and what it says: the built-in defaults, overlaid by each member's meaning.
std::pair<QString, std::optional<QVariantMap>> Compose(const QList<TMember> &AMembers)
{
    std::optional<QVariantMap> meant = SettingsValues(*TNFCeUtilResources::Padroes());
    // The built-in password is sent deciphered, as any stored one.
    meant->insert(QStringLiteral("DatabasePassword"),
                  TCarvontelComponentsCryptoCipherKit::New()->Decrypt(meant->value(QStringLiteral("DatabasePassword")).toString()));
    QStringList lines;
    for (const TMember &m : AMembers) {
        lines << QStringLiteral("  \"%1\": %2").arg(m.Name, m.Json);
        if (!m.Meant)
            meant.reset();
        else if (const QString setting = m.Means.isEmpty() ? m.Name : m.Means; meant && meant->contains(setting))
            meant->insert(setting, *m.Meant);
    }
    return {QStringLiteral("{\r\n") + lines.join(QStringLiteral(",\r\n")) + QStringLiteral("\r\n}\r\n"), meant};
}

TFile Utf8File(const std::string &AName, const QList<TMember> &AMembers)
{
    const auto [text, meant] = Compose(AMembers);
    return {AName, text.toUtf8(), meant};
}

// The valid file with one member changed by AChange.
TFile Changed(const std::string &AName, const QString &AMember, const std::function<void(TMember &)> &AChange)
{
    QList<TMember> members = Valid();
    for (TMember &m : members)
        if (m.Name == AMember)
            AChange(m);
    return Utf8File(AName, members);
}

// The name written otherwise: each setting misspelt, shortened, in other capitals, in other words.
QList<TFile> NameFiles()
{
    QList<TFile> files;
    for (const TMember &member : Valid()) {
        const QString name = member.Name;
        QString swapped = name;
        std::swap(swapped[name.size() - 2], swapped[name.size() - 3]);
        const QString group = name.startsWith(QLatin1String("Database")) ? QStringLiteral("Database")
                              : name.startsWith(QLatin1String("Proxy"))  ? QStringLiteral("Proxy")
                                                                         : QStringLiteral("Carvontel");
        for (const QString &written : {swapped, name.left(name.size() - 1), name.left(name.size() - 4),
                                       name.left(group.size() + 4), name.toLower(), name.toUpper()}) {
            if (written == name)
                continue;
            files << Changed(QStringLiteral("%1 written %2").arg(name, written).toStdString(), name, [&](TMember &m) {
                m.Means = m.Name;
                m.Name = written;
            });
        }
    }
    const std::pair<const char *, const char *> synonyms[] = {{"DatabaseName", "DatabaseAlias"},
                                                               {"DatabaseServer", "DatabaseHost"},
                                                               {"DatabaseUser", "DatabaseUsername"},
                                                               {"DatabasePass", "DatabasePassword"}};
    for (const auto &[written, name] : synonyms)
        files << Changed(std::string(name) + " written " + written, QLatin1String(name), [&](TMember &m) {
            m.Means = m.Name;
            m.Name = QLatin1String(written);
        });
    return files;
}

// Each text setting's value swapped for edge values.
QList<TFile> TextFiles()
{
    const std::pair<QString, QString> values[] = {
        {QStringLiteral(R"("a b")"), QStringLiteral("a b")},
        {QStringLiteral(R"(" lead")"), QStringLiteral(" lead")},
        {QStringLiteral(R"("trail ")"), QStringLiteral("trail ")},
        {QStringLiteral(R"("0x10")"), QStringLiteral("0x10")},
        {QStringLiteral(R"("a\"b")"), QStringLiteral("a\"b")},
        {QStringLiteral(R"("a\\b")"), QStringLiteral("a\\b")},
        {QStringLiteral(R"("sql01\\PDV")"), QStringLiteral("sql01\\PDV")},
        {QStringLiteral(R"("a\/b")"), QStringLiteral("a/b")},
        {QStringLiteral(R"("a\bb")"), QStringLiteral("a\bb")},
        {QStringLiteral(R"("a\fb")"), QStringLiteral("a\fb")},
        {QStringLiteral(R"("a\nb")"), QStringLiteral("a\nb")},
        {QStringLiteral(R"("a\rb")"), QStringLiteral("a\rb")},
        {QStringLiteral(R"("a\tb")"), QStringLiteral("a\tb")},
        {QStringLiteral(R"("\u00c7")"), QStringLiteral("\u00c7")},
        {QStringLiteral(R"("\ud83d\ude00")"), QStringLiteral("\U0001F600")},
        // An escape JSON does not know, and a lone backslash before a letter (a named instance).
        {QStringLiteral(R"("a\qb")"), QStringLiteral("a\\qb")},
        {QStringLiteral(R"("sql01\PDV")"), QStringLiteral("sql01\\PDV")},
        {QStringLiteral(R"("SERVIDOR\SQLEXPRESS")"), QStringLiteral("SERVIDOR\\SQLEXPRESS")},
        // A line break inside the text, which the program takes out.
        {QStringLiteral("\"a\r\nb\""), QStringLiteral("a\r\nb")},
    };
    QList<TFile> files;
    for (const QString name : {"DatabaseHost", "DatabaseSchema", "DatabaseAlias", "DatabaseUsername", "CarvontelCloud",
                               "ProxyHost", "ProxyUsername"}) {
        for (const auto &[json, meant] : values)
            files << Changed(QStringLiteral("%1: %2").arg(name, json).toStdString(), name, [&](TMember &m) {
                m.Json = json;
                m.Meant = meant;
            });
    }
    return files;
}

// Each port swapped for edge values. DatabasePort is the port of DatabaseHost said again: as
// written only when it is that port, for the program uses no other.
QList<TFile> PortFiles()
{
    const std::pair<const char *, std::optional<int>> values[] = {
        {"3128", 3128},          {"3128.0", 3128},      {"3.128e3", 3128},     {R"("3128")", 3128},
        {R"(" 3128 ")", 3128},   {R"(" 3128")", 3128},  {R"("3128 ")", 3128},  {R"("+3128")", 3128},
        {R"("0x10")", {}},       {R"("$10")", {}},      {R"("0xC38")", {}},    {"80.5", {}},
        {"1e10", {}},            {R"("8080x")", {}},    {"1e400", {}},         {"-1e400", {}},
    };
    QList<TFile> files;
    for (const auto &[json, meant] : values) {
        files << Changed(std::string("ProxyPort: ") + json, QStringLiteral("ProxyPort"), [&](TMember &m) {
            m.Json = QLatin1String(json);
            m.Meant = meant ? std::optional<QVariant>(*meant) : std::nullopt;
        });
        QList<TMember> members = Valid();
        QString databasePort = QLatin1String(json);
        databasePort.replace(QLatin1String("3128"), QLatin1String("1433")).replace(QLatin1String("3.128e3"), QLatin1String("1.433e3"));
        members << TMember{QStringLiteral("DatabasePort"), databasePort,
                           meant ? std::optional<QVariant>(1433) : std::nullopt};
        files << Utf8File("DatabasePort: " + databasePort.toStdString(), members);
    }
    QList<TMember> members = Valid();
    members << TMember{QStringLiteral("DatabasePort"), QStringLiteral("1435"), std::nullopt};
    files << Utf8File("DatabasePort other than the port of DatabaseHost", members);
    return files;
}

// Each password padded, unpadded, with blanks, with a tab; and never enciphered.
QList<TFile> PasswordFiles()
{
    QList<TFile> files;
    for (const auto &[name, plain] : {std::pair{QStringLiteral("DatabasePassword"), kDatabasePassword},
                                      std::pair{QStringLiteral("ProxyPassword"), kProxyPassword}}) {
        const QString stored = QString::fromUtf8(Enciphered(plain));
        QString unpadded = stored;
        unpadded.remove(QLatin1Char('='));
        const std::pair<QString, QString> values[] = {
            {stored, plain},
            {unpadded, plain},
            {stored.left(4) + QLatin1Char(' ') + stored.mid(4), plain},
            {stored.left(4) + QStringLiteral("  ") + stored.mid(4, 4) + QLatin1Char(' ') + stored.mid(8), plain},
            {stored.left(4) + QStringLiteral("\\t") + stored.mid(4), plain},
            {QString::fromUtf8(Enciphered(QStringLiteral("a\tb"))), QStringLiteral("a\tb")},
            {QStringLiteral("Carvontel#2026"), QStringLiteral("Carvontel#2026")},
            {QStringLiteral("c2VuaGExMjM="), QStringLiteral("senha123")},
        };
        for (const auto &[json, meant] : values)
            files << Changed(QStringLiteral("%1: \"%2\"").arg(name, json).toStdString(), name, [&](TMember &m) {
                m.Json = QLatin1Char('"') + json + QLatin1Char('"');
                m.Meant = meant;
            });
    }
    return files;
}

// A number beyond a double's range anywhere: the program ignores the whole file.
QList<TFile> NumberFiles()
{
    QList<TFile> files;
    for (const char *number : {"1e400", "-1e400", "2e308", "1e-400", "1e300", "-2.5e-300"}) {
        QList<TMember> members = Valid();
        members << TMember{QStringLiteral("Comentario"), QLatin1String(number), QVariant()};
        files << Utf8File(std::string("Comentario: ") + number, members);
        members = Valid();
        members.insert(1, TMember{QStringLiteral("Notas"), QStringLiteral("[1, {\"a\": %1}]").arg(QLatin1String(number)), QVariant()});
        files << Utf8File(std::string("nested: ") + number, members);
    }
    return files;
}

// The valid file in each encoding the program reads, and in mixes it does not.
QList<TFile> EncodingFiles()
{
    const auto [text, meant] = Compose(Valid());
    const QByteArray mark("\xEF\xBB\xBF");
    const auto utf16 = [&](QStringConverter::Encoding AEncoding, const char *AMark) {
        return QByteArray(AMark, 2) + QByteArray(QStringEncoder(AEncoding)(text));
    };
    return {
        {"UTF-8", text.toUtf8(), meant},
        {"UTF-8 with a byte-order mark", mark + text.toUtf8(), meant},
        {"UTF-8 with two byte-order marks", mark + mark + text.toUtf8(), meant},
        {"UTF-8 with three byte-order marks", mark + mark + mark + text.toUtf8(), meant},
        {"Windows-1252", AnsiEncode(text), meant},
        {"a byte-order mark before Windows-1252", mark + AnsiEncode(text), meant},
        // No mark, and Windows-1252 with UTF-8 pasted in: the program reads all of it as Windows-1252.
        // (Each holds characters of both, so that neither encoding reads it whole.)
        {"Windows-1252 with a line of UTF-8",
         AnsiEncode(text).replace("PRA\xC7O", "PRA\xC3\x87O").replace("\"loja\"", "\"lo\xE7" "a\""), std::nullopt},
        {"UTF-8 with a line of Windows-1252", text.toUtf8().replace("\"loja\"", "\"lo\xE7" "a\""), std::nullopt},
        {"UTF-16 little-endian", utf16(QStringConverter::Utf16LE, "\xFF\xFE"), meant},
        {"UTF-16 big-endian", utf16(QStringConverter::Utf16BE, "\xFE\xFF"), meant},
        {"UTF-16 cut in the middle of a character", utf16(QStringConverter::Utf16LE, "\xFF\xFE") + "\x20", meant},
        // Text far longer than a line: read whole, in either encoding.
        Changed("200 000 characters of UTF-8 text", QStringLiteral("DatabaseAlias"),
                [](TMember &m) {
                    m.Json = QLatin1Char('"') + QString(200000, QChar(0xC7)) + QLatin1Char('"');
                    m.Meant = QString(200000, QChar(0xC7));
                }),
    };
}
} // namespace

// Many settings files made from a valid one: the check passes each exactly when the program, as it
// reads its settings at start, reads it as written.
TEST(NFCeUtilSettingsCheckTest, PassesAFileExactlyWhenTheProgramReadsItAsWritten)
{
    QList<TFile> files = {Utf8File("the valid file", Valid())};
    files << NameFiles() << TextFiles() << PortFiles() << PasswordFiles() << NumberFiles() << EncodingFiles();
    int passed = 0;
    for (const TFile &file : files) {
        SCOPED_TRACE(file.Name);
        TProgramFolder folder;
        folder.WriteSettings(file.Content);
        std::optional<QVariantMap> read;
        try {
            read = SettingsValues(TNFCeUtilResources::GetInstance());
        } catch (const Exception &) {
            // The program stops at start: nothing is read as written.
        }
        const bool asWritten = file.Meant && read && *read == *file.Meant;

        QProcess check;
        check.start(QStringLiteral(NFCEUTIL_CHECK_SETTINGS), {folder.Path() + QStringLiteral("Carvontel_NFCe_Premise.json")});
        ASSERT_TRUE(check.waitForFinished(60000));
        const std::string message = check.readAllStandardError().toStdString();
        EXPECT_EQ(check.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(check.exitCode() == 0, asWritten) << "status " << check.exitCode() << ": " << message;
        // A file that fails says why, on a line of its own.
        if (check.exitCode() != 0) {
            EXPECT_FALSE(message.empty());
        }
        passed += asWritten ? 1 : 0;
    }
    // Both verdicts are met many times.
    EXPECT_GT(passed, 50);
    EXPECT_GT(files.size() - passed, 50);
}

// What the check says of the faults that the program's reading hides: the member, its line and the
// fix.
TEST(NFCeUtilSettingsCheckTest, NamesTheMemberAndTheFix)
{
    const struct
    {
        const char *Content;
        int Status;
        const char *Says;
    } cases[] = {
        {"{\r\n  \"DatabaseHost\": \"sql01\\PDV\"\r\n}", 4,
         R"(error: DatabaseHost (line 2) holds "\P", which is no JSON escape: the program drops the backslash and reads "sql01PDV". To keep the backslash, double it: "sql01\\PDV")"},
        {R"({"Comentario": 1e400})", 1, "line 1, column 16: the number 1e400 is beyond what the program reads"},
        {R"({"DatabaseUser": "x"})", 4, R"(did you mean "DatabaseUsername"? The program ignores it, so DatabaseUsername stays at its default, "sa")"},
        {R"({"DatabasePass": "x"})", 4, R"(did you mean "DatabasePassword"?)"},
        {R"({"DatabaseName": "x"})", 4, R"(did you mean "DatabaseAlias"?)"},
        {R"({"DatabaseServer": "x"})", 4, R"(did you mean "DatabaseHost"?)"},
        {R"({"Comentario": "x"})", 0, R"(warning: "Comentario" (line 1) is not a member the program reads: the program ignores it)"},
        {"\xEF\xBB\xBF{\r\n\"DatabaseAlias\": \"PRA\xC7O\"}", 4,
         "line 2 holds bytes that are not UTF-8 (saved in another encoding, such as Windows-1252, or damaged)"},
        {"{\r\n\"DatabaseHost\": \"PRA\xC7" "A\",\r\n\"DatabaseAlias\": \"PRA\xC3\x87O\"}", 4,
         "has no byte-order mark and is not UTF-8 throughout: the program reads all of it as Windows-1252, and the UTF-8 "
         "text of line 3 otherwise (\"\xC3\x83\xE2\x80\xA1\" for \"\xC3\x87\")"},
        {R"({"ProxyPort": " 3128 "})", 4, R"(ProxyPort must be a whole number, not " 3128 ": the program reads it as 0; write 3128)"},
        {R"({"ProxyPort": "0x10"})", 4, R"(ProxyPort must be a whole number, not "0x10": the program reads it as 16 (as hexadecimal))"},
        {R"({"ProxyPort": "$10"})", 4, "the program reads it as 16"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Content);
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.Content);
        file.close();
        QProcess check;
        check.start(QStringLiteral(NFCEUTIL_CHECK_SETTINGS), {path});
        ASSERT_TRUE(check.waitForFinished(60000));
        const QString message = QString::fromUtf8(check.readAllStandardError());
        EXPECT_EQ(check.exitCode(), c.Status) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.Says))) << message.toStdString();
    }
}
