/*
 * Fixes the behaviour of the RC4 cipher kit and of the program's crypto component that uses it.
 * Known pairs of clear and cipher text check both directions, and check that repeated calls on one
 * kit give the same cipher. Other tests cover blank text, blank keys, replacing the key through
 * the chaining Key setter, characters outside the ANSI code page, input that is not Base64, and
 * CryptoHash raising ENotImplemented. The shared abc/BNZK pair ties the component to a kit keyed
 * with kProgramKey.
 */
#include "client/Carvontel.Components.Crypto.CipherKit.h"
#include "client/CipherKit.DCPCryptRC4.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

namespace
{
const QString kProgramKey = QStringLiteral("Ravimoltex738104952630");

// Returns the message of an Exception raised by call, or a marker text when nothing is raised, so
// a test can check the message with one EXPECT_EQ; exceptions of other types propagate.
QString MessageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}
} // namespace

// Cipher texts as the stored settings files hold them (RC4 keyed by the SHA-512 of the key in
// Windows-1252, then Base64): any change of a byte makes stored passwords unreadable.
TEST(CipherKitTest, KnownCipherTexts)
{
    struct Case
    {
        QString key;
        QString clear;
        QString cipher;
    };
    // The rows cover plain ASCII, digits and punctuation, accented letters with the euro sign, a
    // key with an accented letter, and leading and trailing spaces. The space-padded rows show
    // that text which is not blank is ciphered as given, spaces included.
    const Case cases[] = {
        {kProgramKey, "abc", "BNZK"},
        {kProgramKey, "Senha@Forte 2024", "NtFHy1OAMrOp0B92GfwlBw=="},
        {kProgramKey, QStringLiteral("Ação€ só"), "JFPKzLLgBy8="},
        {kProgramKey, " abc ", "RdVLwBI="},
        {QStringLiteral("chave-é"), " x", "+kM="},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clear.toStdString());
        // Key returns the kit itself, so New()->Key(...) yields a kit ready for use.
        auto kit = TCipherKitDCPCryptRC4::New()->Key(c.key);
        EXPECT_EQ(kit->Encrypt(c.clear), c.cipher);
        EXPECT_EQ(kit->Decrypt(c.cipher), c.clear);
        // Every call starts from the same key stream.
        EXPECT_EQ(kit->Encrypt(c.clear), c.cipher);
    }
}

TEST(CipherKitTest, ProgramComponentUsesTheProgramKey)
{
    auto crypto = TCarvontelComponentsCryptoCipherKit::New();
    EXPECT_EQ(crypto->Encrypt(QStringLiteral("abc")), QStringLiteral("BNZK"));
    EXPECT_EQ(crypto->Decrypt(QStringLiteral("BNZK")), QStringLiteral("abc"));
    // Empty text passes through both directions unchanged.
    EXPECT_EQ(crypto->Encrypt(QString()), QString());
    EXPECT_EQ(crypto->Decrypt(QString()), QString());
    // The message is compared exactly, Portuguese accent included; an empty argument raises the
    // same ENotImplemented.
    EXPECT_EQ(MessageOf([&] { crypto->CryptoHash(QStringLiteral("abc")); }),
              QStringLiteral("CryptoHash não implementado."));
    EXPECT_THROW(crypto->CryptoHash(QString()), ENotImplemented);
}

TEST(CipherKitTest, BlankTextIsReturnedUnchangedEvenWithoutKey)
{
    auto kit = TCipherKitDCPCryptRC4::New();
    // Blank means empty or whitespace only. Such text comes back unchanged even though this kit
    // has no key, so the blank check must come before the key check.
    for (const QString &blank : {QString(), QStringLiteral("   "), QStringLiteral("\t\r\n")}) {
        EXPECT_EQ(kit->Encrypt(blank), blank);
        EXPECT_EQ(kit->Decrypt(blank), blank);
    }
}

TEST(CipherKitTest, BlankKeyFails)
{
    // A key of only whitespace counts as unset, just like an empty one.
    for (const QString &key : {QString(), QStringLiteral("  \t ")}) {
        auto kit = TCipherKitDCPCryptRC4::New()->Key(key);
        EXPECT_EQ(MessageOf([&] { kit->Encrypt(QStringLiteral("abc")); }), QStringLiteral("Please set the Key."));
        EXPECT_EQ(MessageOf([&] { kit->Decrypt(QStringLiteral("BNZK")); }), QStringLiteral("Please set the Key."));
    }
}

TEST(CipherKitTest, KeyChainsAndReplacesTheKey)
{
    auto kit = TCipherKitDCPCryptRC4::New();
    // Comparing the raw pointers proves that Key returns the same kit and not a copy.
    EXPECT_EQ(kit->Key(QStringLiteral("other")).get(), kit.get());
    EXPECT_NE(kit->Encrypt(QStringLiteral("abc")), QStringLiteral("BNZK"));
    kit->Key(kProgramKey);
    EXPECT_EQ(kit->Encrypt(QStringLiteral("abc")), QStringLiteral("BNZK"));
}

TEST(CipherKitTest, TextOutsideTheAnsiCodePageDoesNotComeBack)
{
    auto crypto = TCarvontelComponentsCryptoCipherKit::New();
    const QString text = QStringLiteral("senha日本");
    const QString back = crypto->Decrypt(crypto->Encrypt(text));
    EXPECT_EQ(back, QStringLiteral("senha??"));
}

TEST(CipherKitTest, DecipheringNonBase64DoesNotRaise)
{
    auto crypto = TCarvontelComponentsCryptoCipherKit::New();
    // Only the absence of an exception is checked; the deciphered text is left unchecked.
    EXPECT_NO_THROW(crypto->Decrypt(QStringLiteral("não é base64 !!")));
}
