/*
 * Carries one note at a time through the import. Processar stores the note, clears the authorized
 * XML, runs the SEFAZ command through an invoker, then asks ZEQ for the access key and imports the
 * note only when ZEQ does not hold it, and finally runs the success observers. A failure in any of
 * these stages goes to the error observers in order. The first one that reports it handled stops
 * the search and the failure is swallowed; otherwise it is rethrown. The setters return the object
 * itself so they chain, and the commands and observers read the shared state (components, company
 * id, emitter, note, XML) back through it.
 */
#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.h"

#include "app/NFCeUtil.Components.Emissor.ACBr.h"
#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.Command.ConsultarSefaz.h"
#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.Invoker.h"
#include "client/Carvontel.Client.h"
#include "client/NFCe/Carvontel.Client.NFCe.NotaFiscal.h"
#include "client/NFCe/Carvontel.Client.NFCe.h"
#include "platform/ClassName.h"
#include "rest/KTClient.Core.Exceptions.h"

#include <QLocale>

std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> TNFCeUtilServiceImportarNotasZeqNota::New()
{
    // The constructor is private, so every instance is owned by a shared_ptr made here. The
    // setters' shared_from_this depends on that.
    return std::shared_ptr<TNFCeUtilServiceImportarNotasZeqNota>(new TNFCeUtilServiceImportarNotasZeqNota());
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> TNFCeUtilServiceImportarNotasZeqNota::Components(
    std::shared_ptr<INFCeUtilComponents> AValue)
{
    FComponents = std::move(AValue);
    return shared_from_this();
}

std::shared_ptr<INFCeUtilComponents> TNFCeUtilServiceImportarNotasZeqNota::Components()
{
    return FComponents;
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> TNFCeUtilServiceImportarNotasZeqNota::DAOFactory(
    std::shared_ptr<INFCeUtilDAOFactory> AValue)
{
    FDAO = std::move(AValue);
    return shared_from_this();
}

std::shared_ptr<INFCeUtilDAOFactory> TNFCeUtilServiceImportarNotasZeqNota::DAOFactory()
{
    return FDAO;
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> TNFCeUtilServiceImportarNotasZeqNota::IdEmpresa(const QString &AValue)
{
    // Kept lowercase under the default locale, so the id given to the ZEQ client is the same
    // whatever case the caller used.
    FIdEmpresa = QLocale().toLower(AValue);
    return shared_from_this();
}

QString TNFCeUtilServiceImportarNotasZeqNota::IdEmpresa()
{
    return FIdEmpresa;
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> TNFCeUtilServiceImportarNotasZeqNota::Emissor(
    TNFCeUtilComponentsEmissorACBr *AValue)
{
    FEmissor = AValue;
    return shared_from_this();
}

TNFCeUtilComponentsEmissorACBr &TNFCeUtilServiceImportarNotasZeqNota::Emissor()
{
    // The emitter is borrowed and must be set before a note needs it. Each fetch also switches it
    // to the current note's environment, so one emitter serves notes of different environments in
    // turn.
    if (!FEmissor)
        throw Exception(QStringLiteral("Emissor não configurado."));
    FEmissor->Ambiente(FNota.Ambiente);
    return *FEmissor;
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> TNFCeUtilServiceImportarNotasZeqNota::XmlAutorizado(
    const QString &AValue)
{
    FXmlAutorizado = AValue;
    return shared_from_this();
}

QString TNFCeUtilServiceImportarNotasZeqNota::XmlAutorizado()
{
    return FXmlAutorizado;
}

const TNFCeUtilModeloNotaEletronica &TNFCeUtilServiceImportarNotasZeqNota::Nota()
{
    return FNota;
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> TNFCeUtilServiceImportarNotasZeqNota::AddObserver(
    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserver> AObserver)
{
    FObservers.append(std::move(AObserver));
    return shared_from_this();
}

std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> TNFCeUtilServiceImportarNotasZeqNota::AddObserverErro(
    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaObserverException> AObserver)
{
    FObserversErro.append(std::move(AObserver));
    return shared_from_this();
}

void TNFCeUtilServiceImportarNotasZeqNota::Processar(const TNFCeUtilModeloNotaEletronica &ANota)
{
    FNota = ANota;
    // Cleared so an XML left by the previous note can never be imported with this one.
    FXmlAutorizado.clear();
    FComponents->Log()->Log(QStringLiteral("Processando nota %s."), FNota.ChaveEletronica);
    // The stages run in this order and any throw skips the rest. A note that fails at SEFAZ is
    // neither checked nor imported in ZEQ, and the success observers run only after the ZEQ stage
    // has gone through.
    try {
        ExecutarCommands();
        ExistirOuIntegrar();
        ExecutarObservers();
    } catch (const ::Exception &E) {
        if (!ExecutarObserversErro(E))
            throw;
    } catch (const std::exception &E) {
        // Other standard exceptions become an ::Exception carrying what()'s text, so error
        // observers see one type. When none of them handles it, the original exception is what
        // gets rethrown.
        if (!ExecutarObserversErro(::Exception(QString::fromUtf8(E.what()))))
            throw;
    }
}

void TNFCeUtilServiceImportarNotasZeqNota::ExecutarCommands()
{
    // A new invoker per note, holding only the SEFAZ query command. Both point back at this object
    // to reach its state.
    TNFCeUtilServiceImportarNotasZeqNotaInvoker::New(shared_from_this())
        ->Add(TNFCeUtilServiceImportarNotasZeqNotaCommandConsultarSefaz::New(shared_from_this()))
        ->Executar(FNota);
}

void TNFCeUtilServiceImportarNotasZeqNota::ExistirOuIntegrar()
{
    if (ExisteNaZeq())
        FComponents->Log()->Log(QStringLiteral("Nota %s já existe no ZEQ, pulando."), FNota.ChaveEletronica);
    else
        IntegrarNaZeq();
}

// Queries ZEQ by access key. It returns true when the note is found and false when the service
// says it was not found; any other REST error is logged and rethrown to Processar.
bool TNFCeUtilServiceImportarNotasZeqNota::ExisteNaZeq()
{
    const std::shared_ptr<INFCeUtilComponentsLog> log = FComponents->Log();
    log->Log(QStringLiteral("Consultando nota %s no ZEQ..."), FNota.ChaveEletronica);
    TCarvontelModeloNotaEletronica nota;
    try {
        TCarvontelClient &client = FComponents->CarvontelClient(FNota.Ambiente);
        client.IdEmpresa(FIdEmpresa);
        nota = client.NFCe().NotaFiscal().ConsultarChaveNFCe(FNota.ChaveEletronica);
    } catch (const EKTRestException &E) {
        // The service answers a key it does not hold with 404, or with 400 and a message saying
        // the note was not found.
        if (E.StatusCode() == 404
            || (E.StatusCode() == 400 && QLocale().toLower(E.Message()).contains(QStringLiteral("encontrada")))) {
            // Example: a 400 whose message lowercases to text containing "encontrada" lands here,
            // as does any 404. A 400 with any other message falls through to the log and rethrow
            // below.
            log->Log(QStringLiteral("ZEQ: nota não encontrada (ainda não importada)."));
            return false;
        }
        log->Log(QStringLiteral("ZEQ: erro ao consultar (HTTP %d - %s)."), E.StatusCode(), E.Message());
        throw;
    }
    log->Log(QStringLiteral("ZEQ: nota encontrada (situação %s)."), TEnumHelper<TCVSituacaoNota>::ToString(nota.situacao));
    return true;
}

void TNFCeUtilServiceImportarNotasZeqNota::IntegrarNaZeq()
{
    const std::shared_ptr<INFCeUtilComponentsLog> log = FComponents->Log();
    log->Log(QStringLiteral("Integrando nota %s no ZEQ..."), FNota.ChaveEletronica);
    // The client is taken from the components for the note's environment and given this object's
    // company id right before the call.
    TCarvontelClient &client = FComponents->CarvontelClient(FNota.Ambiente);
    client.IdEmpresa(FIdEmpresa);
    // Sends the RP number, the key and whatever XML is held at this point, even an empty one. Any
    // error propagates to Processar and from there to the error observers.
    const TCarvontelModeloNotaEletronica nota =
        client.NFCe().NotaFiscal().Importar(FNota.NumeroRP, FNota.ChaveEletronica, FXmlAutorizado);
    log->Log(QStringLiteral("ZEQ: integração concluída (situação %s, protocolo %s)."),
             TEnumHelper<TCVSituacaoNota>::ToString(nota.situacao), nota.protocolo);
    log->Log(QStringLiteral("Nota %s importada com sucesso."), FNota.ChaveEletronica);
}

void TNFCeUtilServiceImportarNotasZeqNota::ExecutarObservers()
{
    for (const auto &observer : FObservers) {
        FComponents->Log()->Log(QStringLiteral("Executando Observer %s."), ClassName(*observer));
        // Each observer is handed the current note before it runs, in the order the observers were
        // added. A throw here stops the remaining observers and goes to the error observers.
        observer->Nota(FNota)->Executar();
    }
}

bool TNFCeUtilServiceImportarNotasZeqNota::ExecutarObserversErro(const ::Exception &AError)
{
    // Stops at the first observer whose Tratar returns true; the ones after it are not called.
    // With no error observers the result is false, so Processar rethrows.
    for (const auto &observer : FObserversErro)
        if (observer->Nota(FNota)->Exception(AError)->Tratar())
            return true;
    return false;
}
