#pragma once

#include "client/Carvontel.Types.h"

#include <QString>

class TCarvontelClient;

// The printable receipt text of an NFC-e, and the settings of the receipt printer it is meant
// for. The settings are kept for the caller (the library itself prints nothing).
class TCarvontelClientProdutoImpressaoCupom
{
public:
    // AParent: the root client, not owned.
    explicit TCarvontelClientProdutoImpressaoCupom(TCarvontelClient *AParent);
    TCarvontelClientProdutoImpressaoCupom(const TCarvontelClientProdutoImpressaoCupom &) = delete;
    TCarvontelClientProdutoImpressaoCupom &operator=(const TCarvontelClientProdutoImpressaoCupom &) = delete;

    TCVModeloImpressora Modelo() const { return FModelo; }
    TCarvontelClientProdutoImpressaoCupom &Modelo(TCVModeloImpressora AValue);
    QString Porta() const { return FPorta; }
    TCarvontelClientProdutoImpressaoCupom &Porta(const QString &AValue);
    bool CortaPapel() const { return FCortaPapel; }
    TCarvontelClientProdutoImpressaoCupom &CortaPapel(bool AValue);

    // The receipt text of the NFC-e of AChave, from the NFC-e note client. A failure keeps its
    // kind (and, for an answer of the service, its status and body) and gets the message
    // "Erro ao buscar cupom da nota <key>: <message>.".
    QString ImprimirCupom(const QString &AChave);

private:
    TCarvontelClient *FParent;
    TCVModeloImpressora FModelo = TCVModeloImpressora::miBematech;
    QString FPorta = QStringLiteral("USB");
    bool FCortaPapel = true;
};
