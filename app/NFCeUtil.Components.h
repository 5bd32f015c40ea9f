/*
 * Declares the hub of shared services and its implementation. Holders ask it for the database
 * connection, crypto, cloud client and log, and Connection(AValue) sets the connection and returns
 * the hub for chaining. The implementation is built only through New, because that setter returns
 * shared_from_this.
 */
#pragma once

#include "app/NFCeUtil.Components.Connection.Interfaces.h"
#include "app/NFCeUtil.Components.Log.h"
#include "app/NFCeUtil.Modelo.Types.h"
#include "client/Carvontel.Components.Crypto.Interfaces.h"

#include <memory>

class TCarvontelClient;

// The utility's shared services, each made on first use and kept for the hub's life.
class INFCeUtilComponents
{
public:
    virtual ~INFCeUtilComponents() = default;
    virtual std::shared_ptr<INFCeUtilComponentsConnection> Connection() = 0;
    virtual std::shared_ptr<INFCeUtilComponents> Connection(std::shared_ptr<INFCeUtilComponentsConnection> AValue) = 0;
    virtual std::shared_ptr<ICarvontelComponentsCrypto> Crypto() = 0;
    // The one cloud client, set for the environment asked for; the hub keeps it.
    virtual TCarvontelClient &CarvontelClient(TNFCeAmbiente AAmbiente) = 0;
    virtual std::shared_ptr<INFCeUtilComponentsLog> Log() = 0;
};

class TNFCeUtilComponents final : public INFCeUtilComponents,
                                  public std::enable_shared_from_this<TNFCeUtilComponents>
{
public:
    static std::shared_ptr<INFCeUtilComponents> New();
    // Defined in the cpp, where TCarvontelClient is a complete type, since the unique_ptr member
    // must destroy it.
    ~TNFCeUtilComponents() override;

    std::shared_ptr<INFCeUtilComponentsConnection> Connection() override;
    std::shared_ptr<INFCeUtilComponents> Connection(std::shared_ptr<INFCeUtilComponentsConnection> AValue) override;
    std::shared_ptr<ICarvontelComponentsCrypto> Crypto() override;
    TCarvontelClient &CarvontelClient(TNFCeAmbiente AAmbiente) override;
    std::shared_ptr<INFCeUtilComponentsLog> Log() override;

private:
    TNFCeUtilComponents();

    std::shared_ptr<INFCeUtilComponentsConnection> FConnection;
    std::shared_ptr<ICarvontelComponentsCrypto> FCrypto;
    std::unique_ptr<TCarvontelClient> FCarvontelClient;
    std::shared_ptr<INFCeUtilComponentsLog> FLog;
};
