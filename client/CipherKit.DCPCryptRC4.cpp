#include "client/CipherKit.DCPCryptRC4.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"

#include <QCryptographicHash>
#include <array>
#include <utility>

namespace
{
// RC4 state. Each call makes its own and wipes it afterwards, so every call starts from the
// same key stream.
class TRC4
{
public:
    explicit TRC4(const QByteArray &key)
    {
        for (int i = 0; i < 256; ++i)
            FState[i] = static_cast<quint8>(i);
        quint8 j = 0;
        for (int i = 0; i < 256; ++i) {
            j = static_cast<quint8>(j + FState[i] + static_cast<quint8>(key[i % key.size()]));
            std::swap(FState[i], FState[j]);
        }
    }
    ~TRC4()
    {
        // The state is derived from the key: don't leave it lying in freed memory.
        volatile quint8 *p = FState.data();
        for (std::size_t k = 0; k < FState.size(); ++k)
            p[k] = 0;
        FI = FJ = 0;
    }
    TRC4(const TRC4 &) = delete;
    TRC4 &operator=(const TRC4 &) = delete;

    void Apply(QByteArray &data)
    {
        for (char &c : data) {
            FI = static_cast<quint8>(FI + 1);
            FJ = static_cast<quint8>(FJ + FState[FI]);
            std::swap(FState[FI], FState[FJ]);
            c = static_cast<char>(static_cast<quint8>(c) ^ FState[static_cast<quint8>(FState[FI] + FState[FJ])]);
        }
    }

private:
    std::array<quint8, 256> FState{};
    quint8 FI = 0;
    quint8 FJ = 0;
};
} // namespace

std::shared_ptr<ICipherKit> TCipherKitDCPCryptRC4::New()
{
    return std::shared_ptr<TCipherKitDCPCryptRC4>(new TCipherKitDCPCryptRC4());
}

std::shared_ptr<ICipherKit> TCipherKitDCPCryptRC4::Key(const QString &AValue)
{
    FKey = AValue;
    return shared_from_this();
}

QByteArray TCipherKitDCPCryptRC4::Transform(const QByteArray &bytes) const
{
    if (Trim(FKey).isEmpty())
        throw Exception(QStringLiteral("Please set the Key."));
    // The whole 64-byte digest is the key (512 bits).
    QByteArray digest = QCryptographicHash::hash(AnsiEncode(FKey), QCryptographicHash::Sha512);
    TRC4 cipher(digest);
    digest.fill('\0');
    QByteArray out = bytes;
    cipher.Apply(out);
    return out;
}

QString TCipherKitDCPCryptRC4::Encrypt(const QString &AValue)
{
    if (Trim(AValue).isEmpty())
        return AValue;
    return QString::fromLatin1(Transform(AnsiEncode(AValue)).toBase64());
}

QString TCipherKitDCPCryptRC4::Decrypt(const QString &AValue)
{
    if (Trim(AValue).isEmpty())
        return AValue;
    // Text that is not Base64 is decoded leniently (stray characters skipped): it gives
    // meaningless text rather than an error.
    return AnsiDecode(Transform(QByteArray::fromBase64(AValue.toLatin1())));
}
