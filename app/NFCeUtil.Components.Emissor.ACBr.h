#pragma once

#include "app/NFCeUtil.Modelo.Classes.h"
#include "platform/sefaz/SefazConsulta.h"
#include "platform/sefaz/SefazRepositorioCertificados.h"

#include <QString>
#include <memory>

class TCarvontelModeloEmpresa;
class TCarvontelModeloInfoCertificado;

// The utility's door to SEFAZ: sets our NFC-e consultation client up for one company
// (certificate, state, CSC pair, environment) and asks for a note's authorised XML.
// One emitter serves one run: the certificate is read at its first query and the TLS connection
// to SEFAZ kept for the notes that follow; the next run prepares a new emitter.
class TNFCeUtilComponentsEmissorACBr
{
public:
    TNFCeUtilComponentsEmissorACBr();
    ~TNFCeUtilComponentsEmissorACBr();
    TNFCeUtilComponentsEmissorACBr(const TNFCeUtilComponentsEmissorACBr &) = delete;
    TNFCeUtilComponentsEmissorACBr &operator=(const TNFCeUtilComponentsEmissorACBr &) = delete;

    TNFCeUtilComponentsEmissorACBr &Ambiente(TNFCeAmbiente AValue);
    TNFCeUtilComponentsEmissorACBr &Empresa(const TCarvontelModeloEmpresa &AValue);
    TNFCeUtilComponentsEmissorACBr &EmpresaLocal(const TNFCeUtilModeloEmpresa &AValue);
    // Writes the certificate that the cloud service holds for the company to
    // "Certificados/<company id>.pfx" under the program folder (readable by the owner only) and
    // uses it.
    TNFCeUtilComponentsEmissorACBr &Certificado(const TCarvontelModeloInfoCertificado &AInfoCertificado,
                                                const QString &AIdEmpresa);
    TNFCeUtilComponentsEmissorACBr &CertificadoArquivo(const QString &AArquivoPFX, const QString &ASenha);
    // Lets the operator choose one of the certificates installed on the machine.
    TNFCeUtilComponentsEmissorACBr &CertificadoDoWindows(const QString &ASenha);

    // The note's authorised XML (status 100 or 150 with the note's protocol), or empty text;
    // with no XML, a query by the key alone, which gives the status only.
    QString ConsultarChave(const QString &AChaveEletronica, const QString &AXmlEnvio);

    int UltimoStatus() const { return FUltimoStatus; }
    QString UltimoMotivo() const { return FUltimoMotivo; }

    // The consultation client and the machine's certificate store, configured on first use.
    TSefazNFCeConsulta &ACBrComponente();
    TSefazRepositorioCertificados &RepositorioCertificados();

    static QString PathSchemas();
    static QString PastaCertificados();

private:
    void ConfigurarGeral();
    void ConfigurarArquivos();
    void ConfigurarWebServices();
    void ConfigurarProxy();
    void AplicarCSC();
    void SalvarCertificado(const TCarvontelModeloInfoCertificado &AInfoCertificado, const QString &AIdEmpresa);

    std::unique_ptr<TSefazNFCeConsulta> FACBr;
    std::unique_ptr<TSefazRepositorioCertificados> FRepositorio;
    QString FCscHomId;
    QString FCscHomCodigo;
    QString FCscProdId;
    QString FCscProdCodigo;
    TNFCeAmbiente FAmbiente = TNFCeAmbiente::taProducao;
    QString FCaminhoCertificado;
    int FUltimoStatus = 0;
    QString FUltimoMotivo;
};
