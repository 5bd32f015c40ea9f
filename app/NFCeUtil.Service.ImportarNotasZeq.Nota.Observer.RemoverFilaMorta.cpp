/*
 * Implements the observer that clears a note's dead letters. Nota keeps a copy of the note.
 * Executar asks the parent company's dead-letter DAO to remove the entries that match both the
 * note's access key and its contingency key, and logs only when something was removed.
 */
#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.Observer.RemoverFilaMorta.h"

std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserver> TNFCeUtilServiceImportarNotasZeqNotaObserverRemoverFilaMorta::New(
    const std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> &AParent)
{
    return std::shared_ptr<TNFCeUtilServiceImportarNotasZeqNotaObserverRemoverFilaMorta>(
        new TNFCeUtilServiceImportarNotasZeqNotaObserverRemoverFilaMorta(AParent));
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserver> TNFCeUtilServiceImportarNotasZeqNotaObserverRemoverFilaMorta::Nota(
    const TNFCeUtilModeloNotaEletronica &ANota)
{
    FNota = ANota;
    return shared_from_this();
}

void TNFCeUtilServiceImportarNotasZeqNotaObserverRemoverFilaMorta::Executar()
{
    const std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> parent = FParent.lock();
    // If the note service no longer exists, nothing is removed and no error is raised.
    if (!parent)
        return;
    const bool removida = parent->DAOFactory()
                              ->IdEmpresa(parent->IdEmpresa())
                              ->MensagemMorta()
                              ->Remover(FNota.ChaveEletronica, FNota.ChaveContingencia);
    // A false answer, as for a note with no dead letter, passes silently.
    if (removida)
        RegistrarLog(QStringLiteral("Mensagem morta da nota %s removida de nfce_mensagemcloud_morta."), {FNota.ChaveEletronica});
}
