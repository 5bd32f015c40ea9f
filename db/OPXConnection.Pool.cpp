#include "db/OPXConnection.Pool.h"

TOPXConnectionPoolItem::TOPXConnectionPoolItem(std::shared_ptr<IOPXConnection> AConnection)
    : FConnection(std::move(AConnection))
{
    // Not virtual from here, as in any constructor: a subclass that needs more initialises itself.
    TOPXConnectionPoolItem::Initialize();
}

void TOPXConnectionPoolItem::Initialize()
{
    FRetry = 5;
    FSleep = 1000;
    FRetryCount = 0;
}

void TOPXConnectionPoolItem::SetOnLog(TOPXOnLog AValue)
{
    FOnLog = std::move(AValue);
    if (FConnection)
        FConnection->Events()->OnLog(FOnLog);
}
