#pragma once

#include "client/Carvontel.Modelo.CSCToken.h"
#include "client/Carvontel.Modelo.Pessoa.h"
#include "client/Carvontel.Types.h"
#include "platform/Properties.h"

#include <QString>

// A company of the company register.
//
// It declares its own _id in place of the person's: the JSON of a company carries _id once,
// written from this member, and reading fills both.
class TCarvontelModeloEmpresa : public TCarvontelModeloPessoa
{
    Q_GADGET
    KT_PROPERTY(QString, _id)
    Q_PROPERTY(TCVRegime regime MEMBER regime)
    KT_PROPERTY(QString, cnae)
    KT_PROPERTY(QString, logotipo)
    KT_PROPERTY(TCarvontelModeloCSCToken, cscHomologacao)
    KT_PROPERTY(TCarvontelModeloCSCToken, cscProducao)

public:
    TCVRegime regime = TCVRegime::rRegimeNormal;

    bool operator==(const TCarvontelModeloEmpresa &) const = default;
};
