/*
 * Implements the dead-letter loading step. Executar empties the service's notes, lists the dead
 * letters of the service's company through its DAO, and hands them to the service with the
 * dead-letter table name as their origin.
 */
#include "app/NFCeUtil.Service.ImportarNotasZeq.Command.CarregarNotasMensagensMortas.h"

std::shared_ptr<INFCeUtilServiceImportarNotasZeqCommand> TNFCeUtilServiceImportarNotasZeqCommandCarregarNotasMensagensMortas::New(
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent)
{
    return std::shared_ptr<TNFCeUtilServiceImportarNotasZeqCommandCarregarNotasMensagensMortas>(
        new TNFCeUtilServiceImportarNotasZeqCommandCarregarNotasMensagensMortas(std::move(AParent)));
}

TNFCeUtilServiceImportarNotasZeqCommandCarregarNotasMensagensMortas::TNFCeUtilServiceImportarNotasZeqCommandCarregarNotasMensagensMortas(
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent)
    : FParent(std::move(AParent))
{
}

void TNFCeUtilServiceImportarNotasZeqCommandCarregarNotasMensagensMortas::Executar()
{
    // Cleared first because AdicionarNotas appends; without this, notes of an earlier run would
    // stay mixed in.
    FParent->Notas().clear();
    TNFCeUtilModeloNotaEletronicaList notas =
        FParent->DAOFactory()->IdEmpresa(FParent->IdEmpresa())->MensagemMorta()->Listar();
    FParent->AdicionarNotas(notas, QStringLiteral("nfce_mensagemcloud_morta"));
}
