/*
 * Declares the concrete ZEQ import service. It holds the company id, period, note list and owned
 * emitter that the loading commands and the per-note processing share. It is built only through
 * New, so its chained setters can return shared_from_this.
 */
#pragma once

#include "app/NFCeUtil.Service.ImportarNotasZeq.Interfaces.h"

class TNFCeUtilServiceImportarNotasZeq final : public INFCeUtilServiceImportarNotasZeq,
                                               public std::enable_shared_from_this<TNFCeUtilServiceImportarNotasZeq>
{
public:
    static std::shared_ptr<INFCeUtilServiceImportarNotasZeq> New();
    // Declared here and defaulted in the .cpp, where the emitter type held by the unique_ptr is
    // complete.
    ~TNFCeUtilServiceImportarNotasZeq() override;

    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> Components(std::shared_ptr<INFCeUtilComponents> AValue) override;
    std::shared_ptr<INFCeUtilComponents> Components() override;
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> DAOFactory(std::shared_ptr<INFCeUtilDAOFactory> AValue) override;
    std::shared_ptr<INFCeUtilDAOFactory> DAOFactory() override;
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> IdEmpresa(const QString &AValue) override;
    QString IdEmpresa() override;
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> DataInicio(TDateTime AValue) override;
    TDateTime DataInicio() override;
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> DataFim(TDateTime AValue) override;
    TDateTime DataFim() override;
    TNFCeUtilModeloNotaEletronicaList &Notas() override;
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> Emissor(std::unique_ptr<TNFCeUtilComponentsEmissorACBr> AValue) override;
    TNFCeUtilComponentsEmissorACBr *Emissor() override;
    // Empties AList into the service's list.
    void AdicionarNotas(TNFCeUtilModeloNotaEletronicaList &AList, const QString &AOrigem) override;

    void Integrar() override;
    void ImportarMensagensMortas() override;
    // Returns the number of listed notes after the check command has run.
    int Consultar() override;
    // Works on the notes already listed and only logs when the list is empty.
    void Processar() override;

    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> Espera(TNFCeUtilEspera AValue) override;
    std::shared_ptr<INFCeUtilServiceImportarNotasZeq> FabricaEmissor(TNFCeUtilFabricaEmissor AValue) override;
    std::unique_ptr<TNFCeUtilComponentsEmissorACBr> NovoEmissor() override;

private:
    TNFCeUtilServiceImportarNotasZeq();
    // Runs one command through a new invoker.
    void Executar(std::shared_ptr<INFCeUtilServiceImportarNotasZeqCommand> ACommand);
    // False when the preparation failed (and was logged).
    bool PrepararEmissor();

    std::shared_ptr<INFCeUtilComponents> FComponents;
    std::shared_ptr<INFCeUtilDAOFactory> FDAO;
    // Filled by the loading commands through AdicionarNotas; Processar walks a copy of it.
    TNFCeUtilModeloNotaEletronicaList FNotas;
    QString FIdEmpresa;
    TDateTime FDataInicio;
    TDateTime FDataFim;
    // Owned here; the per-note object only borrows it.
    std::unique_ptr<TNFCeUtilComponentsEmissorACBr> FEmissor;
    // Called with milliseconds before each note.
    TNFCeUtilEspera FEspera;
    // Used by NovoEmissor.
    TNFCeUtilFabricaEmissor FFabricaEmissor;
};

std::shared_ptr<INFCeUtilServiceImportarNotasZeq> NewImportarNotasZeq();
