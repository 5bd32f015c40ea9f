/*
 * Tests the settings object TNFCeUtilResources and the separate settings check. Each test writes a
 * settings file into a fresh TProgramFolder and reads it back through GetInstance, which yields
 * the file's members over the built-in defaults, with passwords deciphered. Failed reads throw and
 * keep no object, so a later call reads again. The last two tests hold the check program against
 * the program on the same files. The first compares the verdict on a whole file: read, ignored or
 * stops. The second compares what a single member ends up holding with what the check's message
 * says of it.
 */
#include "AppTestSupport.h"

#include "client/Carvontel.Components.Crypto.CipherKit.h"
#include "platform/Exceptions.h"
#include "platform/TextFile.h"
#include "rest/KTJSON.Interfaces.h"

#include <QJsonDocument>
#include <QMetaProperty>
#include <QProcess>

TEST(NFCeUtilResourcesTest, FileOverDefaultsWithPasswordsDeciphered)
{
    const TProgramFolder folder;
    // The text has Windows line breaks and enciphered passwords, so the reader must cope with
    // both. The members it leaves out show which defaults survive.
    folder.WriteSettings("{\r\n  \"DatabaseHost\": \"sql01\",\r\n  \"DatabasePassword\": \"" + Enciphered(QStringLiteral("s3nh@"))
                         + "\",\r\n  \"ProxyHost\": \"proxy.local\",\r\n  \"ProxyPort\": 3128,\r\n  \"ProxyPassword\": \""
                         + Enciphered(QStringLiteral("px")) + "\"\r\n}\r\n");
    const TNFCeUtilResources &settings = TNFCeUtilResources::GetInstance();
    EXPECT_EQ(settings.DatabaseHost, QStringLiteral("sql01"));
    EXPECT_EQ(settings.DatabasePassword, QStringLiteral("s3nh@"));
    EXPECT_EQ(settings.ProxyHost, QStringLiteral("proxy.local"));
    EXPECT_EQ(settings.ProxyPort, 3128);
    EXPECT_EQ(settings.ProxyPassword, QStringLiteral("px"));
    // Everything the file leaves out keeps its default.
    EXPECT_EQ(settings.DatabaseAlias, QStringLiteral("CARVONTEL_PRATO"));
    EXPECT_EQ(settings.DatabaseUsername, QStringLiteral("sa"));
    EXPECT_EQ(settings.DatabasePort, 0);
    EXPECT_TRUE(settings.CarvontelCloud.startsWith(QStringLiteral("https://")));
    // Within one program folder a second call returns the very same object rather than building a
    // new one.
    EXPECT_EQ(&TNFCeUtilResources::GetInstance(), &settings);
}

TEST(NFCeUtilResourcesTest, EmptyTextsAndZerosKeepTheDefaults)
{
    const TProgramFolder folder;
    // An empty text and a zero count as absent: each of these members keeps its default, while the
    // one real value is taken.
    folder.WriteSettings(R"({"DatabaseAlias": "", "DatabaseUsername": "", "ProxyPort": 0, "DatabaseHost": "h"})");
    const TNFCeUtilResources &settings = TNFCeUtilResources::GetInstance();
    EXPECT_EQ(settings.DatabaseAlias, QStringLiteral("CARVONTEL_PRATO"));
    EXPECT_EQ(settings.DatabaseUsername, QStringLiteral("sa"));
    EXPECT_EQ(settings.DatabaseHost, QStringLiteral("h"));
    // The built-in password goes through the decipher step like a stored one.
    EXPECT_EQ(settings.DatabasePassword,
              TCarvontelComponentsCryptoCipherKit::New()->Decrypt(QStringLiteral("QUARTOVELAMIN")));
}

TEST(NFCeUtilResourcesTest, TextThatIsNotJsonLeavesTheDefaults)
{
    const TProgramFolder folder;
    // Text that does not parse is ignored as a whole rather than stopping the program. Every
    // member keeps its default, here "localhost".
    folder.WriteSettings("DatabaseHost = x");
    EXPECT_EQ(TNFCeUtilResources::GetInstance().DatabaseHost, QStringLiteral("localhost"));
    const TProgramFolder other;
    other.WriteSettings("{}");
    EXPECT_EQ(TNFCeUtilResources::GetInstance().DatabaseAlias, QStringLiteral("CARVONTEL_PRATO"));
}

