/*
 * Loads the authorized contingency notes for the parent's company and period through the parent's
 * DAO factory, then hands them to the parent's AdicionarNotas. The command holds no state of its
 * own, so the parent's company, dates and factory must be set before Executar.
 */
#include "app/NFCeUtil.Service.ImportarNotasZeq.Command.CarregarNotas.h"

std::shared_ptr<INFCeUtilServiceImportarNotasZeqCommand> TNFCeUtilServiceImportarNotasZeqCommandCarregarNotas::New(
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent)
{
    return std::shared_ptr<TNFCeUtilServiceImportarNotasZeqCommandCarregarNotas>(
        new TNFCeUtilServiceImportarNotasZeqCommandCarregarNotas(std::move(AParent)));
}

TNFCeUtilServiceImportarNotasZeqCommandCarregarNotas::TNFCeUtilServiceImportarNotasZeqCommandCarregarNotas(
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent)
    : FParent(std::move(AParent))
{
}

void TNFCeUtilServiceImportarNotasZeqCommandCarregarNotas::Executar()
{
    FParent->Notas().clear();
    // The company is read from the parent and set on the factory at each run, just before the note
    // DAO is asked for.
    TNFCeUtilModeloNotaEletronicaList notas = FParent->DAOFactory()
                                                  ->IdEmpresa(FParent->IdEmpresa())
                                                  ->NotaEletronica()
                                                  ->ListarAutorizadasContingencia(FParent->DataInicio(), FParent->DataFim());
    FParent->AdicionarNotas(notas, QStringLiteral("nfce_notaeletronica"));
}
