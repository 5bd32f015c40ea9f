// The settings file's password encipherer as a user runs it, the password on standard input: what
// it prints deciphers, with the program's own cipher, to the password given.
#include "app/NFCeUtil.Components.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace
{
struct TSaida
{
    int Status = -1;
    QByteArray Out;
    QByteArray Err;
};

TSaida Cifrar(const QByteArray &AEntrada)
{
    QProcess process;
    process.start(QStringLiteral(NFCEUTIL_ENCIPHER_PASSWORD), {});
    EXPECT_TRUE(process.waitForStarted());
    process.write(AEntrada);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}
} // namespace

TEST(NFCeUtilEncipherPasswordTest, WhatItPrintsDeciphersToThePassword)
{
    const QString casos[] = {
        QStringLiteral("QUARTOVELAMIN"),
        QStringLiteral("Açúcar€ 2024 ç"),
        QStringLiteral("$ô8ï×„XßÓ"),
        QStringLiteral("with \"quotes\" and \\ back;slash}"),
    };
    const auto crypto = TNFCeUtilComponents::New()->Crypto();
    for (const QString &senha : casos) {
        for (const QByteArray &fim : {QByteArray("\n"), QByteArray("\r\n"), QByteArray()}) {
            const TSaida saida = Cifrar(senha.toUtf8() + fim);
            EXPECT_EQ(saida.Status, 0) << senha.toStdString() << ": " << saida.Err.toStdString();
            ASSERT_TRUE(saida.Out.endsWith('\n')) << senha.toStdString();
            const QString cifrada = QString::fromUtf8(saida.Out.chopped(1));
            EXPECT_NE(cifrada, senha);
            EXPECT_EQ(crypto->Decrypt(cifrada), senha);
            EXPECT_EQ(cifrada, crypto->Encrypt(senha)) << "the program's own cipher";
        }
    }
}

TEST(NFCeUtilEncipherPasswordTest, APasswordTheCipherCannotCarryIsRefused)
{
    for (const QByteArray &entrada : {QStringLiteral("Ω\n").toUtf8(), QStringLiteral("senha😀").toUtf8(), QByteArray("\n"),
                                      QByteArray()}) {
        const TSaida saida = Cifrar(entrada);
        EXPECT_NE(saida.Status, 0) << entrada.toStdString();
        EXPECT_TRUE(saida.Out.isEmpty()) << entrada.toStdString();
        EXPECT_TRUE(saida.Err.startsWith("encipher-password: ")) << saida.Err.toStdString();
    }
    EXPECT_TRUE(Cifrar(QStringLiteral("Ω").toUtf8()).Err.contains("Windows-1252"));
}
