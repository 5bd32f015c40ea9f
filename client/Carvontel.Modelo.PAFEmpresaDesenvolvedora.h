#pragma once

#include "platform/Properties.h"

#include <QString>

// The company that develops the PAF-NFC-e program, as the program identifies itself. The address
// is one plain text here, not an address model.
class TCarvontelModeloPAFEmpresaDesenvolvedora
{
    Q_GADGET
    KT_PROPERTY(QString, cnpj)
    KT_PROPERTY(QString, razaoSocial)
    KT_PROPERTY(QString, inscricaoEstadual)
    KT_PROPERTY(QString, inscricaoMunicipal)
    KT_PROPERTY(QString, endereco)
    KT_PROPERTY(QString, telefone)
    KT_PROPERTY(QString, contato)
    KT_PROPERTY(QString, nomeComercialPAF)
    KT_PROPERTY(QString, versaoPAF)

public:
    bool operator==(const TCarvontelModeloPAFEmpresaDesenvolvedora &) const = default;
};
