/*
 * Holds an account's consumer as plain properties. These cover its document and registrations,
 * contact details, a postal address split into fields, and six flags for withheld taxes.
 */
#pragma once

#include "client/Carvontel.Types.h"
#include "platform/Properties.h"

#include <QString>

// The consumer of an account, with the withholdings that apply to the services sold to it.
class TCarvontelModeloContaConsumidor
{
    // Q_GADGET gives the class a static meta-object without deriving from QObject, so instances
    // stay copyable values.
    Q_GADGET
    KT_PROPERTY(TCVTipoDocumento, tipoDocumento)
    KT_PROPERTY(QString, numDocumento)
    KT_PROPERTY(QString, nome)
    KT_PROPERTY(QString, inscricaoEstadual)
    KT_PROPERTY(QString, inscricaoMunicipal)
    KT_PROPERTY(QString, email)
    KT_PROPERTY(QString, ddd)
    KT_PROPERTY(QString, numeroTelefone)
    KT_PROPERTY(QString, codigoOutrosSistemas)
    KT_PROPERTY(QString, cep)
    KT_PROPERTY(TCVTipoLogradouro, tipoLogradouro)
    KT_PROPERTY(QString, logradouro)
    KT_PROPERTY(QString, bairro)
    KT_PROPERTY(QString, codigoCidade)
    KT_PROPERTY(QString, descricaoCidade)
    KT_PROPERTY(QString, complemento)
    KT_PROPERTY(QString, uf)
    KT_PROPERTY(QString, numero)
    KT_PROPERTY(QString, nomePais)
    KT_PROPERTY(QString, codigoBCB)
    KT_PROPERTY(bool, retencaoIss)
    KT_PROPERTY(bool, retencaoFederal)
    KT_PROPERTY(bool, retencaoIRRF)
    KT_PROPERTY(bool, retencaoCSLL)
    KT_PROPERTY(bool, retencaoPIS)
    KT_PROPERTY(bool, retencaoCOFINS)

public:
    // The defaulted comparison checks every data member, so a member added later joins equality
    // with no further code.
    bool operator==(const TCarvontelModeloContaConsumidor &) const = default;
};
