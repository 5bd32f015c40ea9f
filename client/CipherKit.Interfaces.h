#pragma once

#include <QString>
#include <memory>

// A small text cipher with a settable key: clear text in, Base64 cipher text out, and back.
class ICipherKit
{
public:
    virtual ~ICipherKit() = default;

    virtual std::shared_ptr<ICipherKit> Key(const QString &AValue) = 0;
    virtual QString Encrypt(const QString &AValue) = 0;
    virtual QString Decrypt(const QString &AValue) = 0;
};
