#pragma once

#include "platform/DateTime.h"

// A date without its time and a time without its date: the same day count as TDateTime, as
// distinct types so that an overload can tell "a date" from "a moment" (the database layer sends
// them as DATE, TIME and TIMESTAMP values). Built explicitly from a TDateTime or a double.
struct TDate : TDateTime
{
    constexpr TDate() = default;
    constexpr explicit TDate(double value)
        : TDateTime(value)
    {
    }
};
Q_DECLARE_METATYPE(TDate)

struct TTime : TDateTime
{
    constexpr TTime() = default;
    constexpr explicit TTime(double value)
        : TDateTime(value)
    {
    }
};
Q_DECLARE_METATYPE(TTime)
