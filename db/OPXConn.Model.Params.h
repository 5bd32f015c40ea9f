/*
 * Declares the chaining settings object. Getters return the stored fields as they are, and setters
 * store values without checking them. It must live in a shared_ptr because the setters call
 * shared_from_this. Until set, the port is 0, auto-commit is on, the engine is Firebird and the
 * strings are empty, except the application name.
 */
#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <utility>

#include "db/OPXConn.Model.Interfaces.h"
#include "platform/FormatSettings.h"

// What an owning connection configures itself from at each Connect: engine, server, port,
// database, credentials, client library, application name, auto-commit and extra driver
// parameters. Schema and format settings are kept for callers; the connection does not read them.
class TOPXConnModelParams : public IOPXConnectionParams, public std::enable_shared_from_this<TOPXConnModelParams>
{
public:
    explicit TOPXConnModelParams(const std::weak_ptr<IOPXConnection> &AConnection);
    // Returns an object already owned by a shared_ptr, as the setters' shared_from_this requires;
    // with C++17, any setter on an instance built with the plain constructor outside a shared_ptr
    // throws std::bad_weak_ptr.
    static std::shared_ptr<IOPXConnectionParams> New(const std::weak_ptr<IOPXConnection> &AConnection);

    std::shared_ptr<IOPXConnectionParams> Database(const QString &AValue) override;
    QString Database() const override { return FDatabase; }
    std::shared_ptr<IOPXConnectionParams> UserName(const QString &AValue) override;
    QString UserName() const override { return FUserName; }
    std::shared_ptr<IOPXConnectionParams> Password(const QString &AValue) override;
    QString Password() const override { return FPassword; }
    std::shared_ptr<IOPXConnectionParams> Server(const QString &AValue) override;
    QString Server() const override { return FServer; }
    std::shared_ptr<IOPXConnectionParams> Schema(const QString &AValue) override;
    QString Schema() const override { return FSchema; }
    std::shared_ptr<IOPXConnectionParams> Lib(const QString &AValue) override;
    QString Lib() const override { return FLib; }
    std::shared_ptr<IOPXConnectionParams> Port(int AValue) override;
    int Port() const override { return FPort; }
    std::shared_ptr<IOPXConnectionParams> AutoCommit(bool AValue) override;
    bool AutoCommit() const override { return FAutoCommit; }
    std::shared_ptr<IOPXConnectionParams> Driver(TOPXDriverConn AValue) override;
    TOPXDriverConn Driver() const override { return FDriver; }
    std::shared_ptr<IOPXConnectionParams> AppName(const QString &AValue) override;
    QString AppName() const override { return FAppName; }
    // Returns a copy, so changing the result leaves these settings unchanged.
    TFormatSettings FormatSettings() const override { return FFormatSettings; }
    std::shared_ptr<IOPXConnectionParams> AddParam(const QString &AName, const QString &AValue) override;
    QStringList ParamNames() const override;
    QString ParamValue(const QString &AName) const override;
    std::shared_ptr<IOPXConnection> End() override;

private:
    // Weak, so holding the owning connection here does not keep it alive.
    std::weak_ptr<IOPXConnection> FConnection;
    QString FDatabase;
    QString FUserName;
    QString FPassword;
    QString FServer;
    QString FSchema;
    QString FLib;
    // Set in the constructor from the locale, with the date and time notation overridden.
    TFormatSettings FFormatSettings;
    int FPort = 0;
    bool FAutoCommit = true;
    // Firebird, the first engine of the enumeration, is used when Driver is never called.
    TOPXDriverConn FDriver = TOPXDriverConn::opxFirebird;
    QString FAppName;
    // Extra parameters in the order first added; names compared exactly.
    QList<std::pair<QString, QString>> FParams;
};
