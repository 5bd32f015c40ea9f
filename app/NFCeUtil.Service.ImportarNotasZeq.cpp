/*
 * Runs a ZEQ import session for one company. A loading command fills the service's note list
 * through AdicionarNotas. Processar then authenticates the emitter and passes every listed note
 * through a single reused per-note object. That object gets the RemoverFilaMorta observer and the
 * logging error observer, plus the service's components, data-access factory, company id and
 * emitter. The wait before each note and the emitter factory are replaceable functions, and each
 * setter returns the service so calls chain.
 */
#include "app/NFCeUtil.Service.ImportarNotasZeq.h"

#include "app/NFCeUtil.Components.Emissor.ACBr.h"
#include "app/NFCeUtil.Service.ImportarNotasZeq.Command.CarregarNotas.h"
#include "app/NFCeUtil.Service.ImportarNotasZeq.Command.CarregarNotasMensagensMortas.h"
#include "app/NFCeUtil.Service.ImportarNotasZeq.Command.ConsultarNotasNaZeq.h"
#include "app/NFCeUtil.Service.ImportarNotasZeq.Command.PrepararEmissor.h"
#include "app/NFCeUtil.Service.ImportarNotasZeq.Invoker.h"
#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.h"
#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.Observer.Exception.Log.h"
#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.Observer.RemoverFilaMorta.h"

#include <QLocale>
#include <QThread>
#include <exception>

