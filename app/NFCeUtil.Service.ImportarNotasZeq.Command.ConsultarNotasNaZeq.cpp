/*
 * Finds which locally authorised notes of the period are missing from ZEQ. Executar lists them
 * through the DAO and passes them to ChavesNaZeq, which asks ZEQ once per distinct environment for
 * the keys of notes emitted in the same period. Each local note whose access key is not among
 * those keys is appended to the service's Notas. Notas is cleared up front, so an empty period
 * leaves it empty and ZEQ is never called.
 */
#include "app/NFCeUtil.Service.ImportarNotasZeq.Command.ConsultarNotasNaZeq.h"

#include "client/Carvontel.Client.h"
#include "client/NFCe/Carvontel.Client.NFCe.NotaFiscal.h"
#include "client/NFCe/Carvontel.Client.NFCe.h"

std::shared_ptr<INFCeUtilServiceImportarNotasZeqCommand> TNFCeUtilServiceImportarNotasZeqCommandConsultarNotasNaZeq::New(
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent)
{
    return std::shared_ptr<TNFCeUtilServiceImportarNotasZeqCommandConsultarNotasNaZeq>(
        new TNFCeUtilServiceImportarNotasZeqCommandConsultarNotasNaZeq(std::move(AParent)));
}

TNFCeUtilServiceImportarNotasZeqCommandConsultarNotasNaZeq::TNFCeUtilServiceImportarNotasZeqCommandConsultarNotasNaZeq(
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent)
    : FParent(std::move(AParent))
{
}

void TNFCeUtilServiceImportarNotasZeqCommandConsultarNotasNaZeq::Executar()
{
    FParent->Notas().clear();
    const TNFCeUtilModeloNotaEletronicaList locais = FParent->DAOFactory()
                                                        ->IdEmpresa(FParent->IdEmpresa())
                                                        ->NotaEletronica()
                                                        ->ListarAutorizadas(FParent->DataInicio(), FParent->DataFim());
    const std::shared_ptr<INFCeUtilComponentsLog> log = FParent->Components()->Log();
    log->Log(QStringLiteral("%d notas autorizadas encontradas localmente no período."), static_cast<int>(locais.size()));
    // With no local notes there is no environment to ask, so ZEQ is not contacted at all.
    if (locais.isEmpty())
        return;

    // Everything is asked before anything is kept: a failure leaves the list empty.
    const QSet<QString> naZeq = ChavesNaZeq(locais);
    // Matching is by access key only, and keys from all environments are pooled, so a key found in
    // any environment excludes the note. Example: local keys A, B, C with ZEQ holding A and C
    // leave only B.
    for (const TNFCeUtilModeloNotaEletronica &nota : locais)
        if (!naZeq.contains(nota.ChaveEletronica))
            FParent->Notas().append(nota);
    log->Log(QStringLiteral("%d nota(s) não encontrada(s) no ZEQ (pendente(s) de importação)."),
             static_cast<int>(FParent->Notas().size()));
}

QSet<QString> TNFCeUtilServiceImportarNotasZeqCommandConsultarNotasNaZeq::ChavesNaZeq(
    const TNFCeUtilModeloNotaEletronicaList &ANotas)
{
    // One entry per environment however many notes share it, kept in first-seen order.
    QList<TNFCeAmbiente> ambientes;
    for (const TNFCeUtilModeloNotaEletronica &nota : ANotas)
        if (!ambientes.contains(nota.Ambiente))
            ambientes.append(nota.Ambiente);

    QSet<QString> chaves;
    for (const TNFCeAmbiente ambiente : ambientes) {
        TCarvontelClient &client = FParent->Components()->CarvontelClient(ambiente);
        // The company id is set on each environment's client before its query.
        client.IdEmpresa(FParent->IdEmpresa());
        // The query filters by emission date over the service's period, not by the local keys; ZEQ
        // notes that are not in the local list simply go unused.
        const QList<TCarvontelModeloNotaEletronica> notas =
            client.NFCe().NotaFiscal().DataEmissaoInicio(FParent->DataInicio()).DataEmissaoFim(FParent->DataFim()).List();
        FParent->Components()->Log()->Log(QStringLiteral("%d notas encontradas no ZEQ (ambiente %s)."),
                                          static_cast<int>(notas.size()), AmbienteToStr(ambiente));
        // The set drops keys returned more than once.
        for (const TCarvontelModeloNotaEletronica &nota : notas)
            chaves.insert(nota.chaveEletronica);
    }
    return chaves;
}
