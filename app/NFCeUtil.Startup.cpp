#include "app/NFCeUtil.Startup.h"

#include "app/NFCeUtil.Resources.Esquemas.h"
#include "app/NFCeUtil.Resources.h"
#include "app/NFCeUtil.View.Main.h"
#include "client/Carvontel.Client.Auth.h"

#include <exception>

int RunUtility(const std::function<void(const QString &)> &AShowError, const std::function<int()> &AExec)
{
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
    return result;
}