TEST(NFCeUtilResourcesTest, FailedReadKeepsNoObjectAndTheNextUseReadsAgain)
{
    const TProgramFolder folder;
    // With no file the read throws EFOpenError. A top-level array throws EInvalidCast. Because
    // neither failure leaves an object behind, the fixed file in the same folder is read on the
    // next call.
    EXPECT_THROW(TNFCeUtilResources::GetInstance(), EFOpenError);
    folder.WriteSettings(R"([1, 2])");
    EXPECT_THROW(TNFCeUtilResources::GetInstance(), EInvalidCast);
    folder.WriteSettings(R"({"DatabaseHost": "again"})");
    EXPECT_EQ(TNFCeUtilResources::GetInstance().DatabaseHost, QStringLiteral("again"));
}

TEST(NFCeUtilResourcesTest, FoldersAndObjectOperations)
{
    const TProgramFolder folder;
    folder.WriteSettings(R"({"DatabaseHost": "h"})");
    // AppPath ends in a separator like folder.Path(), so PathEmpresas is just the companies'
    // subfolder appended to it.
    EXPECT_EQ(TNFCeUtilResources::AppPath(), folder.Path());
    EXPECT_EQ(TNFCeUtilResources::PathEmpresas(), folder.Path() + QStringLiteral("Plugin/Carvontel/Conf/Empresas/"));
    const QJsonObject json = TNFCeUtilResources::GetInstance().ToJSONObject();
    EXPECT_EQ(json.value(QStringLiteral("DatabaseHost")).toString(), QStringLiteral("h"));
    // DatabasePort holds its default 0 here, and ToJSONObject writes no member for it.
    EXPECT_FALSE(json.contains(QStringLiteral("DatabasePort")));
}

// The sample settings file of the documentation names every member the program reads, with its
// default, and its password in the enciphered form a settings file holds.
TEST(NFCeUtilResourcesTest, SampleSettingsFileHoldsEveryMemberWithItsDefault)
{
    // NFCEUTIL_SAMPLE_SETTINGS is the path of the sample file, given as a macro.
    QFile sample(QStringLiteral(NFCEUTIL_SAMPLE_SETTINGS));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray text = sample.readAll();
    // A sample that fails to parse yields an empty object, which then fails the key comparison
    // below.
    const QJsonObject membros = QJsonDocument::fromJson(text).object();

    const TProgramFolder defaults;
    defaults.WriteSettings("{}");
    // An empty object gives the defaults of every member. Their names are the reference the
    // sample's keys must match.
    const QVariantMap padrao = SettingsValues(TNFCeUtilResources::GetInstance());
    // Both key lists come out sorted, so equal lists mean the same set of members.
    EXPECT_EQ(QStringList(membros.keys()), QStringList(padrao.keys()));

    const TProgramFolder folder;
    folder.WriteSettings(text);
    const TNFCeUtilResources &settings = TNFCeUtilResources::GetInstance();
    // Reading the sample itself must change nothing: each of its values equals the default.
    EXPECT_EQ(SettingsValues(settings), padrao);
    // The stored password is what the cipher of existing installations deciphers.
    const QString guardada = membros.value(QStringLiteral("DatabasePassword")).toString();
    EXPECT_EQ(guardada, QStringLiteral("QUARTOVELAMIN"));
    // The sample's stored text must decipher to the same password the program holds, and the next
    // check fixes that clear value. Any change to the cipher therefore fails here.
    EXPECT_EQ(settings.DatabasePassword, TCarvontelComponentsCryptoCipherKit::New()->Decrypt(guardada));
    EXPECT_EQ(settings.DatabasePassword, QStringLiteral("$ô8ï×„XßÓ"));
    EXPECT_EQ(settings.ProxyPassword, QString());
}

