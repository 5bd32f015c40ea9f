/*
 * Declares Qt gadget models whose KT_PROPERTY and Q_PROPERTY members the reader and writer tests
 * fill and write through the meta-object. Each model compares member by member with a defaulted
 * operator==, so a test can check a whole round trip at once. Nested gadgets and lists of them
 * give several nesting levels. The class info on TTestNomes carries naming, ignore and
 * enumeration-name entries, and TTestNumeros holds one member per numeric type for range checks.
 */
#pragma once
// Small models that exercise every kind of property the JSON mapper handles.

#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/InterfacedObject.h"
#include "platform/Properties.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace KTJSONTest
{
// Q_NAMESPACE with Q_ENUM_NS registers TTestAmbiente, so its enumerator names reach the
// meta-object; the tests expect those names as the written form of the enum.
Q_NAMESPACE
enum class TTestAmbiente
{
    // The first enumerator; the tests expect an unknown name to read as this one.
    taProducao,
    taHomologacao
};
Q_ENUM_NS(TTestAmbiente)
} // namespace KTJSONTest
using KTJSONTest::TTestAmbiente;

class TTestEndereco
{
    Q_GADGET
    KT_PROPERTY(QString, logradouro)
    KT_PROPERTY(QString, numero)
    KT_PROPERTY(TDateTime, data)
public:
    bool operator==(const TTestEndereco &) const = default;
};

class TTestItem
{
    Q_GADGET
    KT_PROPERTY(QString, codigo)
    KT_PROPERTY(double, quantidade)
    KT_PROPERTY(TTestEndereco, origem)
public:
    bool operator==(const TTestItem &) const = default;
};

class TTestBase
{
    Q_GADGET
    KT_PROPERTY(QString, ID)
    KT_PROPERTY(QString, descricao)
public:
    bool operator==(const TTestBase &) const = default;
};

// Id here and ID in TTestBase differ only by case. The reader fills both, but the writer test
// expects only Id written, with the inherited descricao last.
class TTestNota : public TTestBase
{
    Q_GADGET
    KT_PROPERTY(QString, Id)
    KT_PROPERTY(QString, texto)
    KT_PROPERTY(int, qtd)
    KT_PROPERTY(qint64, grande)
    KT_PROPERTY(double, valor)
    KT_PROPERTY(Currency, total)
    KT_PROPERTY(bool, ativo)
    KT_PROPERTY(TTestAmbiente, ambiente)
    KT_PROPERTY(TDateTime, data)
    KT_PROPERTY(TTestEndereco, endereco)
    KT_PROPERTY(QList<TTestItem>, itens)
    KT_PROPERTY(QStringList, chaves)
    KT_PROPERTY(QList<int>, numeros)
    KT_PROPERTY(QList<double>, valores)
    KT_PROPERTY(QList<TTestAmbiente>, ambientes)
    KT_PROPERTY(QString, _id)
    KT_PROPERTY(QVariant, extra)
public:
    bool operator==(const TTestNota &) const = default;
};

// Naming and ignore attributes.
class TTestNomes
{
    Q_GADGET
    Q_CLASSINFO("JSONIgnore", "b,C")
    Q_CLASSINFO("JSONProp:renomeado", "outroNome")
    Q_CLASSINFO("JSONProp:ambos", ", true")
    Q_CLASSINFO("JSONNameAttribute:ambos", "x")
    Q_CLASSINFO("jsonignore:oculto", "")
    Q_CLASSINFO("SwagIgnore:interno", "")
    Q_CLASSINFO("JSONEnum:tipo", "etString:PRD,HML")
    KT_PROPERTY(QString, Data_Emissao)
    KT_PROPERTY(QString, NumeroRP)
    KT_PROPERTY(QString, B)
    KT_PROPERTY(QString, c)
    KT_PROPERTY(QString, renomeado)
    KT_PROPERTY(QString, ambos)
    KT_PROPERTY(QString, oculto)
    KT_PROPERTY(QString, interno)
    KT_PROPERTY(TTestAmbiente, tipo)
    KT_PROPERTY(QString, A_)
public:
    bool operator==(const TTestNomes &) const = default;
};

// A property named RefCount is bookkeeping on reference-counted classes only.
class TTestContado : public TInterfacedObject
{
    Q_GADGET
    KT_PROPERTY(QString, nome)
public:
    bool operator==(const TTestContado &) const = default;
};

class TTestComRefCount
{
    Q_GADGET
    KT_PROPERTY(int, RefCount)
    KT_PROPERTY(QString, nome)
public:
    bool operator==(const TTestComRefCount &) const = default;
};

// A property with a setter that trims, and a read-only property.
class TTestSetter
{
    Q_GADGET
    Q_PROPERTY(QString inscricao READ inscricao WRITE setInscricao)
    Q_PROPERTY(QString calculado READ calculado)
public:
    QString inscricao() const { return FInscricao; }
    // Every write trims, so JSON input reaches FInscricao only through this setter.
    void setInscricao(const QString &AValue) { FInscricao = AValue.trimmed(); }
    // No WRITE is declared, so reading JSON has no effect here and the written value is always c.
    QString calculado() const { return QStringLiteral("c"); }
    // An invokable method, not a property, so it is absent from the written JSON.
    Q_INVOKABLE int Dobro(int AValue) const { return AValue * 2; }
    bool operator==(const TTestSetter &) const = default;

private:
    QString FInscricao;
};

// Nesting for partly filled reads: an object inside an object, and lists at both levels.
class TTestLinha
{
    Q_GADGET
    KT_PROPERTY(QString, nome)
    KT_PROPERTY(TDateTime, data)
public:
    bool operator==(const TTestLinha &) const = default;
};

class TTestInterno
{
    Q_GADGET
    KT_PROPERTY(QString, rotulo)
    KT_PROPERTY(TTestLinha, linha)
    KT_PROPERTY(QList<TTestLinha>, linhas)
public:
    bool operator==(const TTestInterno &) const = default;
};

// Properties are declared as texto, interno, linhas; the partial-read test relies on them being
// read in this order whatever the key order in the JSON.
class TTestParcial
{
    Q_GADGET
    KT_PROPERTY(QString, texto)
    KT_PROPERTY(TTestInterno, interno)
    KT_PROPERTY(QList<TTestLinha>, linhas)
public:
    bool operator==(const TTestParcial &) const = default;
};

// Numbers at the edges of their types.
class TTestNumeros
{
    // One member per numeric type, plus lists of int and double, for the range and NaN tests.
    Q_GADGET
    KT_PROPERTY(int, inteiro)
    KT_PROPERTY(uint, positivo)
    KT_PROPERTY(qint64, grande)
    KT_PROPERTY(quint64, semSinal)
    KT_PROPERTY(Currency, moeda)
    KT_PROPERTY(double, real)
    KT_PROPERTY(float, simples)
    KT_PROPERTY(QList<int>, inteiros)
    KT_PROPERTY(QList<double>, reais)
public:
    bool operator==(const TTestNumeros &) const = default;
};
