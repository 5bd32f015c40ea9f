/*
 * Declares the concrete per-note invoker; its constructor is private, so it exists only as a
 * shared_ptr made by New, as enable_shared_from_this requires.
 */
#pragma once

#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.Interfaces.h"

#include <QList>

class TNFCeUtilServiceImportarNotasZeqNotaInvoker final
    : public INFCeUtilServiceImportarNotasZeqNotaInvoker,
      public std::enable_shared_from_this<TNFCeUtilServiceImportarNotasZeqNotaInvoker>
{
public:
    static std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaInvoker> New(
        std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> AParent);

    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaInvoker> Add(
        std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaCommand> ACommand) override;
    // Logs each command's class before running it; catches nothing.
    void Executar(const TNFCeUtilModeloNotaEletronica &ANota) override;

private:
    explicit TNFCeUtilServiceImportarNotasZeqNotaInvoker(std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> AParent);

    // A shared pointer, so the invoker keeps the note service alive.
    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> FParent;
    // Reused for every note the invoker is run with; commands are never removed.
    QList<std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaCommand>> FCommands;
};