namespace
{
// What becomes of a settings file: the program reads its members, ignores it as a whole (every
// setting keeps its default), or stops at start.
enum class TSettingsVerdict
{
    // The three verdicts match the check's exit statuses 0, 1 and 2, as CheckVerdict maps them.
    Read,
    Ignored,
    Stops
};

// gtest calls PrintTo to name a verdict in failure output, instead of printing its bytes.
void PrintTo(TSettingsVerdict AVerdict, std::ostream *AOut)
{
    *AOut << (AVerdict == TSettingsVerdict::Read ? "read" : AVerdict == TSettingsVerdict::Ignored ? "ignored" : "stops");
}

// The program's verdict: the calls with which it loads the file (TNFCeUtilResources::CarregarArquivo).
TSettingsVerdict ProgramVerdict(const QString &APath)
{
    try {
        // StringToJsonObject gives a null object for text that does not parse, which counts as
        // Ignored. A top-level value that is not an object throws EInvalidCast, which counts as
        // Stops.
        return TKTJSONDefault::Deserializer(true)->StringToJsonObject(ReadTextFileLines(APath)) ? TSettingsVerdict::Read
                                                                                               : TSettingsVerdict::Ignored;
    } catch (const EInvalidCast &) {
        return TSettingsVerdict::Stops;
    }
}

// The verdict of the settings check, which ./scripts/run --check asks, and its message.
TSettingsVerdict CheckVerdict(const QString &APath, QString &AMessage)
{
    QProcess check;
    check.start(QStringLiteral(NFCEUTIL_CHECK_SETTINGS), {APath});
    EXPECT_TRUE(check.waitForFinished(60000));
    // The check's message is read from standard error and trimmed. A verdict of Ignored must carry
    // a message starting with "line ".
    AMessage = QString::fromUtf8(check.readAllStandardError()).trimmed();
    EXPECT_EQ(check.exitStatus(), QProcess::NormalExit);
    switch (check.exitCode()) {
    case 0:
        return TSettingsVerdict::Read;
    case 1:
        return TSettingsVerdict::Ignored;
    case 2:
        return TSettingsVerdict::Stops;
    // Any other status is reported as a failure with its message. Read is returned only so the
    // comparison can go on.
    default:
        ADD_FAILURE() << "status " << check.exitCode() << ": " << AMessage.toStdString();
        return TSettingsVerdict::Read;
    }
}

// Builds UTF-16 text with its byte order mark, two bytes per QChar. For example, é (U+00E9)
// becomes E9 00 little-endian and 00 E9 big-endian. A character beyond the BMP is already two
// QChars, a surrogate pair, so it comes out as two units.
QByteArray Utf16(const QString &AText, bool ALittleEndian)
{
    QByteArray bytes = ALittleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : AText) {
        const char16_t u = c.unicode();
        const char low = char(u & 0xFF), high = char(u >> 8);
        bytes.append(ALittleEndian ? low : high).append(ALittleEndian ? high : low);
    }
    return bytes;
}
} // namespace

