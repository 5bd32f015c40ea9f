/*
 * Declares the command that fills the service's Notas for the period; its constructor is private,
 * so it exists only through New, holding a shared pointer to the service it works on.
 */
#pragma once

#include "app/NFCeUtil.Service.ImportarNotasZeq.Interfaces.h"

// Loads the period's authorised notes that carry a contingency key.
class TNFCeUtilServiceImportarNotasZeqCommandCarregarNotas final : public INFCeUtilServiceImportarNotasZeqCommand
{
public:
    static std::shared_ptr<INFCeUtilServiceImportarNotasZeqCommand> New(
        std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent);

    void Executar() override;

private:
    explicit TNFCeUtilServiceImportarNotasZeqCommandCarregarNotas(std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent);

    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> FParent;
};
