/*
 * Each of the hub's services (connection, crypto, cloud client, log) is created at its first
 * request and returned from then on, and Connection(AValue) replaces the connection. The cloud
 * client gets the proxy once, but its environment and URLs at every request.
 */
#include "app/NFCeUtil.Components.h"

#include "app/NFCeUtil.Components.Connection.h"
#include "app/NFCeUtil.Resources.h"
#include "client/Carvontel.Client.h"
#include "client/Carvontel.Components.Crypto.CipherKit.h"

std::shared_ptr<INFCeUtilComponents> TNFCeUtilComponents::New()
{
    return std::shared_ptr<TNFCeUtilComponents>(new TNFCeUtilComponents());
}

TNFCeUtilComponents::TNFCeUtilComponents() = default;
TNFCeUtilComponents::~TNFCeUtilComponents() = default;

std::shared_ptr<INFCeUtilComponentsConnection> TNFCeUtilComponents::Connection()
{
    // This also holds after Connection(nullptr), so the next call builds the default connection
    // again.
    if (!FConnection)
        FConnection = NewComponentsConnection();
    return FConnection;
}

std::shared_ptr<INFCeUtilComponents> TNFCeUtilComponents::Connection(std::shared_ptr<INFCeUtilComponentsConnection> AValue)
{
    FConnection = std::move(AValue);
    return shared_from_this();
}

std::shared_ptr<ICarvontelComponentsCrypto> TNFCeUtilComponents::Crypto()
{
    if (!FCrypto)
        FCrypto = TCarvontelComponentsCryptoCipherKit::New();
    return FCrypto;
}

// A call with another environment changes the same kept client, so anyone still holding the
// reference from an earlier call sees the new environment.
TCarvontelClient &TNFCeUtilComponents::CarvontelClient(TNFCeAmbiente AAmbiente)
{
    const TNFCeUtilResources &settings = TNFCeUtilResources::GetInstance();
    if (!FCarvontelClient) {
        // The proxy is copied once: later changes of the settings object do not reach the client.
        FCarvontelClient = std::make_unique<TCarvontelClient>();
        FCarvontelClient->ProxyHost(settings.ProxyHost)
            .ProxyPort(settings.ProxyPort)
            .ProxyUsername(settings.ProxyUsername)
            .ProxyPassword(settings.ProxyPassword);
    }
    // The two environment types share their order: the value passes by position.
    FCarvontelClient->AmbienteNFCe(static_cast<TCVAmbiente>(static_cast<int>(AAmbiente)))
        .BaseUrl(settings.CarvontelCloud)
        .AuthUrl(settings.CarvontelCloud);
    return *FCarvontelClient;
}

std::shared_ptr<INFCeUtilComponentsLog> TNFCeUtilComponents::Log()
{
    if (!FLog)
        FLog = TNFCeUtilComponentsLog::New();
    return FLog;
}
