#pragma once

#include "app/NFCeUtil.Components.h"
#include "app/NFCeUtil.DAO.Interfaces.h"
#include "app/NFCeUtil.Modelo.Classes.h"
#include "platform/DateTime.h"

#include <QString>
#include <functional>
#include <memory>

class TNFCeUtilComponentsEmissorACBr;

// One step of an action of the import service (load the notes, compare with ZEQ, prepare the
// emitter).
class INFCeUtilServiceImportarNotasZeqCommand
{
public:
    virtual ~INFCeUtilServiceImportarNotasZeqCommand() = default;
    virtual void Executar() = 0;
};

// Runs its commands in the order they were added; the first failure stops it.
class INFCeUtilServiceImportarNotasZeqInvoker
{
public:
    virtual ~INFCeUtilServiceImportarNotasZeqInvoker() = default;
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeqInvoker> Add(
        std::shared_ptr<INFCeUtilServiceImportarNotasZeqCommand> ACommand) = 0;
    virtual void Executar() = 0;
};

// The pause before each note, in milliseconds.
using TNFCeUtilEspera = std::function<void(int AMilissegundos)>;
// Makes the emitter that a run prepares.
using TNFCeUtilFabricaEmissor = std::function<std::unique_ptr<TNFCeUtilComponentsEmissorACBr>()>;

// Integrates a period's notes (or the dead-letter ones) into ZEQ: holds the run's parameters,
// its notes and the SEFAZ emitter, and walks the notes one by one.
class INFCeUtilServiceImportarNotasZeq
{
public:
    virtual ~INFCeUtilServiceImportarNotasZeq() = default;

    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeq> Components(std::shared_ptr<INFCeUtilComponents> AValue) = 0;
    virtual std::shared_ptr<INFCeUtilComponents> Components() = 0;
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeq> DAOFactory(std::shared_ptr<INFCeUtilDAOFactory> AValue) = 0;
    virtual std::shared_ptr<INFCeUtilDAOFactory> DAOFactory() = 0;
    // Stored lower-cased.
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeq> IdEmpresa(const QString &AValue) = 0;
    virtual QString IdEmpresa() = 0;
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeq> DataInicio(TDateTime AValue) = 0;
    virtual TDateTime DataInicio() = 0;
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeq> DataFim(TDateTime AValue) = 0;
    virtual TDateTime DataFim() = 0;
    // The notes of the current run, kept until the next run loads others.
    virtual TNFCeUtilModeloNotaEletronicaList &Notas() = 0;
    // Takes the emitter over, dropping the one held before.
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeq> Emissor(std::unique_ptr<TNFCeUtilComponentsEmissorACBr> AValue) = 0;
    // None before the first successful preparation.
    virtual TNFCeUtilComponentsEmissorACBr *Emissor() = 0;
    // Moves the notes of AList, in order, to the end of Notas; AList ends empty.
    virtual void AdicionarNotas(TNFCeUtilModeloNotaEletronicaList &AList, const QString &AOrigem) = 0;

    virtual void Integrar() = 0;
    virtual void ImportarMensagensMortas() = 0;
    // Leaves in Notas the period's notes that ZEQ lacks and answers how many they are.
    virtual int Consultar() = 0;
    virtual void Processar() = 0;

    // The pause before each note: a real one unless replaced (tests count them instead).
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeq> Espera(TNFCeUtilEspera AValue) = 0;
    // How a run makes its emitter: a plain new one unless replaced (tests point it at their
    // SEFAZ stand-in and choose the machine certificate in code).
    virtual std::shared_ptr<INFCeUtilServiceImportarNotasZeq> FabricaEmissor(TNFCeUtilFabricaEmissor AValue) = 0;
    virtual std::unique_ptr<TNFCeUtilComponentsEmissorACBr> NovoEmissor() = 0;
};
