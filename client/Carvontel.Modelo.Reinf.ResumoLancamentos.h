/*
 * Holds a period's summary for one establishment as flat value and count pairs: each valor field
 * is a Currency and its quantidade partner an int, per record, per group and overall. Nothing here
 * derives one field from another, so the group and overall figures are only as consistent as
 * whatever fills them.
 */
#pragma once

#include "platform/Currency.h"
#include "platform/Properties.h"

#include <QString>

// The entries of a period for one establishment (the head office or a branch): value and count of
// the entries transmitted and not yet transmitted, per record, per group (social security and
// federal) and overall.
class TCarvontelModeloReinfResumoLancamentos
{
    // Being a Q_GADGET, the many pairs can be read by property name, such as
    // valorR2020Transmitido, through the meta-object instead of field by field.
    Q_GADGET
    KT_PROPERTY(QString, numeroDocumento)
    KT_PROPERTY(QString, nome)
    KT_PROPERTY(bool, matriz)
    KT_PROPERTY(Currency, valorR2010Transmitido)
    KT_PROPERTY(int, quantidadeR2010Transmitido)
    KT_PROPERTY(Currency, valorR2010NaoTransmitido)
    KT_PROPERTY(int, quantidadeR2010NaoTransmitido)
    KT_PROPERTY(Currency, valorR2020Transmitido)
    KT_PROPERTY(int, quantidadeR2020Transmitido)
    KT_PROPERTY(Currency, valorR2020NaoTransmitido)
    KT_PROPERTY(int, quantidadeR2020NaoTransmitido)
    KT_PROPERTY(Currency, valorR2055Transmitido)
    KT_PROPERTY(int, quantidadeR2055Transmitido)
    KT_PROPERTY(Currency, valorR2055NaoTransmitido)
    KT_PROPERTY(int, quantidadeR2055NaoTransmitido)
    KT_PROPERTY(Currency, valorR4010Transmitido)
    KT_PROPERTY(int, quantidadeR4010Transmitido)
    KT_PROPERTY(Currency, valorR4010NaoTransmitido)
    KT_PROPERTY(int, quantidadeR4010NaoTransmitido)
    KT_PROPERTY(Currency, valorR4020Transmitido)
    KT_PROPERTY(int, quantidadeR4020Transmitido)
    KT_PROPERTY(Currency, valorR4020NaoTransmitido)
    KT_PROPERTY(int, quantidadeR4020NaoTransmitido)
    KT_PROPERTY(Currency, valorPrevidenciarioTransmitido)
    KT_PROPERTY(int, quantidadePrevidenciarioTransmitido)
    KT_PROPERTY(Currency, valorPrevidenciarioNaoTransmitido)
    KT_PROPERTY(int, quantidadePrevidenciarioNaoTransmitido)
    KT_PROPERTY(Currency, valorPrevidenciarioTotal)
    KT_PROPERTY(int, quantidadePrevidenciarioTotal)
    KT_PROPERTY(Currency, valorFederalTransmitido)
    KT_PROPERTY(int, quantidadeFederalTransmitido)
    KT_PROPERTY(Currency, valorFederalNaoTransmitido)
    KT_PROPERTY(int, quantidadeFederalNaoTransmitido)
    KT_PROPERTY(Currency, valorFederalTotal)
    KT_PROPERTY(int, quantidadeFederalTotal)
    KT_PROPERTY(Currency, valorTransmitido)
    KT_PROPERTY(int, quantidadeTransmitido)
    KT_PROPERTY(Currency, valorNaoTransmitido)
    KT_PROPERTY(int, quantidadeNaoTransmitido)
    KT_PROPERTY(Currency, valor)
    KT_PROPERTY(int, quantidade)

public:
    // Two summaries are equal only when every value and every count matches, numeroDocumento, nome
    // and matriz included.
    bool operator==(const TCarvontelModeloReinfResumoLancamentos &) const = default;
};
