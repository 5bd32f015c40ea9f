/*
 * Builds and configures the emitter a run uses and then hands it to the service. Executar takes
 * the environment from the first loaded note, makes a fresh emitter through the service's
 * NovoEmissor, reads the company from the local DAO and derives its certificate path. The
 * certificate comes from that file when it exists, otherwise from ZEQ, and otherwise, when ZEQ
 * raises a REST exception, from the machine's certificate store.
 */
#include "app/NFCeUtil.Service.ImportarNotasZeq.Command.PrepararEmissor.h"

#include "app/NFCeUtil.Components.Emissor.ACBr.h"
#include "app/NFCeUtil.Resources.h"
#include "client/Brasil/Carvontel.Client.Brasil.Empresa.h"
#include "client/Brasil/Carvontel.Client.Brasil.h"
#include "client/Carvontel.Client.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "rest/KTClient.Core.Exceptions.h"

#include <QFileInfo>

std::shared_ptr<INFCeUtilServiceImportarNotasZeqCommand> TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor::New(
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent)
{
    return std::shared_ptr<TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor>(
        new TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor(std::move(AParent)));
}

TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor::TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor(
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent)
    : FParent(std::move(AParent))
{
}

// Keeps only the ASCII digits 0 to 9 and drops everything else. Example: "12.345.678/0001-90"
// gives "12345678000190"; an empty input, or one with no digits, gives an empty string.
QString TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor::ApenasNumeros(const QString &AValue)
{
    QString result;
    for (const QChar c : AValue)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            result += c;
    return result;
}

QString TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor::CaminhoCertificado(const TNFCeUtilModeloEmpresa &AEmpresa)
{
    const QString cnpj = ApenasNumeros(AEmpresa.NumDocumento);
    QString inscricao = ApenasNumeros(AEmpresa.InscricaoEstadual);
    // A registration with no digits is written as ISENTO, so the folder name never has an empty
    // part.
    if (inscricao.isEmpty())
        inscricao = QStringLiteral("ISENTO");
    // Example: CNPJ digits 12345678000190 with no registration give PathEmpresas() followed by
    // "12345678000190_ISENTO/Cert/12345678000190.pfx". Nothing is inserted between the two, so any
    // separator has to come from PathEmpresas itself.
    return TNFCeUtilResources::PathEmpresas() + Format(QStringLiteral("%s_%s/Cert/%s.pfx"), cnpj, inscricao, cnpj);
}

TNFCeUtilModeloEmpresa TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor::BuscarEmpresa()
{
    const std::optional<TNFCeUtilModeloEmpresa> empresa =
        FParent->DAOFactory()->IdEmpresa(FParent->IdEmpresa())->Empresa()->Buscar(FParent->IdEmpresa());
    // Without the local company row there is neither a CNPJ for the path nor a password, so the
    // run stops here.
    if (!empresa)
        throw Exception(QStringLiteral("Empresa não encontrada localmente em carvontel_empresa."));
    return *empresa;
}

void TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor::CertificadoDaZeq(TNFCeUtilComponentsEmissorACBr &AEmissor,
                                                                              TNFCeAmbiente AAmbiente)
{
    // Both ZEQ answers are fetched before the emitter is configured, so a REST failure in either
    // one leaves the emitter untouched for the fallback in Executar.
    const TCarvontelModeloEmpresa empresa =
        FParent->Components()->CarvontelClient(AAmbiente).Brasil().Empresa().Consultar(FParent->IdEmpresa());
    const TCarvontelModeloInfoCertificado certificado =
        FParent->Components()->CarvontelClient(AAmbiente).Brasil().Empresa().InfoCertificado(FParent->IdEmpresa());
    AEmissor.Empresa(empresa).Certificado(certificado, FParent->IdEmpresa());
}

void TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor::Executar()
{
    // Preparing needs the notes to be loaded already, because the first note fixes the
    // environment; the environments of the other notes are not looked at here.
    if (FParent->Notas().isEmpty())
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
    const TNFCeAmbiente ambiente = FParent->Notas().first().Ambiente;
    // Dropped on any failure: the emitter the service holds stays as it was.
    std::unique_ptr<TNFCeUtilComponentsEmissorACBr> emissor = FParent->NovoEmissor();
    const TNFCeUtilModeloEmpresa empresa = BuscarEmpresa();
    const QString caminho = CaminhoCertificado(empresa);
    const std::shared_ptr<INFCeUtilComponentsLog> log = FParent->Components()->Log();

    // isFile is false both for a missing path and for a directory, and either case leads to ZEQ.
    if (QFileInfo(caminho).isFile()) {
        log->Log(QStringLiteral("Certificado localizado automaticamente: %s."), caminho);
        emissor->EmpresaLocal(empresa).CertificadoArquivo(caminho, empresa.CertificadoSenha);
    } else {
        try {
            log->Log(QStringLiteral("Certificado não encontrado em %s. Consultando empresa no ZEQ."), caminho);
            CertificadoDaZeq(*emissor, ambiente);
        } catch (const EKTRestException &) {
            log->Log(QStringLiteral("Empresa não encontrada no ZEQ. Selecionando certificado instalado na máquina."));
            // Uses the local company data and password with a certificate chosen from the Windows
            // store.
            emissor->EmpresaLocal(empresa).CertificadoDoWindows(empresa.CertificadoSenha);
        }
    }
    // Set after the certificate on all three paths.
    emissor->Ambiente(ambiente);
    FParent->Emissor(std::move(emissor));
}
