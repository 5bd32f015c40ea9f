#pragma once

#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QList>
#include <QString>
#include <QStringList>

// One recipient of an e-mail.
class TCarvontelModeloEmailDestinatario
{
    Q_GADGET
    KT_PROPERTY(QString, nome)
    KT_PROPERTY(QString, email)

public:
    bool operator==(const TCarvontelModeloEmailDestinatario &) const = default;
};

// A request to send documents by e-mail: a period or a list of documents, and the message.
//
// numeroNFSe and chaveEletronica are two names of one list (NFS-e are picked by number, the other
// documents by access key): setting either sets both, and both are written with the same values.
class TCarvontelModeloEmail
{
    Q_GADGET
    KT_PROPERTY(TDateTime, dataEmissaoInicio)
    KT_PROPERTY(TDateTime, dataEmissaoFim)
    KT_PROPERTY(bool, enviarPeriodoCompleto)
    Q_PROPERTY(QStringList numeroNFSe READ numeroNFSe WRITE setNumeroNFSe)
    Q_PROPERTY(QStringList chaveEletronica READ chaveEletronica WRITE setChaveEletronica)
    KT_PROPERTY(QString, remetente)
    KT_PROPERTY(QString, assunto)
    KT_PROPERTY(QString, texto)
    KT_PROPERTY(QList<TCarvontelModeloEmailDestinatario>, destinatarios)
    KT_PROPERTY(QList<TCarvontelModeloEmailDestinatario>, destinatariosCc)
    KT_PROPERTY(QList<TCarvontelModeloEmailDestinatario>, destinatariosBcc)

public:
    bool operator==(const TCarvontelModeloEmail &) const = default;

    const QStringList &numeroNFSe() const { return FDocumentos; }
    void setNumeroNFSe(const QStringList &AValue) { FDocumentos = AValue; }
    const QStringList &chaveEletronica() const { return FDocumentos; }
    void setChaveEletronica(const QStringList &AValue) { FDocumentos = AValue; }

    // Each appends one recipient and returns the e-mail itself, so that calls chain.
    TCarvontelModeloEmail &AddDestinatario(const QString &AEmail, const QString &AName);
    TCarvontelModeloEmail &AddDestinatarioCc(const QString &AEmail, const QString &AName);
    TCarvontelModeloEmail &AddDestinatarioBcc(const QString &AEmail, const QString &AName);

private:
    QStringList FDocumentos;
};