// The check that ./scripts/run --check makes of a settings file, before anything is installed, passes a
// file the program reads and fails one it ignores or stops at: its verdict is set against the
// program's own on each file, and a file the program ignores is told with the place of the fault.
TEST(NFCeUtilResourcesTest, TheSettingsCheckJudgesAFileAsTheProgramReadsIt)
{
    using enum TSettingsVerdict;
    // Qt's parser, which the program reads the file with, takes 1 024 levels of objects and arrays.
    const auto nested = [](int levels) {
        // Gives an object plus levels−1 nested arrays, so the total depth equals levels. For
        // example, nested(3) is {"a": [[]]}, three levels.
        return "{\"a\": " + QByteArray(levels - 1, '[') + QByteArray(levels - 1, ']') + "}";
    };
    struct TCase
    {
        const char *Name;
        QByteArray Content;
        TSettingsVerdict Verdict;
    };
    const TCase cases[] = {
        {"empty object", "{}", Read},
        {"members of every kind", R"({"a": 1, "b": -2.5e+3, "c": [true, false, null], "d": {"e": "\u00e9\n\"\\\/"}, "f": -0, "g": 1E5})", Read},
        {"blanks and line breaks of every kind", " \t{\r\n\t\"a\" :\r 1 ,\n\"b\":2}\r\n\r\n", Read},
        {"a line break inside text, which the program takes out", "{\"a\": \"x\r\ny\"}", Read},
        {"a line break inside a word, which the program takes out", "{\"a\": tr\nue}", Read},
        {"the same member twice", R"({"a": 1, "a": 2})", Read},
        {"a lone surrogate escape", R"({"a": "\ud800"})", Read},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF{\"a\": \"\xC3\xA9\"}", Read},
        {"Windows-1252 text", "{\"a\": \"\xE9\x80\"}", Read},
        {"UTF-16 little-endian", Utf16(QStringLiteral("{\"a\": \"\u00e9\U0001F600\"}\r\n"), true), Read},
        {"UTF-16 big-endian", Utf16(QStringLiteral("{\"a\": \"\u00e9\"}"), false), Read},
        {"as deeply nested as the parser takes", nested(1024), Read},
        // What Qt's parser takes beyond the JSON standard.
        {"numbers without digits on one side of the point", R"({"a": [1., .5, -.5e-2, 1.e5]})", Read},
        {"an unknown escape", R"({"a": "C:\dados"})", Read},
        {"a tab and a control character inside text", "{\"a\": \"x\ty\x01\x1f\"}", Read},
        {"empty file", "", Ignored},
        {"blanks alone", " \r\n\t", Ignored},
        {"not JSON at all", "DatabaseHost = x", Ignored},
        {"a comma after the last member", R"({"a": 1,})", Ignored},
        {"a comma after the last element", R"({"a": [1,]})", Ignored},
        {"no colon", R"({"a" 1})", Ignored},
        {"a name without quotes", R"({a: 1})", Ignored},
        {"single quotes", R"({'a': 1})", Ignored},
        {"a misspelt word", R"({"a": tru})", Ignored},
        {"a capital True", R"({"a": True})", Ignored},
        {"a leading zero", R"({"a": 01})", Ignored},
        {"a point without digits", R"({"a": -.})", Ignored},
        {"a minus alone", R"({"a": -})", Ignored},
        {"a plus sign", R"({"a": +1})", Ignored},
        {"an exponent without digits", R"({"a": 1e+})", Ignored},
        {"NaN", R"({"a": NaN})", Ignored},
        {"a short unicode escape", R"({"a": "\u12"})", Ignored},
        {"a unicode escape that is not hexadecimal", R"({"a": "\u00g0"})", Ignored},
        {"a NUL inside text", QByteArray("{\"a\": \"x\0y\"}", 11), Ignored},
        {"text without its closing quote", "{\"a\": \"x}", Ignored},
        {"an object without its end", "{\"a\": 1", Ignored},
        {"something after the object", "{} x", Ignored},
        {"two objects", "{}{}", Ignored},
        {"a comment", "{\"a\": 1} // settings", Ignored},
        {"a form feed as a blank", "{\f}", Ignored},
        {"a no-break space as a blank", "{\"a\":\xC2\xA0 1}", Ignored},
        {"a NUL after the object", QByteArray("{}\0", 3), Ignored},
        {"nested deeper than the parser takes", nested(1025), Ignored},
        {"an array", "[]", Stops},
        {"an array of objects", R"([{"a": 1}])", Stops},
        {"a number", "1", Stops},
        {"text", R"("DatabaseHost")", Stops},
        {"null", " null ", Stops},
    };
    // One file path is rewritten for every case. Truncate keeps a longer earlier content from
    // lingering, and close flushes it before either verdict reads it.
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Carvontel_NFCe_Premise.json"));
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.Content);
        file.close();
        // The program's verdict and the check's verdict must each equal the case's verdict, so the
        // two cannot drift apart unnoticed.
        EXPECT_EQ(ProgramVerdict(path), c.Verdict);
        QString message;
        EXPECT_EQ(CheckVerdict(path, message), c.Verdict) << message.toStdString();
        if (c.Verdict == Ignored) {
            EXPECT_TRUE(message.startsWith(QLatin1String("line "))) << message.toStdString();
        }
    }
}

