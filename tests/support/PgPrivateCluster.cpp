/*
 * Sets up a throwaway PostgreSQL cluster per object: the constructor finds the server binaries,
 * picks a free loopback port, makes a data folder under /tmp, runs initdb and pg_ctl start, and
 * keeps the first failure in FFailure rather than throwing. Run executes each tool, as the
 * postgres account through runuser when the process is root. The destructor stops a running server
 * at once and removes the folder.
 */
#include "tests/support/PgPrivateCluster.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
QString PostgresBinaries()
{
    // Version 15 is tried first, then every installed version in reverse name order; the first
    // folder with an executable pg_ctl wins, and an empty result means none.
    QStringList candidates{QStringLiteral("/usr/lib/postgresql/15/bin")};
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    for (const QString &version : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed))
        candidates << root.filePath(version + QStringLiteral("/bin"));
    for (const QString &dir : candidates) {
        if (QFileInfo(dir + QStringLiteral("/pg_ctl")).isExecutable())
            return dir;
    }
    return {};
}

// A loopback port nobody uses right now, below the kernel's ephemeral range (32768 and up on
// Debian): the cluster is stopped and started again on the same port, and a port of that range can
// be taken in between by any outgoing connection or listener of the tests running beside it. The
// fixed ports of the shared test servers (23069, 23070, 24329, 24330, 30590, 30591) lie outside the
// range searched.
int FreePort()
{
    constexpr int first = 26000;
    constexpr int count = 4000;
    // A random start with wrap-round spreads parallel tests: start 3990 tries 29990 to 29999, then
    // 26000 upward.
    const int start = int(std::random_device{}() % count);
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return 0;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(first + (start + i) % count));
        // The probe socket is closed at once, so the port is free only at the moment of the check;
        // 0 means no socket or no free port.
        const bool free = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        ::close(fd);
        if (free)
            return first + (start + i) % count;
    }
    return 0;
}
} // namespace

TPgPrivateCluster::TPgPrivateCluster()
    : FBin(PostgresBinaries())
    , FPort(FreePort())
{
    if (FBin.isEmpty() || FPort == 0) {
        FFailure = QStringLiteral("PostgreSQL server binaries or a free port not found");
        return;
    }
    // mkdtemp fills in the X's in place, so pattern then holds the created folder.
    QByteArray pattern = QByteArrayLiteral("/tmp/carvontel-pg-private-XXXXXX");
    if (!::mkdtemp(pattern.data())) {
        FFailure = QStringLiteral("cannot create a data folder under /tmp");
        return;
    }
    FData = QString::fromLocal8Bit(pattern);
    // The server refuses to run as root: the folder goes to the postgres account then.
    if (::geteuid() == 0) {
        const passwd *account = ::getpwnam("postgres");
        if (!account || ::chown(pattern.constData(), account->pw_uid, account->pw_gid) != 0) {
            FFailure = QStringLiteral("cannot hand the data folder to the postgres account");
            return;
        }
    }
    // The Unix socket goes into the temporary folder (-k) and TCP listens on loopback only.
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c TimeZone=UTC").arg(FPort).arg(FData);
    // Run has already set FFailure when initdb fails; the start's result needs no check here since
    // Started() reads FFailure too.
    if (!Run(FBin + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), FData + QStringLiteral("/data"), QStringLiteral("-U"), QStringLiteral("postgres"),
              QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")},
             true))
        return;
    Run(FBin + QStringLiteral("/pg_ctl"),
        {QStringLiteral("-D"), FData + QStringLiteral("/data"), QStringLiteral("-l"), FData + QStringLiteral("/log"),
         QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"), options, QStringLiteral("start")},
        true);
}

TPgPrivateCluster::~TPgPrivateCluster()
{
    if (FData.isEmpty())
        return;
    // Only a folder with postmaster.pid is stopped; immediate mode skips the clean shutdown
    // because the data is deleted next.
    if (QFileInfo::exists(FData + QStringLiteral("/data/postmaster.pid")))
        Run(FBin + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), FData + QStringLiteral("/data"), QStringLiteral("-m"), QStringLiteral("immediate"),
             QStringLiteral("-w"), QStringLiteral("stop")},
            true);
    QDir(FData).removeRecursively();
}

bool TPgPrivateCluster::Restart()
{
    // pg_ctl restarts with the options of the last start.
    return Run(FBin + QStringLiteral("/pg_ctl"),
               {QStringLiteral("-D"), FData + QStringLiteral("/data"), QStringLiteral("-l"), FData + QStringLiteral("/log"),
                QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                QStringLiteral("restart")},
               true);
}

bool TPgPrivateCluster::Run(const QString &AProgram, const QStringList &AArguments, bool AAsPostgres)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (AAsPostgres && ::geteuid() == 0)
        process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), AProgram} + AArguments);
    else
        process.start(AProgram, AArguments);
    // A tool that can't start, runs past 120 s, crashes or exits non-zero is a failure; its merged
    // output follows the program's name in FFailure, and Restart reports it too.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        FFailure = QFileInfo(AProgram).fileName() + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}
