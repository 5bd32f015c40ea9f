#pragma once

#include "client/Carvontel.Modelo.TipoDebCredXImpostoEmpresa.h"
#include "client/Carvontel.Types.h"
#include "platform/Properties.h"

#include <QList>
#include <QString>

// A debit or credit type of the company register (a kind of posting of an account) with the
// taxes bound to it.
class TCarvontelModeloTipoDebCred
{
    Q_GADGET
    KT_PROPERTY(QString, _id)
    KT_PROPERTY(QString, tipoDCIntegrationCode)
    KT_PROPERTY(QString, descricao)
    KT_PROPERTY(TCVTipoDebitoCredito, debitoCredito)
    KT_PROPERTY(QString, grupoFixo)
    KT_PROPERTY(bool, ativo)
    KT_PROPERTY(QString, idCnae)
    KT_PROPERTY(QString, codTipoServico)
    KT_PROPERTY(QString, codigoTributacaoNacional)
    KT_PROPERTY(QList<TCarvontelModeloTipoDebCredXImpostoEmpresa>, impostos)
    KT_PROPERTY(TCVTipoRegraDC, tipoRegra)
    KT_PROPERTY(QString, codigoNBS)
    KT_PROPERTY(QString, codigoClassificacaoTributaria)

public:
    bool operator==(const TCarvontelModeloTipoDebCred &) const = default;

    // Binds the tax with that id (kept as given); a blank id binds nothing. Returns the type
    // itself, so that calls chain.
    TCarvontelModeloTipoDebCred &AddImposto(const QString &AIdImposto);
    // The last tax bound. An empty list raises EArgumentOutOfRangeException. The reference is
    // good until the list changes.
    TCarvontelModeloTipoDebCredXImpostoEmpresa &ActiveImposto();
};
