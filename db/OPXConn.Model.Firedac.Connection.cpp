/*
 * Implements the connection over a TOPXSqlConnection. The owning form creates the physical
 * connection, and at Connect it copies its parameters and a fresh driver link onto it. The
 * wrapping forms only switch a connection that was configured elsewhere. Connect asks the events
 * object about a failure; disconnect and the transaction calls pass straight through. Every action
 * returns the shared self for chaining, so the object must come from New.
 */
#include "db/OPXConn.Model.Firedac.Connection.h"

#include "db/OPXConn.Model.Events.h"
#include "db/OPXConn.Model.Firedac.Driver.h"
#include "db/OPXConn.Model.Params.h"
#include "platform/Format.h"

// An empty id becomes an exception here, so an empty driver name is never handed to the physical
// connection.
QString OPXFiredacDriverId(TOPXDriverConn ADriver)
{
    const QString id = OPXDriverConnDriverId(ADriver);
    if (id.isEmpty())
        throw Exception(Format("Driver Firedac not found for %s.", OPXDriverConnToString(ADriver)));
    return id;
}

TOPXConnModelFiredacConnection::TOPXConnModelFiredacConnection()
    : FOwner(true)
    , FOwnedConnection(std::make_unique<TOPXSqlConnection>())
    , FConnection(FOwnedConnection.get())
{
}

TOPXConnModelFiredacConnection::TOPXConnModelFiredacConnection(TOPXSqlConnection *AComponent)
    : FOwner(false)
    , FConnection(AComponent)
{
}

TOPXConnModelFiredacConnection::~TOPXConnModelFiredacConnection()
{
    // The physical connection goes before the driver link it reads.
    FOwnedConnection.reset();
}

// FOwner stays false although the object holds its own TOPXSqlConnection, so Connect never runs
// SetUp over the creator's settings.
TOPXConnModelFiredacConnection::TOPXConnModelFiredacConnection(const QSqlDatabase &ADatabase)
    : FOwner(false)
    , FOwnedConnection(std::make_unique<TOPXSqlConnection>(ADatabase))
    , FConnection(FOwnedConnection.get())
{
}

std::shared_ptr<IOPXConnection> TOPXConnModelFiredacConnection::New()
{
    auto connection = std::make_shared<TOPXConnModelFiredacConnection>();
    // The parameters object gets a weak reference, so it does not keep the connection alive. That
    // reference exists only after make_shared, which is why this takes two steps.
    connection->FParams = TOPXConnModelParams::New(std::weak_ptr<IOPXConnection>(connection));
    return connection;
}

// No parameters object is made here, so Params() returns an empty pointer for a wrapping
// connection. SetUp reads the parameters but runs only for owners.
std::shared_ptr<IOPXConnection> TOPXConnModelFiredacConnection::New(TOPXSqlConnection *AComponent)
{
    return std::make_shared<TOPXConnModelFiredacConnection>(AComponent);
}

std::shared_ptr<IOPXConnection> TOPXConnModelFiredacConnection::New(const QSqlDatabase &ADatabase)
{
    return std::make_shared<TOPXConnModelFiredacConnection>(ADatabase);
}

std::shared_ptr<IOPXConnectionEvents> TOPXConnModelFiredacConnection::Events()
{
    if (!FEvents)
        FEvents = TOPXConnConnectionModelEvents::New();
    return FEvents;
}

bool TOPXConnModelFiredacConnection::Connected()
{
    return FConnection && FConnection->Connected();
}

void TOPXConnModelFiredacConnection::SetUp()
{
    // Runs on every Connect of a closed owning connection, so parameter changes made while the
    // connection was closed take effect at the next Connect.
    FConnection->SetDriverName(OPXFiredacDriverId(FParams->Driver()));
    FConnection->SetParam(QStringLiteral("Database"), FParams->Database());
    FConnection->SetParam(QStringLiteral("User_Name"), FParams->UserName());
    FConnection->SetParam(QStringLiteral("Password"), FParams->Password());
    FConnection->SetParam(QStringLiteral("Server"), FParams->Server());
    FConnection->SetParam(QStringLiteral("ApplicationName"), FParams->AppName());
    FConnection->SetAutoCommit(FParams->AutoCommit());
    // A port of 0 or less sends no Port setting at all.
    if (FParams->Port() > 0)
        FConnection->SetParam(QStringLiteral("Port"), QString::number(FParams->Port()));
    for (const QString &name : FParams->ParamNames())
        FConnection->SetParam(name, FParams->ParamValue(name));

    // The old link is detached before assigning FDriver destroys it, so the connection never
    // points at a freed link. The library from the parameters then replaces the engine's usual one
    // that GetDriver set.
    FConnection->SetDriverLink(nullptr);
    FDriver = TOPXConnModelFiredacDriver::GetDriver(FParams);
    FDriver->SetVendorLib(FParams->Lib());
    FConnection->SetDriverLink(FDriver.get());
}

std::shared_ptr<IOPXConnection> TOPXConnModelFiredacConnection::Connect()
{
    auto self = shared_from_this();
    try {
        // An open connection returns at once, without SetUp.
        if (FConnection->Connected())
            return self;
        if (FOwner)
            SetUp();
        FConnection->SetConnected(true);
    } catch (const Exception &E) {
        // A handler that returns true swallows the failure, and the connection comes back closed.
        // False rethrows the original exception.
        if (!Events()->HandleException(E))
            throw;
    }
    return self;
}

std::shared_ptr<IOPXConnection> TOPXConnModelFiredacConnection::Disconnect()
{
    FConnection->SetConnected(false);
    return shared_from_this();
}

std::shared_ptr<IOPXConnection> TOPXConnModelFiredacConnection::StartTransaction()
{
    FConnection->StartTransaction();
    return shared_from_this();
}

std::shared_ptr<IOPXConnection> TOPXConnModelFiredacConnection::Commit()
{
    FConnection->Commit();
    return shared_from_this();
}

std::shared_ptr<IOPXConnection> TOPXConnModelFiredacConnection::Rollback()
{
    FConnection->Rollback();
    return shared_from_this();
}

bool TOPXConnModelFiredacConnection::InTransaction()
{
    return FConnection->InTransaction();
}
