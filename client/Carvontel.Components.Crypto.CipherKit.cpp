/*
 * Enciphers and deciphers text through an RC4 cipher from the cipher kit, built once per instance
 * in the constructor with the fixed key kKey. An empty input gets an empty string back without
 * reaching the cipher. CryptoHash raises ENotImplemented.
 */
#include "client/Carvontel.Components.Crypto.CipherKit.h"

#include "client/CipherKit.DCPCryptRC4.h"
#include "platform/Exceptions.h"

namespace
{
const QString kKey = QStringLiteral("Ravimoltex738104952630");
}

TCarvontelComponentsCryptoCipherKit::TCarvontelComponentsCryptoCipherKit()
    : FCrypto(TCipherKitDCPCryptRC4::New()->Key(kKey))
{
}

// The constructor is private, so New is the only way to build one.
std::shared_ptr<ICarvontelComponentsCrypto> TCarvontelComponentsCryptoCipherKit::New()
{
    return std::shared_ptr<ICarvontelComponentsCrypto>(new TCarvontelComponentsCryptoCipherKit());
}

QString TCarvontelComponentsCryptoCipherKit::Encrypt(const QString &AValue)
{
    if (AValue.isEmpty())
        return QString();
    return FCrypto->Encrypt(AValue);
}

QString TCarvontelComponentsCryptoCipherKit::CryptoHash(const QString &)
{
    throw ENotImplemented(QStringLiteral("CryptoHash não implementado."));
}

QString TCarvontelComponentsCryptoCipherKit::Decrypt(const QString &AValue)
{
    if (AValue.isEmpty())
        return QString();
    return FCrypto->Decrypt(AValue);
}
