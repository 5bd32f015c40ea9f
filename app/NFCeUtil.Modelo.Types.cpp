/*
 * Converts note situations and environments between enum values and their text forms.
 */
#include "app/NFCeUtil.Modelo.Types.h"

#include <QLocale>
#include <QStringList>

void StrToSituacaoNotaEletronica(TNFCeSituacaoNotaEletronica &AValue, const QString &AText)
{
    // Splitting the text list gives the situation texts by position, so index i is enum value i;
    // for example, AUTORIZADA at index 2 is snAutorizada.
    const QStringList texts = QString::fromLatin1(NFCeSituacaoNotaEletronicaTexts).split(QLatin1Char(','));
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (texts[i] == AText)
            AValue = static_cast<TNFCeSituacaoNotaEletronica>(i);
}

QString AmbienteToStr(TNFCeAmbiente AValue)
{
    return AValue == TNFCeAmbiente::taProducao ? QStringLiteral("PRODUCAO") : QStringLiteral("HOMOLOGACAO");
}

void StrToAmbiente(TNFCeAmbiente &AValue, const QString &AText)
{
    AValue = TNFCeAmbiente::taHomologacao;
    if (AText == QLatin1String("PRODUCAO"))
        AValue = TNFCeAmbiente::taProducao;
}

void AmbienteFromIdent(TNFCeAmbiente &AValue, const QString &AText)
{
    AValue = TNFCeAmbiente::taHomologacao;
    // Lower-casing uses the current locale; TAPRODUCAO and taProducao both give production.
    if (QLocale().toLower(AText) == QLatin1String("taproducao"))
        AValue = TNFCeAmbiente::taProducao;
}
