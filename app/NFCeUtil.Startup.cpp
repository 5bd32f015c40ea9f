#include "app/NFCeUtil.Startup.h"

#include "app/NFCeUtil.Resources.Esquemas.h"
#include "app/NFCeUtil.Resources.h"
#include "app/NFCeUtil.View.Main.h"
#include "client/Carvontel.Client.Auth.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <exception>

QTranslator *InstalarTraducoesDoQt(const QString &AFolder)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return nullptr;
    const QString folder = AFolder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : AFolder;
    // Owned by the application: it must outlive every window.
    auto *translator = new QTranslator(application);
    if (!translator->load(QStringLiteral("qtbase_pt_BR"), folder) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

QLocale LocalidadeDaJanela()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

int RunUtility(const std::function<void(const QString &)> &AShowError, const std::function<int()> &AExec)
{
    InstalarTraducoesDoQt();
    // Widgets take the default locale when they are built (and popups, such as the date pickers'
    // calendars, when they are first opened): set before the window exists.
    const QLocale localidadeAnterior;
    QLocale::setDefault(LocalidadeDaJanela());
    TNFCeUtilResourcesEsquemas::Config();

    int result = 1;
    try {
        TNFCeUtilViewMain window;
        window.show();
        result = AExec();
    } catch (const std::exception &e) {
        AShowError(QString::fromUtf8(e.what()));
    }
    // What the process keeps for its whole life goes with it.
    TNFCeUtilResources::ReleaseInstance();
    TCarvontelClientAuth::ResetSharedToken();
    QLocale::setDefault(localidadeAnterior);
    return result;
}
