#pragma once

#include "client/Carvontel.Client.Padrao.h"

#include <QByteArray>
#include <QString>

// The IBPT tax-burden table of the NFC-e family.
class TCarvontelClientNFCeIBPT : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // GET "nfce/v1/ibpt?versao=<AVersao>" asking for "application/zip": the table file's bytes.
    // An empty version still sends "?versao=" with nothing after it.
    QByteArray Download(const QString &AVersao);
};
