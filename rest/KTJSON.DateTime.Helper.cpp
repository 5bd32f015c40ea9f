/*
 * Converts TDateTime values to and from fixed texts without using the locale. Small helpers read
 * fixed-width digit fields at 1-based positions. ParseDate and ParseTime check separators and
 * ranges, and FromIso8601 picks a layout by text length before encoding. Only Format goes through
 * the user's locale.
 */
#include "rest/KTJSON.DateTime.Helper.h"

#include <QLocale>

namespace
{
// Fills the digits from the last one back, so 7 at width 2 gives "07"; width must not exceed the
// four-slot buffer.
void AppendPadded(QString &out, int value, int width)
{
    QChar digits[4];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    out.append(digits, width);
}

// Digits at 1-based positions [from, from + count); false when any is not a decimal digit.
bool Field(const QString &text, int from, int count, int &value)
{
    // Reads from index from-1 onward; callers only use positions that FromIso8601 has already
    // covered with its length check.
    value = 0;
    for (int i = from - 1; i < from - 1 + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

bool At(const QString &text, int position, char16_t c)
{
    return text[position - 1].unicode() == c;
}

struct TDateFields
{
    int Year = 0, Month = 0, Day = 0;
};

// The date fields in range (a day that does not exist is caught later, when encoding).
bool ParseDate(const QString &text, TDateFields &date)
{
    // The separator at position 5 must repeat at position 8, so "yyyy-mm/dd" is refused while
    // "yyyy/mm/dd" is accepted.
    const char16_t sep = text[4].unicode();
    if ((sep != u'-' && sep != u'/') || !At(text, 8, sep))
        return false;
    if (!Field(text, 1, 4, date.Year) || !Field(text, 6, 2, date.Month) || !Field(text, 9, 2, date.Day))
        return false;
    // Any day from 1 to 31 passes for every month; a day that does not exist in its month fails
    // only in EncodeDate.
    return date.Month >= 1 && date.Month <= 12 && date.Day >= 1 && date.Day <= 31;
}

bool ParseTime(const QString &text, int offset, TDateTime &time)
{
    // offset: 1-based position of the first hour digit
    if (!At(text, offset + 2, u':') || !At(text, offset + 5, u':'))
        return false;
    // With offset 12, the hour is at 12-13, the colons at 14 and 17, the minutes at 15-16 and the
    // seconds at 18-19.
    int h, n, s;
    if (!Field(text, offset, 2, h) || !Field(text, offset + 3, 2, n) || !Field(text, offset + 6, 2, s))
        return false;
    if (h > 23 || n > 59 || s > 59)
        return false;
    time = EncodeTime(h, n, s, 0);
    return true;
}
} // namespace

QString TKTDateTimeHelper::ToIso8601(TDateTime AValue)
{
    // Zero means no value and gives an empty text, not a date at the base day.
    if (AValue.Value == 0)
        return QString();
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(AValue, y, mo, d, h, mi, s, ms);
    const bool hasTime = TimeOf(AValue).Value != 0;
    const bool hasDate = DateOf(AValue).Value != 0;
    QString out;
    out.reserve(19);
    // Zero has already returned, so a value with no time part always gets a date, and a value with
    // no date part gets only the "T" time.
    if (hasDate || !hasTime) {
        AppendPadded(out, y, 4);
        out += QLatin1Char('-');
        AppendPadded(out, mo, 2);
        out += QLatin1Char('-');
        AppendPadded(out, d, 2);
    }
    if (hasTime) {
        out += QLatin1Char('T');
        AppendPadded(out, h, 2);
        out += QLatin1Char(':');
        AppendPadded(out, mi, 2);
        out += QLatin1Char(':');
        AppendPadded(out, s, 2);
    }
    return out;
}

TDateTime TKTDateTimeHelper::FromIso8601(const QString &AValue)
{
    QString text = AValue;
    // The wrapper pieces are removed wherever they occur in the text, not only at its ends.
    text.remove(QStringLiteral("{\"$date\":\"")).remove(QStringLiteral("\"}"));
    const qsizetype length = text.size();
    TDateFields fields;
    TDateTime time;
    if (length == 9) {
        if (!At(text, 1, u'T') || !ParseTime(text, 2, time))
            return 0.0;
        return time;
    }
    if (length == 10) {
        if (!ParseDate(text, fields))
            return 0.0;
        return EncodeDate(fields.Year, fields.Month, fields.Day);
    }
    // Only positions 1 to 19 are read, so in "yyyy-mm-ddThh:nn:ss.zzzZ" (24 characters) the
    // fraction and zone are dropped.
    if (length >= 19 && length <= 29) {
        if (!At(text, 11, u' ') && !At(text, 11, u'T'))
            return 0.0;
        if (!ParseDate(text, fields) || !ParseTime(text, 12, time))
            return 0.0;
        const TDateTime date = EncodeDate(fields.Year, fields.Month, fields.Day);
        // For a negative date the time is subtracted, so the fraction moves away from zero: date
        // -1 with time 0.25 gives -1.25.
        return date.Value >= 0 ? date.Value + time.Value : date.Value - time.Value;
    }
    return 0.0;
}

QString TKTDateTimeHelper::Format(TDateTime AValue, const QString &AFormat)
{
    return FormatDateTime(AFormat, AValue, QLocale());
}
