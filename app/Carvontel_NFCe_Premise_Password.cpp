// Enciphers a password for the settings file (DatabasePassword, ProxyPassword) with the cipher the
// program deciphers them with. The password is read from the terminal without echo, or as one line
// from standard input when that is not a terminal; the enciphered text goes to standard output.
// A password the cipher cannot carry is refused on standard error with status 1, nothing printed.
#include "app/NFCeUtil.Components.h"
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
bool LerSenha(std::string &ALinha)
{
    const bool terminal = isatty(STDIN_FILENO) == 1;
    termios antes{};
    if (terminal) {
        std::cerr << "Password: " << std::flush;
        tcgetattr(STDIN_FILENO, &antes);
        termios semEco = antes;
        semEco.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &semEco);
    }
    const bool lida = static_cast<bool>(std::getline(std::cin, ALinha));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes);
        std::cerr << std::endl;
    }
    if (!ALinha.empty() && ALinha.back() == '\r')
        ALinha.pop_back();
    return lida || !ALinha.empty();
}
} // namespace

int main()
{
    std::string linha;
    if (!LerSenha(linha)) {
        Recusar(QStringLiteral("no password given"));
        return 1;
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
