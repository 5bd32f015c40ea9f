#pragma once

#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.Interfaces.h"

#include <QVariantList>

// Base of the observers that run after a note: they see the per-note object without keeping it
// alive.
class TNFCeUtilServiceImportarNotasZeqNotaObserver : public INFCeUtilServiceImportarNotasZeqNotaObserver,
                                                     public std::enable_shared_from_this<TNFCeUtilServiceImportarNotasZeqNotaObserver>
{
protected:
    explicit TNFCeUtilServiceImportarNotasZeqNotaObserver(const std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> &AParent);

    // Writes the line to the per-note object's log while that object lives.
    void RegistrarLog(const QString &AFormat, const QVariantList &AArgs);

    std::weak_ptr<INFCeUtilServiceImportarNotasZeqNota> FParent;
};
