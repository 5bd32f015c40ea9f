#pragma once

// The process's local time zone set for a scope (TZ), and the one before put back at its end.
// For a test that needs one particular zone, whatever zone the suite runs in.

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *AZone)
        : FHad(qEnvironmentVariableIsSet("TZ"))
        , FOld(qgetenv("TZ"))
    {
        qputenv("TZ", AZone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (FHad)
            qputenv("TZ", FOld);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool FHad;
    QByteArray FOld;
};
