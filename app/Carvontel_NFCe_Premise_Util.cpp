// The utility's program: unpacks the XML schemas, shows the main window and runs until it closes.
#include "app/NFCeUtil.Startup.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    application.setApplicationDisplayName(QStringLiteral("ZEQ - Utilitário"));
    return RunUtility(
        [](const QString &AMessage) {
            QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), AMessage);
        },
        [&application] { return application.exec(); });
}
