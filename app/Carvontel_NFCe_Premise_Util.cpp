// The utility's program: unpacks the XML schemas, shows the main window and runs until it closes.
#include "app/NFCeUtil.Startup.h"
#include "app/NFCeUtil.View.Main.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace
{
// A failure before the window exists goes to standard error as one line, so that whoever started
// the program from a terminal or a script learns why it ended; the box follows where a screen can
// show it (on the offscreen and minimal platforms nobody would ever close it).
void MostrarErroDePartida(const QString &AMessage)
{
    QString line = AMessage;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), line.toLocal8Bit().constData());
    std::fflush(stderr);
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        QMessageBox::critical(nullptr, TNFCeUtilViewMain::TituloDasMensagens(), AMessage);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    // No application display name: Qt would append it to every window title, and the window's
    // caption is the product name and version alone.
    return RunUtility(MostrarErroDePartida, [&application] { return application.exec(); });
}
