// Enciphers a password for the settings file (DatabasePassword, ProxyPassword) with the cipher the
// program deciphers them with. The password is read from the terminal without echo, or as one line
// from standard input when that is not a terminal; the enciphered text goes to standard output.
// A password the cipher cannot carry is refused on standard error with status 1, nothing printed.
// At a terminal the password is asked for twice, and two different answers are refused.
//
// With --check-stored it judges a stored (enciphered) text instead, read as one line from standard
// input, with the same cipher the program deciphers it with, and prints one word: "ok" when it
// deciphers into a password, "not-base64" when it is not Base64 at all, "control" when it
// deciphers into control characters (text that was never enciphered with this cipher). Blanks
// inside it and a missing "=" padding are read as the program reads them: they change nothing.
#include "app/NFCeUtil.Components.h"
#include "app/NFCeUtil.Resources.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

#include <QString>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace
{
void Recusar(const QString &AMotivo)
{
    std::cerr << "encipher-password: " << AMotivo.toStdString() << std::endl;
}

// One line of standard input, without its line end; the terminal does not echo it.
bool LerSenha(std::string &ALinha, const char *APergunta = "Password: ")
{
    const bool terminal = isatty(STDIN_FILENO) == 1;
    termios antes{};
    if (terminal) {
        // Echo goes off before the question is asked, so that nothing typed after it shows.
        tcgetattr(STDIN_FILENO, &antes);
        termios semEco = antes;
        semEco.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &semEco);
        std::cerr << APergunta << std::flush;
    }
    const bool lida = static_cast<bool>(std::getline(std::cin, ALinha));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &antes);
        std::cerr << std::endl;
    }
    if (!ALinha.empty() && ALinha.back() == '\r')
        ALinha.pop_back();
    return lida || !ALinha.empty();
}

int JulgarGuardada()
{
    std::string linha;
    LerSenha(linha);
    try {
        switch (TNFCeUtilResources::JulgarSenhaGuardada(QString::fromUtf8(linha))) {
        case TNFCeUtilResources::TSenhaGuardada::Ok:
            std::cout << "ok" << std::endl;
            break;
        case TNFCeUtilResources::TSenhaGuardada::NotBase64:
            std::cout << "not-base64" << std::endl;
            break;
        case TNFCeUtilResources::TSenhaGuardada::Control:
            std::cout << "control" << std::endl;
            break;
        }
    } catch (const Exception &e) {
        Recusar(e.Message());
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::string(argv[1]) == "--check-stored")
        return JulgarGuardada();
    if (argc > 1) {
        Recusar(QStringLiteral("usage: encipher-password (the password on the terminal or on standard input)"));
        return 2;
    }
    std::string linha;
    if (!LerSenha(linha)) {
        Recusar(QStringLiteral("no password given"));
        return 1;
    }
    if (isatty(STDIN_FILENO) == 1) {
        std::string repetida;
        if (!LerSenha(repetida, "Password again: ") || repetida != linha) {
            Recusar(QStringLiteral("the two passwords differ: nothing enciphered"));
            return 1;
        }
    }
    const QString senha = QString::fromUtf8(linha);
    if (senha.isEmpty()) {
        Recusar(QStringLiteral("an empty password cannot be stored: the program would use its default"));
        return 1;
    }
    // The cipher works on Windows-1252 bytes: a character outside it would come back as "?".
    if (AnsiDecode(AnsiEncode(senha)) != senha) {
        Recusar(QStringLiteral("the password holds a character outside Windows-1252, which the stored "
                               "password cannot carry"));
        return 1;
    }
    try {
        const std::shared_ptr<ICarvontelComponentsCrypto> crypto = TNFCeUtilComponents::New()->Crypto();
        const QString cifrada = crypto->Encrypt(senha);
        if (crypto->Decrypt(cifrada) != senha) {
            Recusar(QStringLiteral("the password does not come back whole from its enciphered form"));
            return 1;
        }
        std::cout << cifrada.toStdString() << std::endl;
    } catch (const Exception &e) {
        Recusar(e.Message());
        return 1;
    }
    return 0;
}
