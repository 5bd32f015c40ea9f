#pragma once

#include <memory>

#include "db/OPXConn.Model.Interfaces.h"
#include "db/OPXConn.SqlConnection.h"

// One connection class for every engine. An owning connection creates its physical connection
// and configures it from its parameters at each Connect that finds it closed; a wrapping
// connection only switches a physical connection that its creator configured and owns: a
// TOPXSqlConnection, or a Qt SQL connection opened by other code. Either is reopened with its own
// settings when Connect finds its link closed (after a lost link, for instance).
class TOPXConnModelFiredacConnection : public IOPXConnection,
                                       public std::enable_shared_from_this<TOPXConnModelFiredacConnection>
{
public:
    // Use New: the parameters object needs the connection's own reference.
    TOPXConnModelFiredacConnection();
    explicit TOPXConnModelFiredacConnection(TOPXSqlConnection *AComponent);
    explicit TOPXConnModelFiredacConnection(const QSqlDatabase &ADatabase);
    ~TOPXConnModelFiredacConnection() override;

    static std::shared_ptr<IOPXConnection> New();
    static std::shared_ptr<IOPXConnection> New(TOPXSqlConnection *AComponent);
    // Wraps a Qt SQL connection that its creator configured (and may have opened); it stays the
    // creator's: registered and as it is when the wrapper dies.
    static std::shared_ptr<IOPXConnection> New(const QSqlDatabase &ADatabase);

    std::shared_ptr<IOPXConnectionEvents> Events() override;
    TOPXSqlConnection *Component() override { return FConnection; }
    TOPXSqlConnection *Connection() override { return FConnection; }
    std::shared_ptr<IOPXConnectionParams> Params() override { return FParams; }
    bool Connected() override;
    std::shared_ptr<IOPXConnection> Connect() override;
    std::shared_ptr<IOPXConnection> Disconnect() override;
    std::shared_ptr<IOPXConnection> StartTransaction() override;
    std::shared_ptr<IOPXConnection> Commit() override;
    std::shared_ptr<IOPXConnection> Rollback() override;
    bool InTransaction() override;

    // The driver link of the last set-up; empty before the first Connect.
    const TOPXDriverLink *DriverLink() const { return FDriver.get(); }

private:
    void SetUp();

    bool FOwner;
    std::shared_ptr<IOPXConnectionEvents> FEvents;
    std::unique_ptr<TOPXSqlConnection> FOwnedConnection;
    TOPXSqlConnection *FConnection;
    std::unique_ptr<TOPXDriverLink> FDriver;
    std::shared_ptr<IOPXConnectionParams> FParams;
};

// The driver id that names the engine to the physical connection. Raises
// "Driver Firedac not found for %s." for a value outside the enumeration.
QString OPXFiredacDriverId(TOPXDriverConn ADriver);
