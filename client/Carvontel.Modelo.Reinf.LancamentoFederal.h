/*
 * Describes one federal withholding entry as a value type built from four gadgets: the entry
 * itself and the element types of its dependentes, deducoes and rendimentosIsentos lists, which it
 * holds by value in QLists. Every one of them is a Q_GADGET, so its properties can be read and
 * written by name through Qt's meta-object data. Every one also has a defaulted equality, so two
 * entries compare equal only when all scalar fields and every list element match, in order.
 */
#pragma once

#include "client/Carvontel.Types.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QList>
#include <QString>

// A deduction from the taxable income of a federal entry.
class TCarvontelModeloReinfLancamentoFederalDeducao
{
    // Q_GADGET gives the type a static meta-object without making it a QObject, so it stays
    // copyable and can sit in a QList.
    Q_GADGET
    KT_PROPERTY(TCVReinfTipoDeducao, tipo)
    KT_PROPERTY(Currency, valor)

public:
    // The defaulted equality compares tipo, then valor; the entry's own equality relies on it to
    // compare its deducoes list.
    bool operator==(const TCarvontelModeloReinfLancamentoFederalDeducao &) const = default;
};

// A dependant of the person of a federal entry.
class TCarvontelModeloReinfLancamentoFederalDependente
{
    Q_GADGET
    KT_PROPERTY(QString, numeroDocumento)
    KT_PROPERTY(TCVReinfRelacaoPessoa, relacao)
    KT_PROPERTY(QString, descricaoDependencia)

public:
    bool operator==(const TCarvontelModeloReinfLancamentoFederalDependente &) const = default;
};

// An exempt income of a federal entry.
class TCarvontelModeloReinfLancamentoFederalRendimentoIsento
{
    Q_GADGET
    KT_PROPERTY(TCVReinfTipoIsencaoRendimento, tipo)
    KT_PROPERTY(Currency, valor)
    KT_PROPERTY(QString, descricao)

public:
    bool operator==(const TCarvontelModeloReinfLancamentoFederalRendimentoIsento &) const = default;
};

// A federal withholding entry of EFD-Reinf (income tax, CSLL, Cofins, PIS/Pasep), with the
// person's dependants, deductions and exempt incomes. Its situacao follows the entry's
// transmission. A new entry is a payment to a natural person (R-4010), the common case.
class TCarvontelModeloReinfLancamentoFederal
{
    Q_GADGET
    KT_PROPERTY(QString, id)
    KT_PROPERTY(QString, idOrigem)
    KT_PROPERTY(QString, idEmpresa)
    Q_PROPERTY(TCVReinfRegistro registro MEMBER registro)
    KT_PROPERTY(QString, numeroDocumento)
    KT_PROPERTY(QString, serie)
    KT_PROPERTY(TDateTime, dataEmissao)
    KT_PROPERTY(TDateTime, dataApuracao)
    KT_PROPERTY(TDateTime, dataCompetencia)
    KT_PROPERTY(QString, pessoaNome)
    KT_PROPERTY(QString, pessoaNumeroDocumento)
    KT_PROPERTY(QString, codigoNaturezaRendimento)
    KT_PROPERTY(Currency, valorBruto)
    KT_PROPERTY(Currency, valorRendimentoTributavel)
    KT_PROPERTY(Currency, valorBaseRetencao)
    KT_PROPERTY(Currency, valorBaseRetencaoAgregada)
    KT_PROPERTY(Currency, valorRetencaoAgregada)
    KT_PROPERTY(Currency, valorImpostoRetido)
    KT_PROPERTY(Currency, valorBaseCSLL)
    KT_PROPERTY(Currency, valorCSLL)
    KT_PROPERTY(Currency, valorBaseCofins)
    KT_PROPERTY(Currency, valorCofins)
    KT_PROPERTY(Currency, valorBasePisPasep)
    KT_PROPERTY(Currency, valorPisPasep)
    KT_PROPERTY(TCVReinfIndicativoParticipacao, indicativoParticipacao)
    KT_PROPERTY(QString, numeroInscricaoFciScp)
    KT_PROPERTY(Currency, percentualFciScp)
    KT_PROPERTY(QString, codigoPaisResidenteExterior)
    KT_PROPERTY(TDateTime, dataEscrituracaoContabil)
    KT_PROPERTY(QString, observacao)
    KT_PROPERTY(QString, idTransmissao)
    KT_PROPERTY(QString, idEvento)
    KT_PROPERTY(QString, protocolo)
    KT_PROPERTY(TCVReinfSituacaoTransmissao, situacao)
    KT_PROPERTY(QString, recibo)
    KT_PROPERTY(QString, erro)
    KT_PROPERTY(bool, integrado)
    KT_PROPERTY(QString, protocoloExclusao)
    KT_PROPERTY(QString, reciboExclusao)
    KT_PROPERTY(TDateTime, dataProcessamentoExclusao)
    KT_PROPERTY(QList<TCarvontelModeloReinfLancamentoFederalDependente>, dependentes)
    KT_PROPERTY(QList<TCarvontelModeloReinfLancamentoFederalDeducao>, deducoes)
    KT_PROPERTY(QList<TCarvontelModeloReinfLancamentoFederalRendimentoIsento>, rendimentosIsentos)
    KT_PROPERTY(TCVTipoDocumento, pessoaTipoDocumento)
    KT_PROPERTY(QString, filialNumeroDocumento)
    KT_PROPERTY(QString, filialNome)

public:
    // Kept public because MEMBER binds the property straight to this field; changing the
    // initializer changes the record of every newly built entry.
    TCVReinfRegistro registro = TCVReinfRegistro::r4010;

    // Member-wise comparison, lists included: reordering the dependants makes two otherwise equal
    // entries differ.
    bool operator==(const TCarvontelModeloReinfLancamentoFederal &) const = default;
};
