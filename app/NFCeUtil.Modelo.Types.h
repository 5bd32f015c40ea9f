#pragma once

#include <QObject>
#include <QString>

namespace NFCeUtilTypes
{
Q_NAMESPACE

// Situation of a note in the point-of-sale database; its text form is the column's value.
enum class TNFCeSituacaoNotaEletronica
{
    snEmAberto,
    snEmProcessamento,
    snAutorizada,
    snEmCancelamento,
    snCancelada,
    snErro,
    snContingencia,
    snDenegada
};
Q_ENUM_NS(TNFCeSituacaoNotaEletronica)

// In the order of the cloud library's environment and of the SEFAZ component's: values pass
// between them by position.
enum class TNFCeAmbiente
{
    taProducao,
    taHomologacao
};
Q_ENUM_NS(TNFCeAmbiente)
} // namespace NFCeUtilTypes

using NFCeUtilTypes::TNFCeAmbiente;
using NFCeUtilTypes::TNFCeSituacaoNotaEletronica;

// The situation texts, each at its value's position.
inline constexpr const char *NFCeSituacaoNotaEletronicaTexts =
    "EMABERTO,EMPROCESSAMENTO,AUTORIZADA,EMCANCELAMENTO,CANCELADA,ERRO,CONTINGENCIA,DENEGADA";

// Sets the situation whose text equals AText exactly; leaves AValue unchanged when none does.
void StrToSituacaoNotaEletronica(TNFCeSituacaoNotaEletronica &AValue, const QString &AText);
// "PRODUCAO" for taProducao, "HOMOLOGACAO" for every other value.
QString AmbienteToStr(TNFCeAmbiente AValue);
// taProducao when AText is exactly "PRODUCAO", taHomologacao otherwise.
void StrToAmbiente(TNFCeAmbiente &AValue, const QString &AText);
// taProducao when AText, lower-cased, is "taproducao"; taHomologacao otherwise.
void AmbienteFromIdent(TNFCeAmbiente &AValue, const QString &AText);
