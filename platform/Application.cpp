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
    QString path = QCoreApplication::applicationDirPath();
    if (path.isEmpty()) // no application object yet
        path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return WithSlash(path);
}

void SetAppPath(const QString &APath)
{
    OverriddenAppPath() = APath.isEmpty() ? QString() : WithSlash(APath);
}

QString AppFileName()
{
    QString file = QCoreApplication::applicationFilePath();
    if (file.isEmpty())
        file = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(file).fileName();
}
