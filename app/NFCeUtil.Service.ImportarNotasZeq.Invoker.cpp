/*
 * Implements the invoker that queues service commands and runs them in sequence. Add appends a
 * command and returns the invoker itself so calls can chain. Executar walks the list once, logging
 * through the service's components before each command.
 */
#include "app/NFCeUtil.Service.ImportarNotasZeq.Invoker.h"

#include "platform/ClassName.h"

std::shared_ptr<INFCeUtilServiceImportarNotasZeqInvoker> TNFCeUtilServiceImportarNotasZeqInvoker::New(
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent)
{
    return std::shared_ptr<TNFCeUtilServiceImportarNotasZeqInvoker>(
        new TNFCeUtilServiceImportarNotasZeqInvoker(std::move(AParent)));
}

TNFCeUtilServiceImportarNotasZeqInvoker::TNFCeUtilServiceImportarNotasZeqInvoker(
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent)
    : FParent(std::move(AParent))
{
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeqInvoker> TNFCeUtilServiceImportarNotasZeqInvoker::Add(
    std::shared_ptr<INFCeUtilServiceImportarNotasZeqCommand> ACommand)
{
    FCommands.append(std::move(ACommand));
    // shared_from_this needs the invoker to be owned by a shared_ptr already, which New ensures.
    return shared_from_this();
}

void TNFCeUtilServiceImportarNotasZeqInvoker::Executar()
{
    for (const auto &command : FCommands) {
        FParent->Components()->Log()->Log(QStringLiteral("Executando Command %s."), ClassName(*command));
        command->Executar();
    }
}
