/*
 * Opens a file through a replaceable hook. AbrirArquivo calls the function stored by
 * SetAbrirArquivoFunction when one is set; otherwise it asks the desktop services to open the
 * file's absolute path.
 */
#include "client/Carvontel.Utils.Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace
{
TAbrirArquivoFunction &AbrirArquivoFunction()
{
    // One function for the whole process, empty until SetAbrirArquivoFunction stores one. While it
    // is empty, AbrirArquivo falls back to the desktop.
    static TAbrirArquivoFunction function;
    return function;
}

bool AbrirNoDesktop(const QString &AFileName)
{
    // The desktop services live in the GUI application; without one there is nobody to ask.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(AFileName).absoluteFilePath()));
}
} // namespace

bool AbrirArquivo(const QString &AFileName)
{
    const TAbrirArquivoFunction &function = AbrirArquivoFunction();
    return function ? function(AFileName) : AbrirNoDesktop(AFileName);
}

void SetAbrirArquivoFunction(TAbrirArquivoFunction AFunction)
{
    AbrirArquivoFunction() = std::move(AFunction);
}
