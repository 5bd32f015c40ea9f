/*
 * Implements the observer base: it holds the note service weakly and logs through it only while
 * that service still exists, silently dropping messages otherwise.
 */
#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.Observer.h"

TNFCeUtilServiceImportarNotasZeqNotaObserver::TNFCeUtilServiceImportarNotasZeqNotaObserver(
    const std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> &AParent)
    : FParent(AParent)
{
}

void TNFCeUtilServiceImportarNotasZeqNotaObserver::RegistrarLog(const QString &AFormat, const QVariantList &AArgs)
{
    if (const std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> parent = FParent.lock())
        parent->Components()->Log()->Log(AFormat, AArgs);
}