std::shared_ptr<INFCeUtilServiceImportarNotasZeq> NewImportarNotasZeq()
{
    // Free function that makes the concrete service; TNFCeUtilService uses it to build the
    // instance it keeps.
    return TNFCeUtilServiceImportarNotasZeq::New();
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeq> TNFCeUtilServiceImportarNotasZeq::New()
{
    // The constructor is private, so the service always lives in a shared_ptr, which the setters'
    // shared_from_this needs.
    return std::shared_ptr<TNFCeUtilServiceImportarNotasZeq>(new TNFCeUtilServiceImportarNotasZeq());
}

// By default the wait sleeps the calling thread for the given milliseconds, and the factory makes
// a new ACBr emitter.
TNFCeUtilServiceImportarNotasZeq::TNFCeUtilServiceImportarNotasZeq()
    // The window stays responsive meanwhile: each log line pumps its events.
    : FEspera([](int AMilissegundos) { QThread::msleep(static_cast<unsigned long>(AMilissegundos)); })
    , FFabricaEmissor([] { return std::make_unique<TNFCeUtilComponentsEmissorACBr>(); })
{
}

TNFCeUtilServiceImportarNotasZeq::~TNFCeUtilServiceImportarNotasZeq() = default;

std::shared_ptr<INFCeUtilServiceImportarNotasZeq> TNFCeUtilServiceImportarNotasZeq::Components(
    std::shared_ptr<INFCeUtilComponents> AValue)
{
    FComponents = std::move(AValue);
    return shared_from_this();
}

std::shared_ptr<INFCeUtilComponents> TNFCeUtilServiceImportarNotasZeq::Components()
{
    return FComponents;
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeq> TNFCeUtilServiceImportarNotasZeq::DAOFactory(
    std::shared_ptr<INFCeUtilDAOFactory> AValue)
{
    FDAO = std::move(AValue);
    return shared_from_this();
}

std::shared_ptr<INFCeUtilDAOFactory> TNFCeUtilServiceImportarNotasZeq::DAOFactory()
{
    return FDAO;
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeq> TNFCeUtilServiceImportarNotasZeq::IdEmpresa(const QString &AValue)
{
    // Lowercased under the default locale before it reaches the per-note object and the commands.
    FIdEmpresa = QLocale().toLower(AValue);
    return shared_from_this();
}

QString TNFCeUtilServiceImportarNotasZeq::IdEmpresa()
{
    return FIdEmpresa;
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeq> TNFCeUtilServiceImportarNotasZeq::DataInicio(TDateTime AValue)
{
    FDataInicio = AValue;
    return shared_from_this();
}

TDateTime TNFCeUtilServiceImportarNotasZeq::DataInicio()
{
    return FDataInicio;
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeq> TNFCeUtilServiceImportarNotasZeq::DataFim(TDateTime AValue)
{
    FDataFim = AValue;
    return shared_from_this();
}

TDateTime TNFCeUtilServiceImportarNotasZeq::DataFim()
{
    return FDataFim;
}

TNFCeUtilModeloNotaEletronicaList &TNFCeUtilServiceImportarNotasZeq::Notas()
{
    return FNotas;
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeq> TNFCeUtilServiceImportarNotasZeq::Emissor(
    std::unique_ptr<TNFCeUtilComponentsEmissorACBr> AValue)
{
    FEmissor = std::move(AValue);
    return shared_from_this();
}

TNFCeUtilComponentsEmissorACBr *TNFCeUtilServiceImportarNotasZeq::Emissor()
{
    return FEmissor.get();
}

// Moves every note out of AList into the service's list in order, leaving AList empty. Notes
// already listed stay, so successive calls add up.
void TNFCeUtilServiceImportarNotasZeq::AdicionarNotas(TNFCeUtilModeloNotaEletronicaList &AList, const QString &AOrigem)
{
    FComponents->Log()->Log(
        QStringLiteral("%d notas encontradas em %s; serão processadas todas (o XML será consultado na SEFAZ quando faltar)."),
        static_cast<int>(AList.size()), AOrigem);
    while (!AList.isEmpty())
        FNotas.append(AList.takeFirst());
}

void TNFCeUtilServiceImportarNotasZeq::Executar(std::shared_ptr<INFCeUtilServiceImportarNotasZeqCommand> ACommand)
{
    // A fresh invoker per command, so commands from earlier calls are never run again.
    TNFCeUtilServiceImportarNotasZeqInvoker::New(shared_from_this())->Add(std::move(ACommand))->Executar();
}

void TNFCeUtilServiceImportarNotasZeq::Integrar()
{
    // Loading comes first because Processar works only on what is in the list when it starts.
    Executar(TNFCeUtilServiceImportarNotasZeqCommandCarregarNotas::New(shared_from_this()));
    Processar();
}

void TNFCeUtilServiceImportarNotasZeq::ImportarMensagensMortas()
{
    Executar(TNFCeUtilServiceImportarNotasZeqCommandCarregarNotasMensagensMortas::New(shared_from_this()));
    Processar();
}

int TNFCeUtilServiceImportarNotasZeq::Consultar()
{
    Executar(TNFCeUtilServiceImportarNotasZeqCommandConsultarNotasNaZeq::New(shared_from_this()));
    // The count is the size of the whole list after the command. The window reports it as the
    // number of notes not yet imported.
    return static_cast<int>(Notas().size());
}

bool TNFCeUtilServiceImportarNotasZeq::PrepararEmissor()
{
    try {
        Executar(TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor::New(shared_from_this()));
        return true;
    } catch (const std::exception &E) {
        FComponents->Log()->Log(QStringLiteral("Erro ao consultar empresa/certificado no ZEQ: %s"), QString::fromUtf8(E.what()));
        return false;
    }
}

void TNFCeUtilServiceImportarNotasZeq::Processar()
{
    const std::shared_ptr<INFCeUtilComponentsLog> log = FComponents->Log();
    // With an empty list the run ends at once, without authenticating in ZEQ.
    if (Notas().isEmpty()) {
        log->Log(QStringLiteral("Processamento concluído."));
        return;
    }
    log->Log(QStringLiteral("Autenticando no ZEQ..."));
    if (!PrepararEmissor())
        return;

    // One per-note object serves the whole run: its observers are registered once, and it borrows
    // the service's own emitter, which must stay set for the whole loop.
    const std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> nota = TNFCeUtilServiceImportarNotasZeqNota::New();
    nota->AddObserver(TNFCeUtilServiceImportarNotasZeqNotaObserverRemoverFilaMorta::New(nota))
        ->AddObserverErro(TNFCeUtilServiceImportarNotasZeqNotaObserverExceptionLog::New(nota));
    nota->Components(FComponents)->DAOFactory(FDAO)->IdEmpresa(FIdEmpresa)->Emissor(FEmissor.get());

    // The run walks its own copy: the log pumps the window's events, and nothing that happens
    // meanwhile to the service's list may pull a note from under the loop.
    const TNFCeUtilModeloNotaEletronicaList notas = Notas();
    for (const TNFCeUtilModeloNotaEletronica &atual : notas) {
        try {
            // A wait before every note, including the first; with the default wait this is one
            // second each.
            FEspera(1000);
            nota->Processar(atual);
        } catch (const std::exception &E) {
            log->Log(QStringLiteral("Erro ao processar nota %s: %s"), atual.ChaveEletronica, QString::fromUtf8(E.what()));
        }
    }
    log->Log(QStringLiteral("Processamento concluído."));
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeq> TNFCeUtilServiceImportarNotasZeq::Espera(TNFCeUtilEspera AValue)
{
    // Replaces the wait run before each note; it is called with a number of milliseconds.
    FEspera = std::move(AValue);
    return shared_from_this();
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeq> TNFCeUtilServiceImportarNotasZeq::FabricaEmissor(
    TNFCeUtilFabricaEmissor AValue)
{
    // Replaces how NovoEmissor builds emitters.
    FFabricaEmissor = std::move(AValue);
    return shared_from_this();
}

std::unique_ptr<TNFCeUtilComponentsEmissorACBr> TNFCeUtilServiceImportarNotasZeq::NovoEmissor()
{
    // Each call builds a new emitter from the current factory, and the caller owns it.
    return FFabricaEmissor();
}
