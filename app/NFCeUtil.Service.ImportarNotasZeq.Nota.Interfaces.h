#pragma once

#include "app/NFCeUtil.Components.h"
#include "app/NFCeUtil.DAO.Interfaces.h"
#include "app/NFCeUtil.Modelo.Classes.h"
#include "platform/Exceptions.h"

#include <QString>
#include <memory>

class TNFCeUtilComponentsEmissorACBr;

// A stage of one note's processing.
class INFCeUtilServiceImportarNotasZeqNotaCommand
{
public:
    virtual ~INFCeUtilServiceImportarNotasZeqNotaCommand() = default;
    virtual void Executar(const TNFCeUtilModeloNotaEletronica &ANota) = 0;
};

class INFCeUtilServiceImportarNotasZeqNotaInvoker
{
public:
    virtual ~INFCeUtilServiceImportarNotasZeqNotaInvoker() = default;
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaInvoker> Add(
        std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaCommand> ACommand) = 0;
    virtual void Executar(const TNFCeUtilModeloNotaEletronica &ANota) = 0;
};

// Work done after a note went through SEFAZ and ZEQ.
class INFCeUtilServiceImportarNotasZeqNotaObserver
{
public:
    virtual ~INFCeUtilServiceImportarNotasZeqNotaObserver() = default;
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserver> Nota(const TNFCeUtilModeloNotaEletronica &ANota) = 0;
    virtual void Executar() = 0;
};

// Asked when a note fails; an observer that handles the failure answers true from Tratar.
class INFCeUtilServiceImportarNotasZeqNotaObserverException
{
public:
    virtual ~INFCeUtilServiceImportarNotasZeqNotaObserverException() = default;
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserverException> Nota(
        const TNFCeUtilModeloNotaEletronica &ANota) = 0;
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserverException> Exception(const ::Exception &AError) = 0;
    virtual bool Tratar() = 0;
};

// Takes one note at a time through SEFAZ (its authorised XML, stored back locally), ZEQ (imported
// unless already there) and the observers.
class INFCeUtilServiceImportarNotasZeqNota
{
public:
    virtual ~INFCeUtilServiceImportarNotasZeqNota() = default;

    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> Components(std::shared_ptr<INFCeUtilComponents> AValue) = 0;
    virtual std::shared_ptr<INFCeUtilComponents> Components() = 0;
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> DAOFactory(std::shared_ptr<INFCeUtilDAOFactory> AValue) = 0;
    virtual std::shared_ptr<INFCeUtilDAOFactory> DAOFactory() = 0;
    // Stored lower-cased.
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> IdEmpresa(const QString &AValue) = 0;
    virtual QString IdEmpresa() = 0;
    // The run's emitter, not owned: it must outlive the processing.
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> Emissor(TNFCeUtilComponentsEmissorACBr *AValue) = 0;
    // The emitter, switched to the current note's environment.
    virtual TNFCeUtilComponentsEmissorACBr &Emissor() = 0;
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> XmlAutorizado(const QString &AValue) = 0;
    virtual QString XmlAutorizado() = 0;
    // The note being processed.
    virtual const TNFCeUtilModeloNotaEletronica &Nota() = 0;
    virtual void Processar(const TNFCeUtilModeloNotaEletronica &ANota) = 0;
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> AddObserver(
        std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserver> AObserver) = 0;
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> AddObserverErro(
        std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserverException> AObserver) = 0;
};
