#pragma once

#include "platform/Properties.h"

#include <QString>

// A postal address of a person or company.
class TCarvontelModeloEndereco
{
    Q_GADGET
    KT_PROPERTY(QString, logradouro)
    KT_PROPERTY(QString, numero)
    KT_PROPERTY(QString, complemento)
    KT_PROPERTY(QString, bairro)
    KT_PROPERTY(QString, cep)
    KT_PROPERTY(QString, codMunicipioIBGE)
    KT_PROPERTY(QString, nomeCidade)
    KT_PROPERTY(QString, uf)
    KT_PROPERTY(QString, codigoPais)
    KT_PROPERTY(QString, nomePais)

public:
    bool operator==(const TCarvontelModeloEndereco &) const = default;
};
