/*
 * Holds a connection's settings as plain fields behind chaining setters. Each setter returns this
 * object through shared_from_this, so every instance must be owned by a shared_ptr, as New
 * ensures. The owning connection is held weakly, and End hands it back locked. Format settings
 * start from the current locale and are then switched to database notation for dates and times.
 * The application name defaults to the program's file name.
 */
#include "db/OPXConn.Model.Params.h"

#include "platform/Application.h"

TOPXConnModelParams::TOPXConnModelParams(const std::weak_ptr<IOPXConnection> &AConnection)
    : FConnection(AConnection)
    , FFormatSettings(TFormatSettings::FromLocale(QLocale()))
    , FAppName(AppFileName())
{
    // Dates and times in the databases' own notation, whatever the user's locale writes.
    FFormatSettings.DateSeparator = QLatin1Char('-');
    FFormatSettings.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    FFormatSettings.TimeSeparator = QLatin1Char(':');
    // Short times drop the seconds (hh:mm) and long times keep them (hh:mm:ss); in Qt formats
    // without AP, hh is a 24-hour hour.
    FFormatSettings.ShortTimeFormat = QStringLiteral("hh:mm");
    FFormatSettings.LongTimeFormat = QStringLiteral("hh:mm:ss");
}

std::shared_ptr<IOPXConnectionParams> TOPXConnModelParams::New(const std::weak_ptr<IOPXConnection> &AConnection)
{
    return std::make_shared<TOPXConnModelParams>(AConnection);
}

std::shared_ptr<IOPXConnectionParams> TOPXConnModelParams::Database(const QString &AValue)
{
    FDatabase = AValue;
    return shared_from_this();
}

std::shared_ptr<IOPXConnectionParams> TOPXConnModelParams::UserName(const QString &AValue)
{
    FUserName = AValue;
    return shared_from_this();
}

std::shared_ptr<IOPXConnectionParams> TOPXConnModelParams::Password(const QString &AValue)
{
    FPassword = AValue;
    return shared_from_this();
}

std::shared_ptr<IOPXConnectionParams> TOPXConnModelParams::Server(const QString &AValue)
{
    FServer = AValue;
    return shared_from_this();
}

std::shared_ptr<IOPXConnectionParams> TOPXConnModelParams::Schema(const QString &AValue)
{
    FSchema = AValue;
    return shared_from_this();
}

std::shared_ptr<IOPXConnectionParams> TOPXConnModelParams::Lib(const QString &AValue)
{
    FLib = AValue;
    return shared_from_this();
}

std::shared_ptr<IOPXConnectionParams> TOPXConnModelParams::Port(int AValue)
{
    FPort = AValue;
    return shared_from_this();
}

std::shared_ptr<IOPXConnectionParams> TOPXConnModelParams::AutoCommit(bool AValue)
{
    FAutoCommit = AValue;
    return shared_from_this();
}

std::shared_ptr<IOPXConnectionParams> TOPXConnModelParams::Driver(TOPXDriverConn AValue)
{
    FDriver = AValue;
    return shared_from_this();
}

std::shared_ptr<IOPXConnectionParams> TOPXConnModelParams::AppName(const QString &AValue)
{
    FAppName = AValue;
    return shared_from_this();
}

std::shared_ptr<IOPXConnectionParams> TOPXConnModelParams::AddParam(const QString &AName, const QString &AValue)
{
    // A name that is already present keeps its first position and only its value is replaced.
    // Names match exactly, so 'Role' and 'role' are stored as two entries.
    for (auto &entry : FParams) {
        if (entry.first == AName) {
            entry.second = AValue;
            return shared_from_this();
        }
    }
    FParams.append({AName, AValue});
    return shared_from_this();
}

QStringList TOPXConnModelParams::ParamNames() const
{
    QStringList names;
    for (const auto &entry : FParams)
        names << entry.first;
    return names;
}

// An absent name gives an empty string, which cannot be told apart from a value stored as empty.
QString TOPXConnModelParams::ParamValue(const QString &AName) const
{
    for (const auto &entry : FParams) {
        if (entry.first == AName)
            return entry.second;
    }
    return {};
}

std::shared_ptr<IOPXConnection> TOPXConnModelParams::End()
{
    // Empty once the connection has been destroyed, because these params never keep it alive.
    return FConnection.lock();
}
