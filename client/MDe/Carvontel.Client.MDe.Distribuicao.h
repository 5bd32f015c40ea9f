#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.NotaEletronica.h"
#include "client/Carvontel.Modelo.RetornoWebService.h"

#include <QString>

// Asks the service to query SEFAZ's distribution service for the company (by last NSU, by one
// NSU, by one access key) and records the recipient's manifest on a received note. Every call is
// a POST of the MD-e family.
class TCarvontelClientMDeDistribuicao : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // SEFAZ's answer to a query from the last NSU the service holds.
    TCarvontelModeloRetornoConsultaDistribuicao ConsultaPorUltimoNSU();
    // The note of one NSU, or of one access key, as the answer carries it.
    TCarvontelModeloNotaEletronica ConsultaPorNSUEspecifico(const QString &ANSU);
    TCarvontelModeloNotaEletronica ConsultaPorChaveEletronica(const QString &AChaveEletronica);

    // Records the manifest and returns the note, marked as an NF-e. No check of the kind is
    // made: smSemManifesto goes out as it is.
    TCarvontelModeloNotaEletronica Manifesto(TCVSituacaoManifesto AManifesto, const QString &AChaveEletronica,
                                             const QString &AJustificativa);
    TCarvontelModeloNotaEletronica Ciencia(const QString &AChaveEletronica, const QString &AJustificativa);
    TCarvontelModeloNotaEletronica Confirmacao(const QString &AChaveEletronica, const QString &AJustificativa);
    TCarvontelModeloNotaEletronica Desconhecimento(const QString &AChaveEletronica, const QString &AJustificativa);
    TCarvontelModeloNotaEletronica OperacaoNaoRealizada(const QString &AChaveEletronica, const QString &AJustificativa);

private:
    // "mde/v1/empresa/<company>/distribuicaoDFe" followed by ASuffix.
    QString Rota(const QString &ASuffix = QString()) const;
    // A body-less POST to the route.
    void Post(const QString &ARota);
};
