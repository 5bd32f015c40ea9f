#pragma once

#include "client/Carvontel.Components.Crypto.Interfaces.h"
#include "client/CipherKit.Interfaces.h"

// The program's cipher: RC4 with the program's fixed key, the key every stored password was
// enciphered with.
class TCarvontelComponentsCryptoCipherKit : public ICarvontelComponentsCrypto
{
public:
    static std::shared_ptr<ICarvontelComponentsCrypto> New();

    QString Encrypt(const QString &AValue) override;
    // No hash is offered: always raises ENotImplemented.
    QString CryptoHash(const QString &AValue) override;
    QString Decrypt(const QString &AValue) override;

private:
    TCarvontelComponentsCryptoCipherKit();

    std::shared_ptr<ICipherKit> FCrypto;
};
