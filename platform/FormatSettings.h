#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

// The platform's locale format record: the separators and the date and time patterns (in the
// pattern language of FormatDateTime) that formatting routines read. FromLocale fills it from a
// Qt locale; callers then replace the members they want fixed.
struct TFormatSettings
{
    QLocale Locale;
    QChar DateSeparator;
    QChar TimeSeparator;
    QChar DecimalSeparator;
    QChar ThousandSeparator;
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;

    static TFormatSettings FromLocale(const QLocale &locale = QLocale());
};
