/*
 * Declares the per-note import object used by the ZEQ import service. It is built only through New
 * and configured by chained setters, then reused note after note through Processar. Processar
 * keeps the current note and its authorized XML in fields that the SEFAZ command and the observers
 * read back.
 */
#pragma once

#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.Interfaces.h"

#include <QList>

class TNFCeUtilServiceImportarNotasZeqNota final : public INFCeUtilServiceImportarNotasZeqNota,
                                                   public std::enable_shared_from_this<TNFCeUtilServiceImportarNotasZeqNota>
{
public:
    static std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> New();

    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> Components(std::shared_ptr<INFCeUtilComponents> AValue) override;
    std::shared_ptr<INFCeUtilComponents> Components() override;
    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> DAOFactory(std::shared_ptr<INFCeUtilDAOFactory> AValue) override;
    std::shared_ptr<INFCeUtilDAOFactory> DAOFactory() override;
    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> IdEmpresa(const QString &AValue) override;
    QString IdEmpresa() override;
    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> Emissor(TNFCeUtilComponentsEmissorACBr *AValue) override;
    TNFCeUtilComponentsEmissorACBr &Emissor() override;
    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> XmlAutorizado(const QString &AValue) override;
    QString XmlAutorizado() override;
    const TNFCeUtilModeloNotaEletronica &Nota() override;
    void Processar(const TNFCeUtilModeloNotaEletronica &ANota) override;
    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> AddObserver(
        std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserver> AObserver) override;
    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> AddObserverErro(
        std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserverException> AObserver) override;

private:
    // Private so instances are made only by New and always live in a shared_ptr, as
    // shared_from_this requires.
    TNFCeUtilServiceImportarNotasZeqNota() = default;

    // The SEFAZ stage.
    void ExecutarCommands();
    // The ZEQ stage.
    void ExistirOuIntegrar();
    // True when ZEQ already holds the key. A not-found answer gives false, and other REST errors
    // are rethrown.
    bool ExisteNaZeq();
    void IntegrarNaZeq();
    void ExecutarObservers();
    // True when an error observer handled the failure.
    bool ExecutarObserversErro(const ::Exception &AError);

    std::shared_ptr<INFCeUtilComponents> FComponents;
    std::shared_ptr<INFCeUtilDAOFactory> FDAO;
    QString FIdEmpresa;
    // Not owned and must outlive this object; the import service passes the emitter it owns.
    TNFCeUtilComponentsEmissorACBr *FEmissor = nullptr;
    // A copy of the note being processed, replaced at the start of each Processar.
    TNFCeUtilModeloNotaEletronica FNota;
    // The authorized XML of the current note. It is emptied at each Processar and sent to ZEQ on
    // import.
    QString FXmlAutorizado;
    // Run in insertion order, only after a note has gone through both stages.
    QList<std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserver>> FObservers;
    // Asked in insertion order until one of them handles the failure.
    QList<std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserverException>> FObserversErro;
};
