/*
 * Implements the logging error observer. Nota and Exception record the failing note and the error,
 * each returning the observer for chaining, and Tratar reports the failure as unhandled.
 */
#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.Observer.Exception.Log.h"

std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserverException> TNFCeUtilServiceImportarNotasZeqNotaObserverExceptionLog::New(
    const std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> &AParent)
{
    return std::shared_ptr<TNFCeUtilServiceImportarNotasZeqNotaObserverExceptionLog>(
        new TNFCeUtilServiceImportarNotasZeqNotaObserverExceptionLog(AParent));
}

// Held as a weak_ptr, so the observer does not keep the note service alive while that service
// holds the observer.
TNFCeUtilServiceImportarNotasZeqNotaObserverExceptionLog::TNFCeUtilServiceImportarNotasZeqNotaObserverExceptionLog(
    const std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> &AParent)
    : FParent(AParent)
{
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserverException> TNFCeUtilServiceImportarNotasZeqNotaObserverExceptionLog::Nota(
    const TNFCeUtilModeloNotaEletronica &ANota)
{
    FNota = ANota;
    return shared_from_this();
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserverException> TNFCeUtilServiceImportarNotasZeqNotaObserverExceptionLog::Exception(
    const ::Exception &AError)
{
    // Each call overwrites the previous error; the optional stays empty until the first call.
    FError = AError;
    return shared_from_this();
}

bool TNFCeUtilServiceImportarNotasZeqNotaObserverExceptionLog::Tratar()
{
    return false;
}
