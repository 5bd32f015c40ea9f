#pragma once

#include "platform/Properties.h"

#include <QJsonObject>
#include <QString>
#include <memory>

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
    void DescriptografarSenhas();

    static std::unique_ptr<TNFCeUtilResources> FInstance;
};
