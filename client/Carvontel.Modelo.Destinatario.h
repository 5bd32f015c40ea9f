#pragma once

#include "client/Carvontel.Modelo.Pessoa.h"
#include "client/Carvontel.Types.h"

// The recipient of a fiscal note; a consumer is not an ICMS taxpayer unless told otherwise.
class TCarvontelModeloDestinatario : public TCarvontelModeloPessoa
{
    Q_GADGET
    Q_PROPERTY(TCVIndicadorIE indicadorIE MEMBER indicadorIE)

public:
    TCVIndicadorIE indicadorIE = TCVIndicadorIE::ieNaoContribuinte;

    bool operator==(const TCarvontelModeloDestinatario &) const = default;
};
