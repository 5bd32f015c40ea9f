#pragma once

#include "platform/Properties.h"

#include <QList>
#include <QString>

// An extra key and value of the municipal NFS-e parameters.
class TCarvontelModeloNFSeParametrosExtra
{
    Q_GADGET
    KT_PROPERTY(QString, chave)
    KT_PROPERTY(QString, valor)

public:
    bool operator==(const TCarvontelModeloNFSeParametrosExtra &) const = default;
};

// The company's municipal NFS-e parameters, with the extra keys some cities ask for.
//
// The company logo rides along but is no property: it is never written to nor read from JSON.
class TCarvontelModeloNFSeParametros
{
    Q_GADGET
    KT_PROPERTY(QString, seriePrefeitura)
    KT_PROPERTY(QString, codMunicipio)
    KT_PROPERTY(double, proximoNumLote)
    KT_PROPERTY(QString, _idTipoDCTxTurismo)
    KT_PROPERTY(QString, codItemTxTurismo)
    KT_PROPERTY(double, valorTxTurismo)
    KT_PROPERTY(QString, emailDestPadrao)
    KT_PROPERTY(QString, numDocumentoContador)
    KT_PROPERTY(bool, usaDataAtual)
    KT_PROPERTY(bool, notaSequencial)
    KT_PROPERTY(bool, deducao)
    KT_PROPERTY(bool, possuiRetencao)
    KT_PROPERTY(bool, destacaImpFed)
    KT_PROPERTY(QString, codItemServico)
    KT_PROPERTY(QList<TCarvontelModeloNFSeParametrosExtra>, extras)

public:
    bool operator==(const TCarvontelModeloNFSeParametros &) const = default;

    // The logo in Base64; empty until one is set.
    const QString &GetLogotipo() const { return FLogotipo; }
    // The logo := the Base64 of that file (which is kept); a name that is not an existing file
    // leaves the logo as it was.
    void SetLogotipo(const QString &AFileName);

    // Adds the key (kept as given) and its value, unless the key is blank or already there: keys
    // are compared trimmed and in lower case, so "ISS", " iss " and "Iss" are one key.
    void AddExtra(const QString &AChave, const QString &AValor);

private:
    QString FLogotipo;
};
