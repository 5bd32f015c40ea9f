/*
 * Plain value types for benchmarks, built so that code walking a gadget's properties meets every
 * kind of field it may handle: text, whole and real numbers, a 64-bit integer, booleans, dates, a
 * money type, a namespaced enum, gadgets nested two levels deep (note, recipient, address) and a
 * list of gadgets. Each type compares field by field through a defaulted operator==, so any copy
 * rebuilt from a note can be checked against it with a single ==.
 */
#pragma once
// A model shaped like a fiscal note: 35 properties, two nested objects, a list of items.

#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QList>
#include <QString>

namespace BenchTypes
{
// Q_NAMESPACE gives the namespace a static meta-object; Q_ENUM_NS below needs it, which is why the
// enum lives in a namespace of its own and is then pulled out by the using-declaration.
Q_NAMESPACE
enum class TBenchSituacao
{
    snPendente,
    snAutorizada,
    snCancelada
};
// Registers the enumerators' names with the namespace's meta-object, so a TBenchSituacao value can
// be turned into its name, such as snAutorizada, and back.
Q_ENUM_NS(TBenchSituacao)
} // namespace BenchTypes
using BenchTypes::TBenchSituacao;

// The innermost gadget: TBenchPessoa holds one, and TBenchNota holds one directly as the delivery
// address and another inside its recipient.
class TBenchEndereco
{
    Q_GADGET
    KT_PROPERTY(QString, logradouro)
    KT_PROPERTY(QString, numero)
    KT_PROPERTY(QString, bairro)
    KT_PROPERTY(QString, cep)
    KT_PROPERTY(QString, codMunicipioIBGE)
    KT_PROPERTY(QString, nomeCidade)
    KT_PROPERTY(QString, uf)
public:
    // A defaulted == compares every non-static data member in declaration order and is true only
    // when all of them are equal.
    bool operator==(const TBenchEndereco &) const = default;
};

class TBenchPessoa
{
    Q_GADGET
    KT_PROPERTY(QString, nome)
    KT_PROPERTY(QString, numDocumento)
    KT_PROPERTY(QString, email)
    KT_PROPERTY(TBenchEndereco, endereco)
public:
    bool operator==(const TBenchPessoa &) const = default;
};

class TBenchItem
{
    Q_GADGET
    KT_PROPERTY(int, numeroItem)
    KT_PROPERTY(QString, codigo)
    KT_PROPERTY(QString, descricao)
    KT_PROPERTY(QString, ncm)
    KT_PROPERTY(QString, cfop)
    KT_PROPERTY(double, quantidade)
    KT_PROPERTY(double, valorUnitario)
    KT_PROPERTY(double, valorTotal)
public:
    bool operator==(const TBenchItem &) const = default;
};

// The note: scalar fields, two gadgets and a list of TBenchItem, so a comparison or copy of a note
// reaches three levels of nesting.
class TBenchNota
{
    Q_GADGET
    KT_PROPERTY(QString, _id)
    KT_PROPERTY(QString, chaveAcesso)
    KT_PROPERTY(int, numero)
    KT_PROPERTY(int, serie)
    KT_PROPERTY(int, modelo)
    KT_PROPERTY(TDateTime, dataEmissao)
    KT_PROPERTY(TDateTime, dataAutorizacao)
    KT_PROPERTY(TBenchSituacao, situacao)
    KT_PROPERTY(QString, protocolo)
    KT_PROPERTY(QString, naturezaOperacao)
    KT_PROPERTY(double, valorProdutos)
    KT_PROPERTY(double, valorDesconto)
    KT_PROPERTY(double, valorFrete)
    KT_PROPERTY(double, valorSeguro)
    KT_PROPERTY(double, valorOutros)
    KT_PROPERTY(double, valorTotal)
    KT_PROPERTY(double, valorICMS)
    KT_PROPERTY(double, valorPIS)
    KT_PROPERTY(double, valorCOFINS)
    KT_PROPERTY(Currency, valorTributos)
    KT_PROPERTY(bool, contingencia)
    KT_PROPERTY(bool, cancelada)
    KT_PROPERTY(QString, informacoesComplementares)
    KT_PROPERTY(QString, idEmpresa)
    KT_PROPERTY(QString, numeroRP)
    KT_PROPERTY(QString, serieRP)
    KT_PROPERTY(QString, codigoNumerico)
    KT_PROPERTY(QString, digitoVerificador)
    KT_PROPERTY(QString, versaoAplicativo)
    KT_PROPERTY(QString, motivo)
    KT_PROPERTY(int, status)
    KT_PROPERTY(qint64, nsu)
    KT_PROPERTY(TBenchPessoa, destinatario)
    KT_PROPERTY(TBenchEndereco, enderecoEntrega)
    KT_PROPERTY(QList<TBenchItem>, itens)
public:
    // Equality recurses into the nested gadgets' own defaulted == and compares the item list
    // element by element, with the double fields compared exactly.
    bool operator==(const TBenchNota &) const = default;
};
