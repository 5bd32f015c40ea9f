#include "platform/Application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{
QString &OverriddenAppPath()
{
    static QString path;
    return path;
}

QString WithSlash(QString APath)
{
    if (!APath.endsWith(QLatin1Char('/')))
        APath += QLatin1Char('/');
    return APath;
}
} // namespace

QString AppPath()
{
    if (!OverriddenAppPath().isEmpty())
        return OverriddenAppPath();
    // Before the application object exists Qt has no path (and warns): the kernel's link to the
    // running executable gives it then.
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                      : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return WithSlash(path);
}

void SetAppPath(const QString &APath)
{
    OverriddenAppPath() = APath.isEmpty() ? QString() : WithSlash(APath);
}

QString AppFileName()
{
    const QString file = QCoreApplication::instance()
                             ? QCoreApplication::applicationFilePath()
                             : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(file).fileName();
}
