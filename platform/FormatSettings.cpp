/*
 * Builds a TFormatSettings from a QLocale. The four date and time patterns come straight from the
 * locale. Each separator is taken from those patterns or from the locale's own separator text,
 * with a fixed fallback when there is none.
 */
#include "platform/FormatSettings.h"

namespace
{
QChar FirstSeparator(const QString &format, QChar fallback)
{
    // Returns the first character that is not a letter, digit, quote or blank: "dd/MM/yyyy" gives
    // '/', "dd.MM.yy" gives '.', and "d MMMM" gives the fallback.
    for (QChar c : format) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('\'') && c != QLatin1Char(' '))
            return c;
    }
    return fallback;
}
} // namespace

TFormatSettings TFormatSettings::FromLocale(const QLocale &locale)
{
    TFormatSettings fs;
    fs.Locale = locale;
    fs.ShortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    fs.LongDateFormat = locale.dateFormat(QLocale::LongFormat);
    fs.ShortTimeFormat = locale.timeFormat(QLocale::ShortFormat);
    fs.LongTimeFormat = locale.timeFormat(QLocale::LongFormat);
    fs.DateSeparator = FirstSeparator(fs.ShortDateFormat, QLatin1Char('/'));
    fs.TimeSeparator = FirstSeparator(fs.ShortTimeFormat, QLatin1Char(':'));
    // QLocale gives these separators as text; only the first character is kept.
    fs.DecimalSeparator = locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0);
    fs.ThousandSeparator = locale.groupSeparator().isEmpty() ? QLatin1Char(',') : locale.groupSeparator().at(0);
    return fs;
}
