#include "app/NFCeUtil.Resources.h"

#include "app/NFCeUtil.Components.h"
#include "platform/Application.h"
#include "platform/TextFile.h"
#include "rest/KTJSON.Helper.h"

std::unique_ptr<TNFCeUtilResources> TNFCeUtilResources::FInstance;

TNFCeUtilResources &TNFCeUtilResources::GetInstance()
{
    if (!FInstance) {
        // Stored only once fully built: a failure leaves nothing behind.
        std::unique_ptr<TNFCeUtilResources> built(new TNFCeUtilResources());
        FInstance = std::move(built);
    }
    return *FInstance;
}

void TNFCeUtilResources::ReleaseInstance()
{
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
    CarregarArquivo();
}

void TNFCeUtilResources::CarregarArquivo()
{
    const QString text = ReadTextFileLines(ArquivoConfiguracao());
    // Empty texts and zeros are dropped before reading, so they never clear a default.
    const std::optional<QJsonObject> json = TKTJSONDefault::Deserializer(true)->StringToJsonObject(text);
    if (json)
        TKTJSONObjectHelper::ToObject(*json, TKTObjectRef::Of(*this), true);
    DescriptografarSenhas();
}

void TNFCeUtilResources::DescriptografarSenhas()
{
    if (!DatabasePassword.isEmpty())
        DatabasePassword = TNFCeUtilComponents::New()->Crypto()->Decrypt(DatabasePassword);
    if (!ProxyPassword.isEmpty())
        ProxyPassword = TNFCeUtilComponents::New()->Crypto()->Decrypt(ProxyPassword);
}

QJsonObject TNFCeUtilResources::ToJSONObject() const
{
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
