#pragma once

#include "app/NFCeUtil.Service.ImportarNotasZeq.Interfaces.h"

#include <QSet>

// Keeps, of the period's authorised notes, those that ZEQ holds in none of their environments.
class TNFCeUtilServiceImportarNotasZeqCommandConsultarNotasNaZeq final : public INFCeUtilServiceImportarNotasZeqCommand
{
public:
    static std::shared_ptr<INFCeUtilServiceImportarNotasZeqCommand> New(
        std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent);

    void Executar() override;

private:
    explicit TNFCeUtilServiceImportarNotasZeqCommandConsultarNotasNaZeq(std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent);

    // The access keys of the period's notes that ZEQ holds, asked once per environment.
    QSet<QString> ChavesNaZeq(const TNFCeUtilModeloNotaEletronicaList &ANotas);

    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> FParent;
};
