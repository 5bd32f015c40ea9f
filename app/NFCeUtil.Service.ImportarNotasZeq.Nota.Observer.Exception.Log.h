#pragma once

#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.Interfaces.h"

#include <optional>

// The error observer of a run: it takes note of the failure and leaves it to the run loop, which
// logs it.
class TNFCeUtilServiceImportarNotasZeqNotaObserverExceptionLog final
    : public INFCeUtilServiceImportarNotasZeqNotaObserverException,
      public std::enable_shared_from_this<TNFCeUtilServiceImportarNotasZeqNotaObserverExceptionLog>
{
public:
    static std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserverException> New(
        const std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> &AParent);

    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserverException> Nota(
        const TNFCeUtilModeloNotaEletronica &ANota) override;
    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserverException> Exception(const ::Exception &AError) override;
    // Handles nothing.
    bool Tratar() override;

private:
    explicit TNFCeUtilServiceImportarNotasZeqNotaObserverExceptionLog(
        const std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> &AParent);

    std::weak_ptr<INFCeUtilServiceImportarNotasZeqNota> FParent;
    TNFCeUtilModeloNotaEletronica FNota;
    std::optional<::Exception> FError;
};
