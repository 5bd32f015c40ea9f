#pragma once

#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// A certificate file to upload: the file's name, its password and its bytes in Base64.
class TCarvontelModeloCertificadoDigital
{
    Q_GADGET
    KT_PROPERTY(QString, fileName)
    KT_PROPERTY(QString, password)
    KT_PROPERTY(QString, certificado)

public:
    bool operator==(const TCarvontelModeloCertificadoDigital &) const = default;

    // certificado := the Base64 of the file named by fileName; a missing file raises
    // EFileNotFoundException.
    void ToBase64();
    // Writes the decoded certificado to AFileName, creating its folder with every missing parent.
    // AFileName must name a folder: a bare file name raises EInOutError before anything is written.
    void SaveToFile(const QString &AFileName) const;
};

// A company's certificate as the service returns it: the file in Base64 with its password and
// the facts read from it.
class TCarvontelModeloInfoCertificado
{
    Q_GADGET
    KT_PROPERTY(QString, password)
    KT_PROPERTY(TDateTime, dataValidade)
    KT_PROPERTY(QString, numeroSerie)
    KT_PROPERTY(QString, razaoSocial)
    KT_PROPERTY(QString, cnpj)
    KT_PROPERTY(QString, emissor)
    KT_PROPERTY(int, diasParaVencimento)
    KT_PROPERTY(bool, vencido)
    KT_PROPERTY(QString, certificado)

public:
    bool operator==(const TCarvontelModeloInfoCertificado &) const = default;
};
