#pragma once

#include <QString>
#include <memory>

// The program's cipher for the passwords kept in its settings file.
class ICarvontelComponentsCrypto
{
public:
    virtual ~ICarvontelComponentsCrypto() = default;

    virtual QString Encrypt(const QString &AValue) = 0;
    virtual QString CryptoHash(const QString &AValue) = 0;
    virtual QString Decrypt(const QString &AValue) = 0;
};
