#pragma once

#include "platform/Properties.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

// The utility's settings: built-in defaults, overlaid by the settings file
// "Carvontel_NFCe_Premise.json" in the program folder, with the stored passwords deciphered.
// One object per process, built on first use; a failed build keeps nothing, so the next use
// reads the file again.
class TNFCeUtilResources
{
    Q_GADGET
    KT_PROPERTY(QString, DatabaseHost)
    KT_PROPERTY(int, DatabasePort)
    KT_PROPERTY(QString, DatabaseSchema)
    KT_PROPERTY(QString, DatabaseAlias)
    KT_PROPERTY(QString, DatabaseUsername)
    KT_PROPERTY(QString, DatabasePassword)
    KT_PROPERTY(QString, CarvontelCloud)
    KT_PROPERTY(QString, ProxyHost)
    KT_PROPERTY(int, ProxyPort)
    KT_PROPERTY(QString, ProxyUsername)
    KT_PROPERTY(QString, ProxyPassword)

public:
    static TNFCeUtilResources &GetInstance();
    // Drops the object (at exit, and in tests); the next GetInstance builds it again.
    static void ReleaseInstance();

    // The program folder, ending with a separator.
    static QString AppPath();
    // The folder of the companies' certificates.
    static QString PathEmpresas();
    static QString ArquivoConfiguracao();

    // The steps of reading a settings file, in the program's order, for whoever must judge a file
    // exactly as the program reads it (the settings check). LerTextoArquivo: the file's text,
    // lines joined with CR LF (EFOpenError when it cannot be read). LerJsonTexto: that text as a
    // JSON object with its empty members dropped; none when it is not JSON (the program then
    // ignores the file); EInvalidCast when it is JSON but not an object. Ler: the settings built
    // from it, defaults first, the stored passwords deciphered.
    static QString LerTextoArquivo(const QString &AArquivo);
    static std::optional<QJsonObject> LerJsonTexto(const QString &ATexto);
    static std::unique_ptr<TNFCeUtilResources> Ler(const std::optional<QJsonObject> &AJson);
    // The built-in defaults, the password as stored (before deciphering).
    static std::unique_ptr<TNFCeUtilResources> Padroes();

    // What the cipher makes of a stored password: a password (Ok), text that is not Base64 at all
    // (NotBase64), or control characters (Control: text never enciphered with this cipher). The
    // cipher skips blanks and does without the "=" padding, so those still give the password.
    enum class TSenhaGuardada
    {
        Ok,
        NotBase64,
        Control
    };
    static TSenhaGuardada JulgarSenhaGuardada(const QString &AGuardada);

    QJsonObject ToJSONObject() const;
    QString ToJSONString(bool AFormat = false) const;
    void SaveToJSONFile(const QString &AFileName) const;
    void FromJSONObject(const QJsonObject &AValue);
    void FromJSONString(const QString &AValue);

    TNFCeUtilResources(const TNFCeUtilResources &) = delete;
    TNFCeUtilResources &operator=(const TNFCeUtilResources &) = delete;
    bool operator==(const TNFCeUtilResources &) const = default;

private:
    TNFCeUtilResources();
    void CarregarArquivo();
    void Aplicar(const std::optional<QJsonObject> &AJson);
    void DescriptografarSenhas();

    static std::unique_ptr<TNFCeUtilResources> FInstance;
};
