#pragma once

#include "client/CipherKit.Interfaces.h"

#include <QByteArray>

// RC4 keyed by the SHA-512 digest of the key text (in the ANSI code page), cipher text in Base64.
// The format is the one of the passwords already stored in settings files, so every byte of it
// is fixed: the same text and key always give the same cipher text.
class TCipherKitDCPCryptRC4 : public ICipherKit, public std::enable_shared_from_this<TCipherKitDCPCryptRC4>
{
public:
    static std::shared_ptr<ICipherKit> New();

    std::shared_ptr<ICipherKit> Key(const QString &AValue) override;
    QString Encrypt(const QString &AValue) override;
    QString Decrypt(const QString &AValue) override;

private:
    TCipherKitDCPCryptRC4() = default;

    // A fresh cipher run over the bytes: RC4 is symmetric, so this enciphers and deciphers.
    QByteArray Transform(const QByteArray &bytes) const;

    QString FKey;
};
