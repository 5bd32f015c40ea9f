#pragma once

#include "platform/DateTime.h"

#include <QString>

// The mapper's date-time texts.
class TKTDateTimeHelper
{
public:
    TKTDateTimeHelper() = delete;

    // 0 gives ""; a value without time gives yyyy-mm-dd; without date, Thh:nn:ss; else both joined
    // by "T". No fractions, no zone, separators fixed whatever the locale.
    static QString ToIso8601(TDateTime AValue);
    // By length: 9 (Thh:nn:ss), 10 (yyyy-mm-dd or yyyy/mm/dd), 19 to 29 (date, blank or "T", time,
    // the rest ignored); the wrapper texts {"$date":" and "} are removed first. Anything else, or a
    // field out of range, gives 0; a date in range that does not exist raises EConvertError.
    static TDateTime FromIso8601(const QString &AValue);
    // The platform's date-time formatting with the user's locale.
    static QString Format(TDateTime AValue, const QString &AFormat);
};
