/*
 * Implements the SEFAZ step for one note. Executar takes the note's XML from the local DAO, or
 * from the file the note was sent from when that XML is blank, and asks the parent's emitter to
 * check the access key with it. It then saves the authorised XML that comes back and stores it on
 * the parent for the later stages. A missing XML or an empty answer throws.
 */
#include "app/NFCeUtil.Service.ImportarNotasZeq.Nota.Command.ConsultarSefaz.h"

#include "app/NFCeUtil.Components.Emissor.ACBr.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

#include <QFileInfo>

std::shared_ptr<INFCeUtilServiceImportarNotasZeqNotaCommand> TNFCeUtilServiceImportarNotasZeqNotaCommandConsultarSefaz::New(
    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> AParent)
{
    return std::shared_ptr<TNFCeUtilServiceImportarNotasZeqNotaCommandConsultarSefaz>(
        new TNFCeUtilServiceImportarNotasZeqNotaCommandConsultarSefaz(std::move(AParent)));
}

TNFCeUtilServiceImportarNotasZeqNotaCommandConsultarSefaz::TNFCeUtilServiceImportarNotasZeqNotaCommandConsultarSefaz(
    std::shared_ptr<INFCeUtilServiceImportarNotasZeqNota> AParent)
    : FParent(std::move(AParent))
{
}

QString TNFCeUtilServiceImportarNotasZeqNotaCommandConsultarSefaz::LerXmlEnvio(const QString &APathXmlEnvio)
{
    // The empty path is checked first, so QFileInfo is never asked about an empty name; a
    // directory also gives an empty result.
    if (APathXmlEnvio.isEmpty() || !QFileInfo(APathXmlEnvio).isFile())
        return QString();
    return ReadTextFileLines(APathXmlEnvio);
}

void TNFCeUtilServiceImportarNotasZeqNotaCommandConsultarSefaz::Executar(const TNFCeUtilModeloNotaEletronica &ANota)
{
    const std::shared_ptr<INFCeUtilComponentsLog> log = FParent->Components()->Log();
    log->Log(QStringLiteral("Buscando XML content da nota %s..."), ANota.ChaveEletronica);
    QString xml = FParent->DAOFactory()->IdEmpresa(FParent->IdEmpresa())->NotaEletronica()->XmlContent(ANota.ChaveEletronica);
    // Trim makes content that is only whitespace count as missing.
    if (Trim(xml).isEmpty())
        xml = LerXmlEnvio(ANota.PathXmlEnvio);
    // The error message names the note by its number, not by its key.
    if (Trim(xml).isEmpty())
        throw Exception(Format(QStringLiteral("Não foi possível obter o xml da Nota %s"), FloatToStr(ANota.NumeroNota)));

    log->Log(QStringLiteral("Consultando nota %s na SEFAZ..."), ANota.ChaveEletronica);
    const QString autorizado = FParent->Emissor().ConsultarChave(ANota.ChaveEletronica, xml);
    // The status and reason of the last call are logged whatever the outcome, before the empty
    // check.
    log->Log(QStringLiteral("SEFAZ: retorno %d - %s."), FParent->Emissor().UltimoStatus(), FParent->Emissor().UltimoMotivo());
    if (autorizado.isEmpty())
        throw Exception(QStringLiteral("Não foi possível obter os dados de autorização na SEFAZ."));

    log->Log(QStringLiteral("Atualizando XML content da nota %s."), ANota.ChaveEletronica);
    // Saved before it is handed to the parent; if saving throws, XmlAutorizado keeps its previous
    // value.
    FParent->DAOFactory()->IdEmpresa(FParent->IdEmpresa())->NotaEletronicaContent()->Salvar(ANota.ChaveEletronica, autorizado);
    FParent->XmlAutorizado(autorizado);
}
