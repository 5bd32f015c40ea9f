// The program itself, started as a user starts it: a failure before its window exists reaches
// standard error as one line and ends the process with status 1.
#include "AppTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

namespace
{
// A server on 127.0.0.1 that is no SQL Server: it takes every connection and answers each with
// AAnswer (nothing at all when empty), then keeps it open without a word more until it ends.
class TServidorSemTds
{
public:
    explicit TServidorSemTds(QByteArray AAnswer)
        : FAnswer(std::move(AAnswer))
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(FSocket, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(FSocket, 8) != 0
            || ::getsockname(FSocket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            ADD_FAILURE() << "no listening socket";
        FPort = ntohs(address.sin_port);
        FThread = std::thread([this] {
            for (;;) {
                const int client = ::accept(FSocket, nullptr, nullptr);
                if (client < 0 || FEnd)
                    break;
                if (!FAnswer.isEmpty())
                    (void)::send(client, FAnswer.constData(), static_cast<size_t>(FAnswer.size()), MSG_NOSIGNAL);
                FClients.push_back(client);
            }
        });
    }
    ~TServidorSemTds()
    {
        FEnd = true;
        ::shutdown(FSocket, SHUT_RDWR);
        FThread.join();
        ::close(FSocket);
        for (const int client : FClients)
            ::close(client);
    }
    int Port() const { return FPort; }

private:
    QByteArray FAnswer;
    int FSocket = -1;
    int FPort = 0;
    std::atomic<bool> FEnd{false};
    std::vector<int> FClients;
    std::thread FThread;
};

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
        QString Start;       // what the line says after the program's name starts with; empty: any text
        QString Contains;    // and what it says further on, if anything
        QString Where = {};  // and where it says the program went, last
    };
    // Servers that are no SQL Server: one greets in another protocol (as an SSH server does) and
    // then waits for an answer of its own kind, one never says a word: the login's time-out ends
    // the wait for that one.
    const TServidorSemTds outroProtocolo{"SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n"};
    const TServidorSemTds mudo{QByteArray()};
    auto sqlServer = [](const QString &AHost, const QString &AAlias, const QString &ASenha) {
        return QStringLiteral(R"({"DatabaseHost": "%1", "DatabaseAlias": "%2", "DatabaseUsername": "sa", "DatabasePassword": "%3"})")
            .arg(AHost, AAlias, QString::fromUtf8(Enciphered(ASenha)))
            .toUtf8();
    };
    const QString standIn = QStringLiteral("%1,%2").arg(MssqlTestServer::Host()).arg(MssqlTestServer::Port());
    const QString semConexao = QStringLiteral("Cannot connect to the MSSQL database: ");
    const TCase cases[] = {
        {"no settings file", {}, QStringLiteral("Cannot open file \"%1Carvontel_NFCe_Premise.json\""), {}},
        {"settings that are not an object", "[1, 2]", QStringLiteral("Invalid class typecast"), {}},
        {"wrong password", sqlServer(standIn, MssqlTestServer::Database(), QStringLiteral("errada")), semConexao,
         QStringLiteral("Login failed for user 'sa'."),
         QStringLiteral(R"((server "%1", database "%2", user "sa"))").arg(standIn, MssqlTestServer::Database())},
        {"database that does not exist", sqlServer(standIn, QStringLiteral("CARVONTEL_NAO_EXISTE"), MssqlTestServer::Password()),
         semConexao, QStringLiteral("Cannot open database \"CARVONTEL_NAO_EXISTE\" requested by the login. The login failed.")},
        {"port where nothing listens", sqlServer(QStringLiteral("127.0.0.1,1"), MssqlTestServer::Database(), MssqlTestServer::Password()),
         semConexao,
         QStringLiteral("Unable to connect: Adaptive Server is unavailable or does not exist"),
         QStringLiteral(R"((server "127.0.0.1,1", database "%1", user "sa"))").arg(MssqlTestServer::Database())},
        {"server of another protocol",
         sqlServer(QStringLiteral("127.0.0.1,%1").arg(outroProtocolo.Port()), MssqlTestServer::Database(), MssqlTestServer::Password()),
         semConexao, QStringLiteral("Adaptive Server connection failed")},
        {"server that never answers",
         sqlServer(QStringLiteral("127.0.0.1,%1").arg(mudo.Port()), MssqlTestServer::Database(), MssqlTestServer::Password()),
         semConexao, QStringLiteral("Timeout expired")},
    };
    // All at once: two of them wait for the login's time-out.
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    std::vector<std::future<TRun>> runs;
    for (const TCase &c : cases) {
        folders.push_back(std::make_unique<QTemporaryDir>());
        ASSERT_TRUE(folders.back()->isValid());
        if (!c.Settings.isEmpty()) {
            QFile settings(folders.back()->filePath(QStringLiteral("Carvontel_NFCe_Premise.json")));
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
            settings.write(c.Settings);
        }
    }
    // Every copy of the program is written before any starts: a child forked while a copy is open
    // for writing would hold it, and that copy could not be run ("Text file busy").
    for (const auto &folder : folders)
        ASSERT_TRUE(QFile::copy(QStringLiteral(NFCEUTIL_PROGRAM), folder->filePath(QStringLiteral("Carvontel_NFCe_Premise_Util"))));
    for (const auto &folder : folders)
        runs.push_back(std::async(std::launch::async, RunProgram, std::cref(*folder)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase &c = cases[i];
        SCOPED_TRACE(c.Name);
        const TRun run = runs[i].get();
        EXPECT_EQ(run.ExitCode, 1);
        const QString prefix = QStringLiteral("Carvontel_NFCe_Premise_Util: ");
        QStringList lines;
        for (const QString &line : run.StdErr.split(QLatin1Char('\n')))
            if (line.startsWith(prefix))
                lines << line;
        ASSERT_EQ(lines.size(), 1) << run.StdErr.toStdString();
        const QString message = lines[0].mid(prefix.size());
        EXPECT_TRUE(run.StdErr.endsWith(lines[0] + QLatin1Char('\n'))) << "the failure is the last word";
        EXPECT_FALSE(message.trimmed().isEmpty());
        const QString folder = QFileInfo(folders[i]->path()).canonicalFilePath() + QLatin1Char('/');
        EXPECT_TRUE(message.startsWith(c.Start.contains(QLatin1String("%1")) ? c.Start.arg(folder) : c.Start)) << message.toStdString();
        EXPECT_TRUE(message.contains(c.Contains)) << message.toStdString();
        EXPECT_TRUE(message.endsWith(c.Where)) << message.toStdString();
    }
}
