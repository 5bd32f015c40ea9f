#pragma once

#include <memory>

#include "db/OPXConn.Model.Interfaces.h"

// A connection prepared for a pool, with its retry settings and a log callback that becomes the
// connection's log sink.
class TOPXConnectionPoolItem
{
public:
    explicit TOPXConnectionPoolItem(std::shared_ptr<IOPXConnection> AConnection = nullptr);
    virtual ~TOPXConnectionPoolItem() = default;

    const std::shared_ptr<IOPXConnection> &Connection() const { return FConnection; }

    const TOPXOnLog &OnLog() const { return FOnLog; }
    // Stores the callback and, when a connection is attached, makes it that connection's log
    // sink. Without a connection the callback is only kept.
    void SetOnLog(TOPXOnLog AValue);

    int Retry() const { return FRetry; }
    int RetryCount() const { return FRetryCount; }
    bool IsHandledError() const { return FIsHandledError; }
    // Pause between retries, in milliseconds.
    int Sleep() const { return FSleep; }

protected:
    virtual void Initialize();

private:
    std::shared_ptr<IOPXConnection> FConnection;
    int FRetry = 0;
    int FRetryCount = 0;
    bool FIsHandledError = false;
    int FSleep = 0;
    TOPXOnLog FOnLog;
};
