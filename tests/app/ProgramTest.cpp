// The program itself, started as a user starts it: a failure before its window exists reaches
// standard error as one line and ends the process with status 1.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
struct TRun
{
    int ExitCode = -1;
    QString StdErr;
};

// Runs a copy of the program from its own folder (the program reads its settings there), on the
// offscreen platform, where no message box could ever be closed.
TRun RunProgram(const QTemporaryDir &AFolder)
{
    const QString program = AFolder.filePath(QStringLiteral("Carvontel_NFCe_Premise_Util"));
    if (!QFile::exists(program)) {
        EXPECT_TRUE(QFile::copy(QStringLiteral(NFCEUTIL_PROGRAM), program));
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(program, {});
    TRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "the program did not end by itself";
        return run;
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    run.ExitCode = process.exitCode();
    run.StdErr = QString::fromUtf8(process.readAllStandardError());
    return run;
}
} // namespace

TEST(NFCeUtilProgramTest, StartFailuresGoToStandardErrorAndEndWithStatusOne)
{
    struct TCase
    {
        const char *Name;
        QByteArray Settings; // empty: no settings file at all
        QString Message;     // what the line says after the program's name; empty: any text
    };
    const TCase cases[] = {
        {"no settings file", {}, QStringLiteral("Cannot open file \"%1Carvontel_NFCe_Premise.json\"")},
        {"settings that are not an object", "[1, 2]", QStringLiteral("Invalid class typecast")},
        {"database that cannot be reached", R"({"DatabaseHost": "127.0.0.1,1"})", {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        if (!c.Settings.isEmpty()) {
            QFile settings(folder.filePath(QStringLiteral("Carvontel_NFCe_Premise.json")));
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
            settings.write(c.Settings);
        }
        const TRun run = RunProgram(folder);
        EXPECT_EQ(run.ExitCode, 1);
        const QString prefix = QStringLiteral("Carvontel_NFCe_Premise_Util: ");
        QStringList lines;
        for (const QString &line : run.StdErr.split(QLatin1Char('\n')))
            if (line.startsWith(prefix))
                lines << line;
        ASSERT_EQ(lines.size(), 1) << run.StdErr.toStdString();
        const QString message = lines[0].mid(prefix.size());
        EXPECT_TRUE(run.StdErr.endsWith(lines[0] + QLatin1Char('\n'))) << "the failure is the last word";
        if (c.Message.isEmpty())
            EXPECT_FALSE(message.trimmed().isEmpty());
        else
            EXPECT_TRUE(message.startsWith(c.Message.arg(QFileInfo(folder.path()).canonicalFilePath() + QLatin1Char('/'))))
                << message.toStdString();
    }
}
