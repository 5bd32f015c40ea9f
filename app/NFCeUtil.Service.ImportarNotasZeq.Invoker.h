/*
 * Declares the concrete command invoker for the import service; it is built only by New, so it
 * always lives in a shared_ptr.
 */
#pragma once

#include "app/NFCeUtil.Service.ImportarNotasZeq.Interfaces.h"

#include <QList>

class TNFCeUtilServiceImportarNotasZeqInvoker final
    : public INFCeUtilServiceImportarNotasZeqInvoker,
      public std::enable_shared_from_this<TNFCeUtilServiceImportarNotasZeqInvoker>
{
public:
    static std::shared_ptr<INFCeUtilServiceImportarNotasZeqInvoker> New(
        std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent);

    std::shared_ptr<INFCeUtilServiceImportarNotasZeqInvoker> Add(
        std::shared_ptr<INFCeUtilServiceImportarNotasZeqCommand> ACommand) override;
    // Logs each command's class before running it; catches nothing.
    void Executar() override;

private:
    explicit TNFCeUtilServiceImportarNotasZeqInvoker(std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent);

    // In the shown code it is used only to reach the log.
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> FParent;
    // Kept in insertion order; a command added twice runs twice.
    QList<std::shared_ptr<INFCeUtilServiceImportarNotasZeqCommand>> FCommands;
};
