/*
 * Implements the per-note invoker. Commands queue through Add, which returns the invoker for
 * chaining. Executar hands the same note to each command in insertion order, first logging the
 * command's class through the parent's components.
 */
#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.Invoker.h"

#include "platform/ClassName.h"

std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaInvoker> TNFCeUtilServiceImportarNotasZeqNotaInvoker::New(
    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> AParent)
{
    // Built with new because the constructor is private; this shared_ptr owner is what makes
    // shared_from_this in Add valid.
    return std::shared_ptr<TNFCeUtilServiceImportarNotasZeqNotaInvoker>(
        new TNFCeUtilServiceImportarNotasZeqNotaInvoker(std::move(AParent)));
}

TNFCeUtilServiceImportarNotasZeqNotaInvoker::TNFCeUtilServiceImportarNotasZeqNotaInvoker(
    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> AParent)
    : FParent(std::move(AParent))
{
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaInvoker> TNFCeUtilServiceImportarNotasZeqNotaInvoker::Add(
    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaCommand> ACommand)
{
    FCommands.append(std::move(ACommand));
    return shared_from_this();
}

void TNFCeUtilServiceImportarNotasZeqNotaInvoker::Executar(const TNFCeUtilModeloNotaEletronica &ANota)
{
    for (const auto &command : FCommands) {
        FParent->Components()->Log()->Log(QStringLiteral("Executando Command %s."), ClassName(*command));
        // An exception here leaves the later commands unrun for this note; the list itself stays
        // for the next note.
        command->Executar(ANota);
    }
}
