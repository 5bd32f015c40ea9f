// The settings file's password encipherer as a user runs it, the password on standard input or at a
// terminal: what it prints deciphers, with the program's own cipher, to the password given.
#include "app/NFCeUtil.Components.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace
{
// The encipherer at a terminal of its own (a pseudo-terminal): it is answered AAnswers, each
// once its question has been asked; returns everything the terminal showed and the status.
std::pair<QByteArray, int> AtATerminal(const QList<QByteArray> &AAnswers)
{
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
        execl(NFCEUTIL_ENCIPHER_PASSWORD, NFCEUTIL_ENCIPHER_PASSWORD, static_cast<char *>(nullptr));
        _exit(127);
    }
    EXPECT_GT(child, 0);
    QByteArray shown;
    qsizetype asked = 0;
    qsizetype answered = 0;
    char buffer[256];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0)
            break; // EIO once the child has closed the terminal
        shown.append(buffer, n);
        // Each question ends with ": "; it is answered once it has been asked.
        while (answered < AAnswers.size() && shown.count(": ") > asked) {
            ++asked;
            const QByteArray line = AAnswers[answered++] + "\n";
            EXPECT_EQ(write(master, line.constData(), static_cast<size_t>(line.size())), line.size());
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    return {shown, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}
} // namespace

TEST(NFCeUtilEncipherPasswordTest, AtATerminalItAsksTwiceAndComparesTheAnswers)
{
    const auto crypto = TNFCeUtilComponents::New()->Crypto();
    const QString senha = QStringLiteral("Carvontel#2026");
    const QByteArray cifrada = crypto->Encrypt(senha).toUtf8();

    const auto [iguais, statusIguais] = AtATerminal({senha.toUtf8(), senha.toUtf8()});
    EXPECT_EQ(statusIguais, 0) << iguais.toStdString();
    EXPECT_TRUE(iguais.contains("Password: ")) << iguais.toStdString();
    EXPECT_TRUE(iguais.contains("Password again: ")) << iguais.toStdString();
    EXPECT_TRUE(iguais.contains(cifrada)) << iguais.toStdString();
    EXPECT_FALSE(iguais.contains(senha.toUtf8())) << "the terminal echoed the password";

    const auto [diferentes, statusDiferentes] = AtATerminal({senha.toUtf8(), QByteArrayLiteral("Carvontel#2025")});
    EXPECT_NE(statusDiferentes, 0) << diferentes.toStdString();
    EXPECT_TRUE(diferentes.contains("the two passwords differ")) << diferentes.toStdString();
    EXPECT_FALSE(diferentes.contains(cifrada)) << diferentes.toStdString();
    EXPECT_FALSE(diferentes.contains(crypto->Encrypt(QStringLiteral("Carvontel#2025")).toUtf8())) << diferentes.toStdString();
}

// What the settings check asks of the program's cipher: whether a stored text deciphers into a
// password.
TEST(NFCeUtilEncipherPasswordTest, JudgesAStoredTextWithTheProgramsCipher)
{
    const auto crypto = TNFCeUtilComponents::New()->Crypto();
    const auto judged = [](const QByteArray &AStored) {
        QProcess process;
        process.start(QStringLiteral(NFCEUTIL_ENCIPHER_PASSWORD), {QStringLiteral("--check-stored")});
        EXPECT_TRUE(process.waitForStarted());
        process.write(AStored + "\n");
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput().trimmed();
    };
    EXPECT_EQ(judged(crypto->Encrypt(QStringLiteral("Açúcar€ 2024")).toUtf8()), "ok");
    EXPECT_EQ(judged("Carvontel#2026"), "not-base64");
    EXPECT_EQ(judged("QUARTOVELAMIN"), "not-base64");
    EXPECT_EQ(judged(""), "not-base64");
    // Base64 that was never enciphered: its bytes decipher into control characters.
    EXPECT_EQ(judged(crypto->Encrypt(QStringLiteral("a\x01z")).toUtf8()), "control");
    EXPECT_EQ(judged("c2VuaGExMjM="), "control") << "\"senha123\" in Base64, never enciphered";
}
