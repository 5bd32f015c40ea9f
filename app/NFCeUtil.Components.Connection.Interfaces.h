#pragma once

#include "app/NFCeUtil.Components.Log.h"
#include "db/OPXConn.Model.Interfaces.h"

#include <memory>

// The utility's database connection, opened on first use from the settings and reopened when
// it has dropped.
class INFCeUtilComponentsConnection
{
public:
    virtual ~INFCeUtilComponentsConnection() = default;
    virtual std::shared_ptr<INFCeUtilComponentsConnection> OnLog(TNFCeUtilOnLog AValue) = 0;
    virtual std::shared_ptr<IOPXConnection> Connection() = 0;
    // A new query on the open connection, one per call.
    virtual std::shared_ptr<IOPXQuery> Query() = 0;
};
