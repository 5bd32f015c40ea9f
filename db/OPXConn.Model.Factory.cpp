/*
 * Binds both entry points to the one connection class and the one query class, so callers see only
 * the interfaces.
 */
#include "db/OPXConn.Model.Factory.h"

#include "db/OPXConn.Model.Firedac.Connection.h"
#include "db/OPXConn.Model.Firedac.Query.h"

std::shared_ptr<IOPXConnection> NewConnection()
{
    return TOPXConnModelFiredacConnection::New();
}

std::shared_ptr<IOPXQuery> NewQuery(const std::shared_ptr<IOPXConnection> &AConnection)
{
    return TOPXConnModelFiredacQuery::New(AConnection);
}
