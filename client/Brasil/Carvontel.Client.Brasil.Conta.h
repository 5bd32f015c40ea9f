#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.Conta.h"

#include <QList>
#include <QString>

// The company's sales accounts: create, change, delete, cancel and block them, look them up,
// issue their fiscal documents, mark them as integrated and list them with filters.
//
// Route C = "carvontel_brasil/v1/empresa/<company>/conta", the company being the root client's;
// account numbers are written as FloatToStr gives them, and every argument placed in a route is
// percent-encoded. Requests carry the NFS-e environment and the bearer token.
//
// List filters are kept from their setters to the next List, which clears them whatever its
// outcome. Account numbers collected with AddConta wait for the next issue or integration.
class TCarvontelClientBrasilConta : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    TCarvontelClientBrasilConta &DataEmissaoInicio(TDateTime AValue);
    TCarvontelClientBrasilConta &DataEmissaoFim(TDateTime AValue);
    TCarvontelClientBrasilConta &DataBloqueioInicio(TDateTime AValue);
    TCarvontelClientBrasilConta &DataBloqueioFim(TDateTime AValue);
    TCarvontelClientBrasilConta &DataAutorizacaoInicio(TDateTime AValue);
    TCarvontelClientBrasilConta &DataAutorizacaoFim(TDateTime AValue);
    TCarvontelClientBrasilConta &DataCancelamentoInicio(TDateTime AValue);
    TCarvontelClientBrasilConta &DataCancelamentoFim(TDateTime AValue);
    TCarvontelClientBrasilConta &Integrado(bool AValue);
    // Each value once, in the order first added.
    TCarvontelClientBrasilConta &AddNFSeSituacao(TCVSituacaoNota AValue);
    TCarvontelClientBrasilConta &AddSituacaoRP(TCVSituacaoRP AValue);
    // An account number for the next issue or integration by number (each once).
    TCarvontelClientBrasilConta &AddConta(double AIdConta);
    // An account key for the next integration by key (duplicates kept).
    TCarvontelClientBrasilConta &AddConta(const QString &ASerie, const QString &ARP);
    // The list filter "_id".
    TCarvontelClientBrasilConta &_Id(const QString &AValue);

    // POST C/emissao with every collected number (AIdConta included) as [{"idConta": n}, ...] and
    // the header "modelo" (meNFSe, meNFe, meNFCe); the numbers are forgotten afterwards, also on
    // failure.
    void Emitir(double AIdConta);
    void EmitirNFe(double AIdConta);
    void EmitirNFCe(double AIdConta);

    // POST C (PUT C/<idConta>) with the account (every member). The account is prepared first,
    // in the caller's object: its environment becomes the root client's NFS-e one, and a normal
    // account loses its cancellation reason and date.
    void Incluir(TCarvontelModeloConta &AConta);
    void Alterar(TCarvontelModeloConta &AConta);
    void Enviar(TCarvontelModeloConta &AConta);

    // DELETE C/<number> with "action" excluir or cancelar as a header, or bloquear (with the
    // reason) as query parameters.
    void Excluir(double AIdConta);
    void Cancelar(double AIdConta);
    void Bloquear(double AIdConta, const QString &AMotivo);

    // GET C with the filters set.
    QList<TCarvontelModeloConta> List();
    // Issue dates from ADataInicial to ADataFinal.
    QList<TCarvontelModeloConta> List(TDateTime ADataInicial, TDateTime ADataFinal);
    // Blocked accounts by blocking date.
    QList<TCarvontelModeloConta> ListarContasBloqueadas(TDateTime ADataInicial, TDateTime ADataFinal);
    // Authorised NFS-e by authorisation date.
    QList<TCarvontelModeloConta> ListarContasNFSe(TDateTime ADataInicial, TDateTime ADataFinal);
    // Cancelled NFS-e by cancellation date.
    QList<TCarvontelModeloConta> ListarContasNFSeCanceladas(TDateTime ADataInicial, TDateTime ADataFinal);

    // GET C/<number>.
    TCarvontelModeloConta Find(double IdConta);
    // GET C/<id> with "tipoId: _id".
    TCarvontelModeloConta Find(const QString &Id);

    // The account as JSON text with every member; no request.
    QString GerarJsonConta(const TCarvontelModeloConta &AConta);

    // POST C/integracao?integrado=... first with the collected numbers, then (with "tipoId:
    // RPSerie") with the collected keys; each list is forgotten after its request, also on
    // failure. Nothing is sent for an empty list.
    void Integrar(bool AIntegrado);

private:
    QString RotaContas() const;
    QString RotaConta(double AIdConta) const;
    void EmitirModelo(double AIdConta, TCVModeloEmissao AModelo);
    void Gravar(TCarvontelModeloConta &AConta, bool AAlterar);
    void Remover(double AIdConta, const QString &AAction, const QString &AMotivo, bool AQuery);
    TCarvontelModeloConta Buscar(const QString &ARota, bool APorId);
    void LimparFiltros();

    TDateTime FDataEmissaoInicio;
    TDateTime FDataEmissaoFim;
    TDateTime FDataBloqueioInicio;
    TDateTime FDataBloqueioFim;
    TDateTime FDataAutorizacaoInicio;
    TDateTime FDataAutorizacaoFim;
    TDateTime FDataCancelamentoInicio;
    TDateTime FDataCancelamentoFim;
    bool FIntegrado = false;
    bool FUseIntegrado = false;
    QList<TCVSituacaoRP> FSituacaoRP;
    QList<TCVSituacaoNota> FNFSeSituacao;
    QList<double> FContas;
    QList<TCarvontelModeloContaId> FContasId;
    QString F_Id;
};
