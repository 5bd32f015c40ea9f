/*
 * Declares the dead-letter removal observer; it reuses the base constructor, so its weakly held
 * parent and its log helper come from the base class.
 */
#pragma once

#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.Observer.h"

// Deletes the note's dead letters, now that the note is in ZEQ.
class TNFCeUtilServiceImportarNotasZeqNotaObserverRemoverFilaMorta final : public TNFCeUtilServiceImportarNotasZeqNotaObserver
{
public:
    static std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserver> New(
        const std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> &AParent);

    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserver> Nota(const TNFCeUtilModeloNotaEletronica &ANota) override;
    void Executar() override;

private:
    using TNFCeUtilServiceImportarNotasZeqNotaObserver::TNFCeUtilServiceImportarNotasZeqNotaObserver;

    // Set by Nota; Executar acts on whatever note was last given.
    TNFCeUtilModeloNotaEletronica FNota;
};
