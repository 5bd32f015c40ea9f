// Peak memory of the settings check (Carvontel_NFCe_Premise_CheckSettings) against the size of the
// settings file, as ./scripts/run --check runs it: files of 1, 5 and 20 MB, each a valid settings
// object with one long comment in UTF-8 and a long array of numbers. Prints each file's size, the
// check's peak resident memory and that peak per byte of file; the check should stay linear, a
// 5 MB file well under 100 MB.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
QByteArray SettingsOf(qsizetype ABytes)
{
    QByteArray text = "{\r\n  \"DatabaseHost\": \"sql01,1433\",\r\n  \"Comentario\": \"";
    while (text.size() < ABytes / 2)
        text += "Pra\xC3\xA7o da loja ";
    text += "\",\r\n  \"Notas\": [0";
    while (text.size() < ABytes)
        text += ",\r\n    12345.5";
    return text + "]\r\n}\r\n";
}

// The check's status and peak resident memory in kB, from the kernel's account of the child.
long PeakKb(const char *ATool, const QString &APath, int &AStatus)
{
    const pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stderr);
        execl(ATool, ATool, APath.toLocal8Bit().constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    AStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return usage.ru_maxrss;
}
} // namespace

int main()
{
    const QTemporaryDir dir;
    std::printf("%12s %8s %12s %14s\n", "file bytes", "status", "peak MB", "peak B/byte");
    for (const qsizetype megabytes : {1, 5, 20}) {
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        const QByteArray content = SettingsOf(megabytes * 1024 * 1024);
        file.write(content);
        file.close();
        int status = 0;
        const long peak = PeakKb(CHECK_SETTINGS_TOOL, path, status);
        std::printf("%12lld %8d %12.1f %14.1f\n", static_cast<long long>(content.size()), status, peak / 1024.0,
                    peak * 1024.0 / double(content.size()));
    }
    return 0;
}
