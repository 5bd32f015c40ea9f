#pragma once

#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.Interfaces.h"

// Asks SEFAZ for the note's authorisation with the note's XML (stored locally, or the file it was
// sent from), and stores the authorised XML back in the local database.
class TNFCeUtilServiceImportarNotasZeqNotaCommandConsultarSefaz final : public INFCeUtilServiceImportarNotasZeqNotaCommand
{
public:
    static std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaCommand> New(
        std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> AParent);

    void Executar(const TNFCeUtilModeloNotaEletronica &ANota) override;

    // The text of the file the note was sent from; empty when there is no such file.
    static QString LerXmlEnvio(const QString &APathXmlEnvio);

private:
    explicit TNFCeUtilServiceImportarNotasZeqNotaCommandConsultarSefaz(
        std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> AParent);

    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> FParent;
};
