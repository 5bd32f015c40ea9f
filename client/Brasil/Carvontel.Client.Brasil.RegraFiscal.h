#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.RegraFiscal.h"

#include <QList>
#include <QString>

// The company's fiscal rules. Route R = "carvontel_brasil/v1/empresa/<company>/regraFiscal".
// A rule is addressed either by its id (R/<id>) or by its NCM, CEST and NBS, written into the
// route's query text as R?ncm=<ncm>[/cest=<cest>][/nbs=<nbs>] (the service's own separators);
// the values are percent-encoded. Requests carry the NFS-e environment and the bearer token.
class TCarvontelClientBrasilRegraFiscal : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // POST R with the rule (every member).
    void Incluir(const TCarvontelModeloRegraFiscal &AValue);
    // PUT to the rule's NCM route with the rule (every member).
    void Alterar(const TCarvontelModeloRegraFiscal &AValue);
    // DELETE the NCM route.
    void Excluir(const QString &ANCM, const QString &ACEST, const QString &ANBS);
    // DELETE R/<Value>.
    void ExcluirPorId(const QString &Value);
    // GET the NCM route.
    TCarvontelModeloRegraFiscal Buscar(const QString &ANCM, const QString &ACEST, const QString &ANBS);
    // GET R/<Value>.
    TCarvontelModeloRegraFiscal BuscarPorId(const QString &Value);
    // GET R, page 1 of up to 1000 rules.
    QList<TCarvontelModeloRegraFiscal> Listar();
    // GET the NCM route, page 1 of up to 1000 rules.
    QList<TCarvontelModeloRegraFiscal> ListarRegraPorNCM(const QString &ANCM, const QString &ACEST,
                                                         const QString &ANBS);

private:
    QString RotaRegras() const;
    // Raises "NCM vazio ou não informado." for a blank NCM; blank CEST and NBS are left out.
    QString RotaNCM(const QString &ANCM, const QString &ACEST, const QString &ANBS) const;
    // Raises "O Id da regra deve ser informado." for an empty id.
    QString RotaId(const QString &AId) const;
    QList<TCarvontelModeloRegraFiscal> ListarEm(const QString &ARota);
};
