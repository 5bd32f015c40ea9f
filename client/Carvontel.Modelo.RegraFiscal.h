/*
 * Declares the tax-rule model as a value type whose KT_PROPERTY members hold codes, Currency rates
 * and bases, validity dates and two nested lists. The defaulted equality compares them member by
 * member. Presumed credits are added one at a time through AddCreditoPresumido.
 */
#pragma once

#include "client/Carvontel.Modelo.RegraFiscal.CreditoPresumido.h"
#include "client/Carvontel.Modelo.RegraFiscal.Item.h"
#include "client/Carvontel.Types.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QList>
#include <QString>

// A tax rule of the company register (also the rule each item of a note was issued under): its
// codes, rates and bases, its period of validity, its presumed credits and the products bound to
// it.
class TCarvontelModeloRegraFiscal
{
    // Q_GADGET gives the class meta-object data, so its properties can be listed and accessed by
    // name without it being a QObject.
    Q_GADGET
    KT_PROPERTY(QString, _id)
    KT_PROPERTY(QString, descricao)
    KT_PROPERTY(QString, ncm)
    KT_PROPERTY(QString, cest)
    KT_PROPERTY(QString, nbs)
    KT_PROPERTY(QString, cfop)
    KT_PROPERTY(QString, codSta)
    KT_PROPERTY(QString, codStb)
    KT_PROPERTY(QString, cstPis)
    KT_PROPERTY(QString, cstCofins)
    KT_PROPERTY(Currency, aliquotaIcms)
    KT_PROPERTY(Currency, aliquotaPis)
    KT_PROPERTY(Currency, aliquotaCofins)
    KT_PROPERTY(Currency, aliquotaIss)
    KT_PROPERTY(Currency, baseCalculo)
    KT_PROPERTY(Currency, baseCalculoPIS)
    KT_PROPERTY(Currency, baseCalculoCofins)
    KT_PROPERTY(Currency, baseCalculoIss)
    KT_PROPERTY(QString, csosn)
    KT_PROPERTY(Currency, fecp)
    KT_PROPERTY(QString, codItemServico)
    KT_PROPERTY(QString, codigoBeneficioFiscal)
    KT_PROPERTY(TCVMotivoDesoneracaoICMS, motivoDesoneracaoICMS)
    KT_PROPERTY(TDateTime, dataInicioVigencia)
    KT_PROPERTY(TDateTime, dataFinalVigencia)
    KT_PROPERTY(QString, codigoClassificacaoTributaria)
    KT_PROPERTY(Currency, aliquotaIbsMunicipal)
    KT_PROPERTY(Currency, aliquotaIbsEstadual)
    KT_PROPERTY(Currency, aliquotaCbs)
    KT_PROPERTY(Currency, aliquotaReducaoIbs)
    KT_PROPERTY(Currency, aliquotaReducaoCbs)
    KT_PROPERTY(bool, tributacaoRegular)
    KT_PROPERTY(QList<TCarvontelModeloRegraFiscalCreditoPresumido>, creditosPresumidos)
    KT_PROPERTY(QList<TCarvontelModeloRegraFiscalItem>, itens)

public:
    // Lists compare element by element, so both nested types need their own operator==.
    bool operator==(const TCarvontelModeloRegraFiscal &) const = default;

    // Appends one credit built from the code and percentage, without checking whether that code is
    // already present.
    void AddCreditoPresumido(const QString &ACodigo, double APercentual);
};
