#pragma once

#include "client/Carvontel.Modelo.ContaConsumidor.h"
#include "client/Carvontel.Modelo.ContaItem.h"
#include "client/Carvontel.Modelo.ContaLancamento.h"
#include "client/Carvontel.Modelo.ContaNFCe.h"
#include "client/Carvontel.Modelo.ContaNFSe.h"
#include "client/Carvontel.Modelo.ContaNFe.h"
#include "client/Carvontel.Modelo.Pagamento.h"
#include "client/Carvontel.Types.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QList>
#include <QString>

// A sales account (a bill of the point of sale) from which the service issues the fiscal
// documents. A new account is a homologation account in the normal state that issues nothing
// and may be neither reopened nor cancelled.
class TCarvontelModeloConta
{
    Q_GADGET
    KT_PROPERTY(double, idConta)
    KT_PROPERTY(double, idContaSubstituida)
    KT_PROPERTY(QString, _id)
    KT_PROPERTY(QString, RP)
    Q_PROPERTY(TCVAmbiente ambiente MEMBER ambiente)
    KT_PROPERTY(QString, serie)
    KT_PROPERTY(QString, serieFiscal)
    KT_PROPERTY(TCVSituacaoRP, situacaoRP)
    KT_PROPERTY(QString, naturezaOperacao)
    KT_PROPERTY(TDateTime, dataEncerramento)
    KT_PROPERTY(TDateTime, dataEmissao)
    KT_PROPERTY(TDateTime, dataCancelamento)
    KT_PROPERTY(QString, motivoCancelamento)
    KT_PROPERTY(Currency, valorTotal)
    KT_PROPERTY(QString, ratePlanCode)
    KT_PROPERTY(QString, codigoDaReserva)
    KT_PROPERTY(QString, codigoFaturamentoAgencia)
    KT_PROPERTY(Currency, valorDeducoes)
    KT_PROPERTY(bool, emitir)
    KT_PROPERTY(QString, observacao)
    KT_PROPERTY(bool, permiteReabertura)
    KT_PROPERTY(bool, permiteCancelamento)
    KT_PROPERTY(TCarvontelModeloContaConsumidor, contaConsumidor)
    KT_PROPERTY(QList<TCarvontelModeloContaLancamento>, contaLancamentos)
    KT_PROPERTY(QString, situacaoRPDescription)
    KT_PROPERTY(QString, codigoMunicipioConsumo)
    KT_PROPERTY(TCarvontelModeloContaNFe, contaNFe)
    KT_PROPERTY(TCarvontelModeloContaNFCe, contaNFCe)
    KT_PROPERTY(TCarvontelModeloContaNFSe, contaNFSe)
    KT_PROPERTY(QList<TCarvontelModeloContaItem>, contaItens)
    KT_PROPERTY(QList<TCarvontelModeloPagamento>, contaPagamentos)

public:
    TCVAmbiente ambiente = TCVAmbiente::taHomologacao;

    bool operator==(const TCarvontelModeloConta &) const = default;

    // Each appends a new element; the Active... operation below reaches it.
    void AddItem();
    void AddLancamento();
    void AddPagamento();

    // The last element of the list. An empty list raises EArgumentOutOfRangeException. The
    // reference is good until the list changes.
    TCarvontelModeloContaItem &ActiveItem();
    TCarvontelModeloContaLancamento &ActiveLancamento();
    TCarvontelModeloPagamento &ActivePagamento();

    bool ContaSemItem() const { return contaItens.isEmpty(); }
    bool ContaSemLancamento() const { return contaLancamentos.isEmpty(); }
};

// The key of an account; the company register takes a list of them as one JSON array.
class TCarvontelModeloContaId
{
    Q_GADGET
    KT_PROPERTY(double, idConta)
    KT_PROPERTY(QString, serie)
    KT_PROPERTY(QString, RP)

public:
    bool operator==(const TCarvontelModeloContaId &) const = default;
};
