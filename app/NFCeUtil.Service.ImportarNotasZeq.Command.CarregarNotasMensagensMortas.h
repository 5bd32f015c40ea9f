#pragma once

#include "app/NFCeUtil.Service.ImportarNotasZeq.Interfaces.h"

// Loads one note per dead letter of the company; the period plays no part.
class TNFCeUtilServiceImportarNotasZeqCommandCarregarNotasMensagensMortas final : public INFCeUtilServiceImportarNotasZeqCommand
{
public:
    static std::shared_ptr<INFCeUtilServiceImportarNotasZeqCommand> New(
        std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent);

    void Executar() override;

private:
    explicit TNFCeUtilServiceImportarNotasZeqCommandCarregarNotasMensagensMortas(std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent);

    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> FParent;
};
