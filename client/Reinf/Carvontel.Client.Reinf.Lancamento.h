#pragma once

#include "client/Reinf/Carvontel.Client.Reinf.Padrao.h"
#include "platform/DateTime.h"

#include <QList>
#include <QString>
#include <optional>

// What the federal and the social-security withholding entries share: the same operations and
// filters on their own route.
class TCarvontelClientReinfLancamento : public TCarvontelClientReinfPadrao
{
protected:
    // ARoute: the entries' route, with "%s" for the company id.
    TCarvontelClientReinfLancamento(TCarvontelClient *AParent, const QString &ARoute);

    // The route of the entries of the company.
    QString EntriesRoute() const;
    // Each sends its request; the answer is left in FResponse.
    void ExecuteBuscar(const QString &AId);
    void ExecuteExcluir(const QString &AId);
    void ExecuteListar();

    // The list filters: each serves the next listing only.
    TDateTime FDataEmissaoInicio;
    TDateTime FDataEmissaoFim;

private:
    QString EntryRoute(const QString &AId) const;

    const QString FRoute;
};

// The entries' operations for one model. TSelf is the client, so that the filters chain.
template <class TSelf, class TModelo>
class TCarvontelClientReinfLancamentoDe : public TCarvontelClientReinfLancamento
{
public:
    TSelf &DataEmissaoInicio(TDateTime AValue)
    {
        FDataEmissaoInicio = AValue;
        return static_cast<TSelf &>(*this);
    }
    TSelf &DataEmissaoFim(TDateTime AValue)
    {
        FDataEmissaoFim = AValue;
        return static_cast<TSelf &>(*this);
    }

    // A model with its initial values when the service answers without one.
    TModelo Buscar(const QString &AId)
    {
        ExecuteBuscar(AId);
        return ObjectNeverNil<TModelo>();
    }
    // The answer is not read.
    void Excluir(const QString &AId) { ExecuteExcluir(AId); }
    // Saves the entry; its id becomes the one the service answers with.
    void Gravar(TModelo &ALancamento)
    {
        Send(ReinfRequest(EntriesRoute())->POST(), ALancamento);
        ReadId(ALancamento);
    }
    // The entries, filtered by the dates of issue set before; the filters are cleared by the
    // call, whatever its outcome.
    std::optional<QList<TModelo>> Listar()
    {
        ExecuteListar();
        return ListOrNil<TModelo>();
    }

protected:
    TCarvontelClientReinfLancamentoDe(TCarvontelClient *AParent, const QString &ARoute)
        : TCarvontelClientReinfLancamento(AParent, ARoute)
    {
    }
};
