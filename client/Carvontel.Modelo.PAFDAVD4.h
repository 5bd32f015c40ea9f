#pragma once

#include "client/Carvontel.Types.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// Register D4: a change (inclusion, alteration or exclusion) of an item of a pre-sale document.
//
// The service sends the moment of the change as a date (dataAlteracao) and, apart, the time of
// day as text (horaAlteracao). horaAlteracao can only be written: the mapper never writes it back,
// and when it reads both it applies horaAlteracao after dataAlteracao (declaration order), so the
// time lands on the date just read. A property without a reader makes moc warn; this header's moc
// runs with warnings off for that reason (see client/CMakeLists.txt).
class TCarvontelModeloPAFDAVD4
{
    Q_GADGET
    KT_PROPERTY(QString, _id)
    KT_PROPERTY(QString, numeroDAV)
    KT_PROPERTY(TDateTime, dataAlteracao)
    KT_PROPERTY(QString, codigoProdutoServico)
    KT_PROPERTY(QString, descricao)
    KT_PROPERTY(QString, codigoNCM)
    KT_PROPERTY(QString, cest)
    KT_PROPERTY(double, quantidade)
    KT_PROPERTY(Currency, valorUnitario)
    KT_PROPERTY(Currency, descontoSobreItem)
    KT_PROPERTY(Currency, acrescimoSobreItem)
    KT_PROPERTY(Currency, valorTotalLiquido)
    KT_PROPERTY(QString, codigoSituacaoTributaria)
    KT_PROPERTY(double, aliquota)
    KT_PROPERTY(bool, indicadorCancelamento)
    KT_PROPERTY(int, casasDecimaisQuantidade)
    KT_PROPERTY(int, casasDecimaisValorUnitario)
    // A new change is an inclusion.
    KT_PROPERTY(TCVTipoAlteracao, tipoAlteracao)
    Q_PROPERTY(QString horaAlteracao WRITE setHoraAlteracao)

public:
    bool operator==(const TCarvontelModeloPAFDAVD4 &) const = default;

    // Puts the time of day "hh:nn:ss" (colons optional; missing or non-numeric fields count as 0)
    // into dataAlteracao, keeping its date. Fields are not limited: 25 hours is the next day at
    // 01:00. Blank text changes nothing.
    void setHoraAlteracao(const QString &AValue);
};
