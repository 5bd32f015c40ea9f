#pragma once

#include <memory>

#include "db/OPXConn.Model.Interfaces.h"

// The two callbacks of a connection: the exception handler that Connect and every query run ask
// about a failure, and the log sink.
class TOPXConnConnectionModelEvents : public IOPXConnectionEvents,
                                      public std::enable_shared_from_this<TOPXConnConnectionModelEvents>
{
public:
    static std::shared_ptr<IOPXConnectionEvents> New();

    std::shared_ptr<IOPXConnectionEvents> OnHandleException(TOPXOnHandleException AValue) override;
    TOPXOnHandleException OnHandleException() const override { return FOnHandleException; }
    std::shared_ptr<IOPXConnectionEvents> OnLog(TOPXOnLog AValue) override;
    TOPXOnLog OnLog() const override { return FOnLog; }
    bool HandleException(const Exception &E) override;
    std::shared_ptr<IOPXConnectionEvents> Log(const QString &AMessage) override;
    std::shared_ptr<IOPXConnectionEvents> Log(const QString &AFormat, const QVariantList &AArgs) override;

private:
    TOPXOnHandleException FOnHandleException;
    TOPXOnLog FOnLog;
};
