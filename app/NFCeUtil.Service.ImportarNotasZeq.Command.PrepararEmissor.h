#pragma once

#include "app/NFCeUtil.Service.ImportarNotasZeq.Interfaces.h"

// Builds the run's SEFAZ emitter for the company: its certificate file in the company's folder,
// else the company and certificate that ZEQ keeps, else (when ZEQ answers with an error) a
// certificate installed on the machine; then hands it to the service.
class TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor final : public INFCeUtilServiceImportarNotasZeqCommand
{
public:
    static std::shared_ptr<INFCeUtilServiceImportarNotasZeqCommand> New(
        std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent);

    void Executar() override;

    // The company's certificate file: "<cnpj>_<state registration or ISENTO>/Cert/<cnpj>.pfx"
    // under the companies folder, each number by its digits only.
    static QString CaminhoCertificado(const TNFCeUtilModeloEmpresa &AEmpresa);
    static QString ApenasNumeros(const QString &AValue);

private:
    explicit TNFCeUtilServiceImportarNotasZeqCommandPrepararEmissor(std::shared_ptr<INFCeUtilServiceImportarNotasZeq> AParent);

    TNFCeUtilModeloEmpresa BuscarEmpresa();
    // The company and certificate that ZEQ keeps.
    void CertificadoDaZeq(TNFCeUtilComponentsEmissorACBr &AEmissor, TNFCeAmbiente AAmbiente);

    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> FParent;
};
