#pragma once

#include "client/Carvontel.Modelo.Endereco.h"
#include "platform/Properties.h"

#include <QString>

// A person: the issuer or recipient of a note, and the base of the company.
class TCarvontelModeloPessoa
{
    Q_GADGET
    KT_PROPERTY(QString, _id)
    KT_PROPERTY(QString, nome)
    KT_PROPERTY(QString, nomeFantasia)
    KT_PROPERTY(QString, numDocumento)
    KT_PROPERTY(QString, email)
    KT_PROPERTY(QString, dddTelefone)
    KT_PROPERTY(QString, telefone)
    Q_PROPERTY(QString inscricaoEstadual READ inscricaoEstadual WRITE setInscricaoEstadual)
    KT_PROPERTY(QString, inscricaoMunicipal)
    KT_PROPERTY(QString, inscricaoSuframa)
    KT_PROPERTY(TCarvontelModeloEndereco, endereco)

public:
    bool operator==(const TCarvontelModeloPessoa &) const = default;

    const QString &inscricaoEstadual() const { return FInscricaoEstadual; }
    // Stored without the blanks and control characters around it: registers are typed by hand
    // and compared as they stand.
    void setInscricaoEstadual(const QString &AValue);

private:
    QString FInscricaoEstadual;
};
