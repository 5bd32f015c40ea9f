#pragma once

#include <memory>

#include "db/OPXConn.Model.Interfaces.h"
#include "db/OPXConn.SqlConnection.h"

// Makes an engine's physical driver available: the driver link for the engine of a parameters
// object, naming the engine's usual client library.
class TOPXConnModelFiredacDriver
{
public:
    TOPXConnModelFiredacDriver() = delete;

    // The caller owns the link. Raises "Driver %s not found." for a value outside the enumeration.
    static std::unique_ptr<TOPXDriverLink> GetDriver(const std::shared_ptr<IOPXConnectionParams> &AParams);
};
