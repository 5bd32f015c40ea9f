#pragma once

#include <QString>

// Shared by the JSON reader and writer: a date-time format that, when set, the writer uses
// instead of the ISO text.
class TKTJSONBase
{
public:
    virtual ~TKTJSONBase() = default;
    void DateTimeFormat(const QString &AValue) { FDateTimeFormat = AValue; }
    const QString &DateTimeFormat() const { return FDateTimeFormat; }

protected:
    QString FDateTimeFormat;
};
