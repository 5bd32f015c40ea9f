/*
 * Stores two optional callbacks and forwards to them. HandleException answers false when no
 * handler is set, so the callers that ask it rethrow. Log drops the message when no sink is set.
 * Each setter and each Log returns the object itself, so calls chain; this needs the object to be
 * held by a shared_ptr, as New makes it.
 */
#include "db/OPXConn.Model.Events.h"

#include "platform/Format.h"

std::shared_ptr<IOPXConnectionEvents> TOPXConnConnectionModelEvents::New()
{
    return std::make_shared<TOPXConnConnectionModelEvents>();
}

std::shared_ptr<IOPXConnectionEvents> TOPXConnConnectionModelEvents::OnHandleException(TOPXOnHandleException AValue)
{
    FOnHandleException = std::move(AValue);
    return shared_from_this();
}

std::shared_ptr<IOPXConnectionEvents> TOPXConnConnectionModelEvents::OnLog(TOPXOnLog AValue)
{
    FOnLog = std::move(AValue);
    return shared_from_this();
}

bool TOPXConnConnectionModelEvents::HandleException(const Exception &E)
{
    // An empty handler counts as "not handled". Connect and the query runs then rethrow the
    // original exception.
    return FOnHandleException ? FOnHandleException(E) : false;
}

std::shared_ptr<IOPXConnectionEvents> TOPXConnConnectionModelEvents::Log(const QString &AMessage)
{
    if (FOnLog)
        FOnLog(AMessage);
    return shared_from_this();
}

std::shared_ptr<IOPXConnectionEvents> TOPXConnConnectionModelEvents::Log(const QString &AFormat, const QVariantList &AArgs)
{
    QString message;
    try {
        // The list is formatted before the one-argument Log is called, and only that overload
        // reaches the sink.
        message = FormatList(AFormat, AArgs);
    } catch (const std::exception &) {
        // A format that does not fit its arguments is logged as it stands.
        message = AFormat;
    }
    return Log(message);
}