// What the settings check says a member becomes is what the program makes of it: each file is read
// by the program (from a program folder of its own) and judged by the check, side by side.
TEST(NFCeUtilResourcesTest, TheSettingsCheckSaysWhatTheProgramMakesOfEachMember)
{
    struct TCase
    {
        const char *Content;
        const char *Member; // the program's property
        QVariant Value;     // what the program holds in it
        // Status 0 goes with no message or a note such as the null one. Status 4 goes with a
        // warning about that member.
        int Status;         // the check's status
        const char *Says;   // what the check's message holds; empty: no message
    };
    const TCase cases[] = {
        {R"({"DatabaseHots": "sql01"})", "DatabaseHost", QStringLiteral("localhost"), 4,
         R"(did you mean "DatabaseHost"? The program ignores it, so DatabaseHost stays at its default, "localhost")"},
        {R"({"databasealias": "PDV"})", "DatabaseAlias", QStringLiteral("CARVONTEL_PRATO"), 4, R"(did you mean "DatabaseAlias"?)"},
        {R"({"DatabaseAlias": "PDV1", "DatabaseAlias": "PDV2"})", "DatabaseAlias", QStringLiteral("PDV2"), 4,
         R"(the program takes the last one, "PDV2")"},
        {R"({"DatabaseAlias": "PDV1", "DatabaseAlias": ""})", "DatabaseAlias", QStringLiteral("CARVONTEL_PRATO"), 4,
         R"(the program takes the last one, its default, "CARVONTEL_PRATO")"},
        {R"({"ProxyPort": 8080, "ProxyPort": 0})", "ProxyPort", 0, 4, "the program takes the last one, its default, 0"},
        {R"({"ProxyPort": "8080x"})", "ProxyPort", 0, 4, R"(not "8080x": the program reads it as 0)"},
        {R"({"ProxyPort": 80.5})", "ProxyPort", 0, 4, "not 80.5: the program reads it as 0"},
        {R"({"ProxyPort": "8080"})", "ProxyPort", 8080, 0, ""},
        {R"({"ProxyPort": 1e3})", "ProxyPort", 1000, 0, ""},
        {R"({"DatabaseHost": null})", "DatabaseHost", QStringLiteral("localhost"), 0, "DatabaseHost is null: the program skips it"},
        {R"({"DatabaseHost": "sql01", "DatabasePort": 1435})", "DatabaseHost", QStringLiteral("sql01"), 4,
         R"(the port goes in DatabaseHost, as "sql01,1435")"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Content);
        // Each case gets a program folder of its own, so GetInstance reads that case's file.
        TProgramFolder folder;
        folder.WriteSettings(c.Content);
        const TNFCeUtilResources &settings = TNFCeUtilResources::GetInstance();
        // The member is looked up by name through the meta-object, and readOnGadget reads it from
        // the gadget instance without a typed accessor per case.
        const int index = TNFCeUtilResources::staticMetaObject.indexOfProperty(c.Member);
        ASSERT_GE(index, 0);
        EXPECT_EQ(TNFCeUtilResources::staticMetaObject.property(index).readOnGadget(&settings), c.Value);
        QProcess check;
        // The check is given the settings file inside the same folder the program just read.
        check.start(QStringLiteral(NFCEUTIL_CHECK_SETTINGS), {folder.Path() + QStringLiteral("Carvontel_NFCe_Premise.json")});
        ASSERT_TRUE(check.waitForFinished(60000));
        const QString message = QString::fromUtf8(check.readAllStandardError());
        EXPECT_EQ(check.exitCode(), c.Status) << message.toStdString();
        // An empty Says means the check must write nothing at all to standard error.
        if (*c.Says == '\0')
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        else
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.Says))) << message.toStdString();
    }
}
