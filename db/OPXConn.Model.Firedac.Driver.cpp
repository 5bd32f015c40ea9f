/*
 * Builds a fresh driver link for the engine named in the parameters. It pairs the engine's driver
 * id with its Qt driver and presets that engine's usual client library. Other engines keep the
 * platform default library.
 */
#include "db/OPXConn.Model.Firedac.Driver.h"

#include "platform/Format.h"

std::unique_ptr<TOPXDriverLink> TOPXConnModelFiredacDriver::GetDriver(const std::shared_ptr<IOPXConnectionParams> &AParams)
{
    const TOPXDriverConn driver = AParams->Driver();
    const QString driverId = OPXDriverConnDriverId(driver);
    if (driverId.isEmpty())
        throw Exception(Format("Driver %s not found.", OPXDriverConnToString(driver)));
    auto link = std::make_unique<TOPXDriverLink>(driverId, OPXQtDriverOf(driver));
    switch (driver) {
    case TOPXDriverConn::opxFirebird:
        link->SetVendorLib(QStringLiteral("fbclient.dll"));
        break;
    case TOPXDriverConn::opxPostgres:
        // Postgres gets an explicitly empty library name, not the platform default.
        link->SetVendorLib(QString());
        break;
    case TOPXDriverConn::opxMySql:
        link->SetVendorLib(QStringLiteral("libmysql.dll"));
        break;
    case TOPXDriverConn::opxSQLite:
        link->SetVendorLib(QStringLiteral("sqlite3.dll"));
        break;
    default:
        // The platform's default stays.
        break;
    }
    return link;
}
