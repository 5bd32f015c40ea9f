/*
 * Holds the program's settings as one lazily built instance. It starts from the constructor's
 * defaults, overlays the JSON settings file in the program folder, and then deciphers the stored
 * passwords in place. Ler builds the same kind of object from a given JSON without reading the
 * file. JulgarSenhaGuardada tells whether a stored password looks enciphered.
 */
#include "app/NFCeUtil.Resources.h"

#include "app/NFCeUtil.Components.h"
#include "platform/Application.h"
#include "platform/TextFile.h"
#include "rest/KTJSON.Helper.h"

#include <QRegularExpression>
#include <algorithm>

std::unique_ptr<TNFCeUtilResources> TNFCeUtilResources::FInstance;

// The file is read only on the first call after start or after ReleaseInstance; later calls return
// the same object.
TNFCeUtilResources &TNFCeUtilResources::GetInstance()
{
    if (!FInstance) {
        // Stored only once fully built: a failure leaves nothing behind.
        std::unique_ptr<TNFCeUtilResources> built = Padroes();
        built->CarregarArquivo();
        FInstance = std::move(built);
    }
    return *FInstance;
}

void TNFCeUtilResources::ReleaseInstance()
{
    // The next GetInstance call builds the settings and reads the file again.
    FInstance.reset();
}

QString TNFCeUtilResources::AppPath()
{
    return ::AppPath();
}

QString TNFCeUtilResources::PathEmpresas()
{
    return AppPath() + QStringLiteral("Plugin/Carvontel/Conf/Empresas/");
}

QString TNFCeUtilResources::ArquivoConfiguracao()
{
    return AppPath() + QStringLiteral("Carvontel_NFCe_Premise.json");
}

// These defaults may be overwritten by the settings file, and they pass through Aplicar as well,
// so a default password is deciphered just like a stored one.
TNFCeUtilResources::TNFCeUtilResources()
{
    DatabaseHost = QStringLiteral("localhost");
    DatabasePort = 0;
    DatabaseSchema = QString();
    DatabaseAlias = QStringLiteral("CARVONTEL_PRATO");
    DatabaseUsername = QStringLiteral("sa");
    DatabasePassword = QStringLiteral("QUARTOVELAMIN");
    CarvontelCloud = QStringLiteral("https://api.zeq.com.br");
    ProxyPort = 0;
}

std::unique_ptr<TNFCeUtilResources> TNFCeUtilResources::Padroes()
{
    return std::unique_ptr<TNFCeUtilResources>(new TNFCeUtilResources());
}

QString TNFCeUtilResources::LerTextoArquivo(const QString &AArquivo)
{
    return ReadTextFileLines(AArquivo);
}

std::optional<QJsonObject> TNFCeUtilResources::LerJsonTexto(const QString &ATexto)
{
    // Empty texts and zeros are dropped before reading, so they never clear a default.
    return TKTJSONDefault::Deserializer(true)->StringToJsonObject(ATexto);
}

std::unique_ptr<TNFCeUtilResources> TNFCeUtilResources::Ler(const std::optional<QJsonObject> &AJson)
{
    std::unique_ptr<TNFCeUtilResources> settings = Padroes();
    settings->Aplicar(AJson);
    return settings;
}

void TNFCeUtilResources::CarregarArquivo()
{
    Aplicar(LerJsonTexto(LerTextoArquivo(ArquivoConfiguracao())));
}

void TNFCeUtilResources::Aplicar(const std::optional<QJsonObject> &AJson)
{
    // Without JSON the defaults stay, yet the passwords are still deciphered below.
    if (AJson)
        TKTJSONObjectHelper::ToObject(*AJson, TKTObjectRef::Of(*this), true);
    // Each call deciphers again, so Aplicar expects the passwords in their enciphered form.
    DescriptografarSenhas();
}

TNFCeUtilResources::TSenhaGuardada TNFCeUtilResources::JulgarSenhaGuardada(const QString &AGuardada)
{
    // Base64 as the cipher reads it: blanks anywhere, the padding optional.
    QString base64 = AGuardada;
    base64.removeIf([](QChar c) { return c.unicode() <= 0x20; });
    static const QRegularExpression forma(QStringLiteral("\\A[A-Za-z0-9+/]*={0,2}\\z"));
    // The digit count leaves out padding. Base64 can never end with a single leftover digit, so 5
    // digits ("abcde") give 5 % 4 = 1 and NotBase64, while "abcd==" has 4 digits and passes.
    const qsizetype digitos = base64.size() - base64.count(QLatin1Char('='));
    if (base64.isEmpty() || !forma.match(base64).hasMatch() || digitos % 4 == 1)
        return TSenhaGuardada::NotBase64;
    // The original text, blanks included, goes to the cipher, just as the stored value would.
    const QString senha = TNFCeUtilComponents::New()->Crypto()->Decrypt(AGuardada);
    // A tab is a character a password may hold (the password tool enciphers it); any other
    // control character is what text never enciphered with this cipher deciphers into.
    const bool controle = std::any_of(senha.cbegin(), senha.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control && c != QLatin1Char('\t');
    });
    return controle ? TSenhaGuardada::Control : TSenhaGuardada::Ok;
}

void TNFCeUtilResources::DescriptografarSenhas()
{
    // Empty passwords are left empty rather than deciphered.
    if (!DatabasePassword.isEmpty())
        DatabasePassword = TNFCeUtilComponents::New()->Crypto()->Decrypt(DatabasePassword);
    if (!ProxyPassword.isEmpty())
        ProxyPassword = TNFCeUtilComponents::New()->Crypto()->Decrypt(ProxyPassword);
}

QJsonObject TNFCeUtilResources::ToJSONObject() const
{
    // This and the other JSON helpers below delegate to the library's free functions applied to
    // this object.
    return ::ToJSONObject(*this);
}

QString TNFCeUtilResources::ToJSONString(bool AFormat) const
{
    return ::ToJSONString(*this, AFormat);
}

void TNFCeUtilResources::SaveToJSONFile(const QString &AFileName) const
{
    ::SaveToJSONFile(*this, AFileName);
}

void TNFCeUtilResources::FromJSONObject(const QJsonObject &AValue)
{
    ::FromJSONObject(*this, AValue);
}

void TNFCeUtilResources::FromJSONString(const QString &AValue)
{
    ::FromJSONString(*this, AValue);
}
