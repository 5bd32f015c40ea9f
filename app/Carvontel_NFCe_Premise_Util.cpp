// The utility's program: unpacks the XML schemas, shows the main window and runs until it closes.
#include "app/NFCeUtil.Resources.Esquemas.h"
#include "app/NFCeUtil.Resources.h"
#include "app/NFCeUtil.View.Main.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    application.setApplicationDisplayName(QStringLiteral("ZEQ - Utilitário"));

    TNFCeUtilResourcesEsquemas::Config();

    int result = 1;
    try {
        TNFCeUtilViewMain window;
        window.show();
        result = application.exec();
    } catch (const std::exception &e) {
        // Settings that cannot be read or a database that cannot be reached: nothing to show.
        QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), QString::fromUtf8(e.what()));
    }
    TNFCeUtilResources::ReleaseInstance();
    return result;
}
