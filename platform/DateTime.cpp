/*
 * Converts between TDateTime day counts and calendar fields, Qt date and time values, and text in
 * the wall-clock and locale-pattern forms. Decoding always passes through SplitMs, so the date and
 * time of one value come from the same rounded millisecond count. Encoding and conversion from Qt
 * go through QDate Julian days offset by JulianDayOfZero; the time fraction is added for days at
 * or after zero and subtracted before it. Now() and Today() read a replaceable clock kept in a
 * function-local static.
 */
#include "platform/DateTime.h"

#include "platform/Exceptions.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace
{
// Held in a function-local static so it exists on first use, whatever the static initialization
// order; it stays empty, meaning the real clock, until SetNowFunction assigns it.
std::function<TDateTime()> &NowFunction()
{
    static std::function<TDateTime()> function;
    return function;
}

// Registers the "TDateTime" name with Qt's metatype system during this file's static
// initialization; the stored int only makes the lambda run.
const int kRegistered = [] {
    qRegisterMetaType<TDateTime>("TDateTime");
    return 0;
}();

// Rounds to the nearest millisecond, then splits into a day count truncated toward zero and a
// non-negative millisecond of day. Rounding can carry into the next day: 0.99999999999 gives day 1
// and 0 ms, and date and time both see that carry.
void SplitMs(TDateTime value, qint64 &day, qint64 &msOfDay)
{
    const qint64 total = std::llround(value.Value * double(DateTimeConst::MSecsPerDay));
    day = total / DateTimeConst::MSecsPerDay;
    // The absolute value makes a negative value's fraction count forward from its day: -1.25 is
    // -108000000 ms, so day -1 and 21600000 ms, which is 1899-12-29 06:00.
    msOfDay = std::llabs(total) % DateTimeConst::MSecsPerDay;
}
} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime &result)
{
    // QDate takes years outside 1..9999, so that range is checked here; QDate then rejects days
    // its month lacks, such as day 31 of a 30-day month.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    // Day count from the epoch: 1899-12-30 gives 0 and 1899-12-31 gives 1.
    result = double(date.toJulianDay() - DateTimeConst::JulianDayOfZero);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0
        || msec > 999)
        return false;
    // Milliseconds of the day over a day's length: 12:00:00.000 gives 43200000 / 86400000 = 0.5;
    // the largest, 23:59:59.999, still fits in an int.
    result = double(((hour * 60 + minute) * 60 + second) * 1000 + msec)
             / double(DateTimeConst::MSecsPerDay);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime result;
    if (!TryEncodeTime(hour, minute, second, msec, result))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return result;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = EncodeTime(hour, minute, second, msec);
    // Before 1899-12-30 the day count is negative and the time still counts forward.
    return date.Value >= 0 ? date.Value + time.Value : date.Value - time.Value;
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    qint64 days, ms;
    SplitMs(value, days, ms);
    const QDate date = QDate::fromJulianDay(days + DateTimeConst::JulianDayOfZero);
    year = date.year();
    month = date.month();
    day = date.day();
}

void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec)
{
    qint64 days, ms;
    SplitMs(value, days, ms);
    // Peels units off the millisecond of day: 64800000 gives 0 ms, then 64800 s gives 0 s, then
    // 1080 min gives 0 min and 18 hours.
    msec = int(ms % 1000);
    ms /= 1000;
    second = int(ms % 60);
    ms /= 60;
    minute = int(ms % 60);
    hour = int(ms / 60);
}

void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &minute,
                    int &second, int &msec)
{
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
}

TDateTime DateOf(TDateTime value)
{
    qint64 days, ms;
    SplitMs(value, days, ms);
    // The truncated day count: -1.25 gives -1, not -2, matching what DecodeDate reads.
    return double(days);
}

TDateTime TimeOf(TDateTime value)
{
    qint64 days, ms;
    SplitMs(value, days, ms);
    return double(ms) / double(DateTimeConst::MSecsPerDay);
}

TDateTime IncMinute(TDateTime value, qint64 minutes)
{
    return IncSecond(value, minutes * 60);
}

TDateTime IncSecond(TDateTime value, qint64 seconds)
{
    // A TDateTime has no zone: move it on a clock without daylight saving, so that a local
    // time that a zone skips (a midnight in Brazil's old summer time) is no problem.
    int y, mo, d, h, mi, s, ms;
    // Round trip through calendar fields: decode, add the seconds on a UTC QDateTime, read date
    // and time back and join them with the sign rule of EncodeDateTime.
    DecodeDateTime(value, y, mo, d, h, mi, s, ms);
    const QDateTime moved = QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).addSecs(seconds);
    const TDateTime date = FromQDate(moved.date());
    const TDateTime time = FromQTime(moved.time());
    return date.Value >= 0 ? date.Value + time.Value : date.Value - time.Value;
}

TDateTime IncDay(TDateTime value, int days)
{
    return value.Value + days;
}

void SetNowFunction(std::function<TDateTime()> now)
{
    NowFunction() = std::move(now);
}

TDateTime Now()
{
    // A replacement set through SetNowFunction wins; otherwise the machine's local clock is read
    // as a wall-clock reading.
    if (NowFunction())
        return NowFunction()();
    return FromQDateTime(QDateTime::currentDateTime());
}

TDateTime Today()
{
    return DateOf(Now());
}

QDateTime ToQDateTime(TDateTime value)
{
    int y, mo, d, h, mi, s, ms;
    // Zero decodes to 1899-12-30 00:00, a valid date, so the "no date" value becomes a real
    // QDateTime rather than an invalid one.
    DecodeDateTime(value, y, mo, d, h, mi, s, ms);
    return WallClockToQDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

QString LocalZoneIanaId()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    // Qt names a zone set by a rule of its own (TZ="<-03>3") by that rule, which is no zone's name;
    // and whatever the name holds goes into a statement, so only a plain one is taken.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_+\\-]*(/[A-Za-z0-9_+\\-]+)*$"));
    // Three checks: a non-empty id, the plain Area/City shape of the pattern above, and a zone Qt
    // can load; failing any one gives an empty string.
    if (id.isEmpty() || !plain.match(QString::fromLatin1(id)).hasMatch() || !QTimeZone(id).isValid())
        return QString();
    return QString::fromLatin1(id);
}

QDateTime ToLocalQDateTime(TDateTime value)
{
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(value, y, mo, d, h, mi, s, ms);
    // Unlike ToQDateTime, the fields are read in the machine's zone, so the result names an
    // instant.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

QDate ToQDate(TDateTime value)
{
    int y, mo, d;
    DecodeDate(value, y, mo, d);
    return QDate(y, mo, d);
}

TDateTime FromQDate(const QDate &value)
{
    if (!value.isValid())
        return 0.0;
    return double(value.toJulianDay() - DateTimeConst::JulianDayOfZero);
}

TDateTime FromQTime(const QTime &value)
{
    if (!value.isValid())
        return 0.0;
    return double(value.msecsSinceStartOfDay()) / double(DateTimeConst::MSecsPerDay);
}

TDateTime FromQDateTime(const QDateTime &value)
{
    // Not isValid(): a local time that the zone skips is invalid, and still the reading it shows.
    if (!value.date().isValid())
        return 0.0;
    const TDateTime date = FromQDate(value.date());
    const TDateTime time = FromQTime(value.time());
    return date.Value >= 0 ? date.Value + time.Value : date.Value - time.Value;
}

QDateTime WallClockToQDateTime(const QDate &date, const QTime &time)
{
    if (!date.isValid())
        return QDateTime();
    // A missing date gives a default, invalid QDateTime; a missing or invalid time becomes
    // midnight so the date still travels.
    return QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
}

QDateTime WallClockOf(const QDateTime &value)
{
    return WallClockToQDateTime(value.date(), value.time());
}

QString WallClockText(const QDateTime &value, QChar separator, bool withMilliseconds)
{
    const QDate date = value.date();
    if (!date.isValid())
        return QString();
    const QTime time = value.time().isValid() ? value.time() : QTime(0, 0);
    // Years before 1000 keep four digits, as every engine reads them.
    QString text = QString::number(date.year()).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-')
                   + QString::number(date.month()).rightJustified(2, QLatin1Char('0')) + QLatin1Char('-')
                   + QString::number(date.day()).rightJustified(2, QLatin1Char('0')) + separator
                   + time.toString(withMilliseconds ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
    return text;
}

bool ParseWallClock(QStringView text, QDate &date, QTime &time)
{
    // Reads fixed positions: yyyy-MM-dd at 0..9, then an optional ' ' or 'T' at 10 with hh at 11,
    // ':' at 13 and mm at 14, then optional ":ss" and an optional fraction; "yyyy-MM-dd hh:mm" is
    // read with seconds 0.
    text = text.trimmed();
    // Reads exactly count digits starting at from, failing when the text is too short or a
    // character is not a digit.
    auto number = [&](qsizetype from, qsizetype count, int &out) {
        if (from + count > text.size())
            return false;
        out = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            if (!text[i].isDigit())
                return false;
            out = out * 10 + text[i].digitValue();
        }
        return true;
    };
    int y = 0, mo = 0, d = 0;
    // The length test runs before text[4] and text[7] are read, so a short text fails instead of
    // indexing past its end.
    if (!number(0, 4, y) || text.size() < 10 || text[4] != QLatin1Char('-') || !number(5, 2, mo)
        || text[7] != QLatin1Char('-') || !number(8, 2, d))
        return false;
    const QDate parsedDate(y, mo, d);
    if (!parsedDate.isValid())
        return false;
    QTime parsedTime(0, 0);
    qsizetype at = 10;
    if (at < text.size() && (text[at] == QLatin1Char(' ') || text[at] == QLatin1Char('T'))) {
        int h = 0, mi = 0, s = 0, ms = 0;
        // number(at + 1, 2) only ensures that position at + 2 exists; the at + 3 test guards the
        // read of the ':'.
        if (!number(at + 1, 2, h) || at + 3 >= text.size() || text[at + 3] != QLatin1Char(':') || !number(at + 4, 2, mi))
            return false;
        at += 6;
        if (at < text.size() && text[at] == QLatin1Char(':')) {
            if (!number(at + 1, 2, s))
                return false;
            at += 3;
            if (at < text.size() && (text[at] == QLatin1Char('.') || text[at] == QLatin1Char(','))) {
                // Any number of digits; milliseconds rounded down, so that a day's last instant
                // stays on its day.
                int digits = 0;
                // Only the first three digits count: ".5" gives 5, which the loop below scales to
                // 500; ".123456" gives 123.
                ++at;
                while (at < text.size() && text[at].isDigit()) {
                    if (digits < 3)
                        ms = ms * 10 + text[at].digitValue();
                    ++digits;
                    ++at;
                }
                if (digits == 0)
                    return false;
                for (int k = digits; k < 3; ++k)
                    ms *= 10;
            }
        }
        // QTime rejects out-of-range fields such as hour 24 or minute 60.
        parsedTime = QTime(h, mi, s, ms);
        if (!parsedTime.isValid())
            return false;
    }
    // What may follow is a zone, "Z", "+hh", "+hhmm" or "+hh:mm", which a zone-less reading leaves
    // aside; anything else is no date-time.
    const QStringView rest = text.mid(at).trimmed();
    if (!rest.isEmpty() && rest != QLatin1String("Z")) {
        // Accepts "+03", "-0300" and "+03:00"; the offset hour goes up to 23.
        static const QRegularExpression zone(QStringLiteral("^[+-]([01][0-9]|2[0-3])(:?[0-5][0-9])?$"));
        if (!zone.match(rest).hasMatch())
            return false;
    }
    // Outputs are written only on success; a rejected text leaves date and time as they were.
    date = parsedDate;
    time = parsedTime;
    return true;
}

namespace
{
// First character that is not a letter, quote or space: "dd.MM.yyyy" gives '.'; a format of
// letters only gives the fallback.
QChar SeparatorOf(const QString &format, QChar fallback)
{
    for (QChar c : format)
        if (!c.isLetter() && c != QLatin1Char('\'') && c != QLatin1Char(' '))
            return c;
    return fallback;
}

QString Pad(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}
} // namespace

QString FormatDateTime(const QString &pattern, TDateTime value, const QLocale &locale)
{
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(value, y, mo, d, h, mi, s, ms);
    const QDate date = value.Value == 0 ? QDate(1899, 12, 30) : QDate(y, mo, d);
    const QChar dateSep = SeparatorOf(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    const QChar timeSep = SeparatorOf(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));

    QString out;
    const int n = int(pattern.size());
    bool lastWasHour = false;
    int i = 0;
    // Length of the case-insensitive run of c from i: "yyyy" gives 4, "YyY" gives 3.
    auto countRun = [&](QChar c) {
        int k = i;
        while (k < n && pattern[k].toLower() == c)
            ++k;
        return k - i;
    };
    while (i < n) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        // Text between matching quotes is copied as is; an unmatched quote takes the rest of the
        // pattern.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int k = i + 1;
            while (k < n && pattern[k] != c)
                out += pattern[k++];
            i = k + 1;
            continue;
        }
        // Tested before the letter branches, which would otherwise read the 'm' of am/pm as a
        // month and its '/' as the date separator.
        if (pattern.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += h < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (lc == QLatin1Char('y')) {
            const int run = countRun(lc);
            // One or two y's give the year modulo 100, zero-filled (1905 gives "05"); more give
            // four digits.
            out += run <= 2 ? Pad(y % 100, 2) : Pad(y, 4);
            i += run;
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            const int run = countRun(lc);
            // Only letter fields reset lastWasHour; separators, literal and quoted text leave it
            // set, so in "hh:mm" the mm still reads as minutes. A run of three or more after an
            // hour reads as a month name.
            if (lastWasHour && run <= 2)
                out += run == 1 ? QString::number(mi) : Pad(mi, 2);
            else if (run == 1)
                out += QString::number(mo);
            else if (run == 2)
                out += Pad(mo, 2);
            else if (run == 3)
                out += locale.monthName(mo, QLocale::ShortFormat);
            else
                out += locale.monthName(mo, QLocale::LongFormat);
            i += run;
            lastWasHour = false;
        } else if (lc == QLatin1Char('d')) {
            const int run = countRun(lc);
            if (run == 1)
                out += QString::number(d);
            else if (run == 2)
                out += Pad(d, 2);
            else if (run == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            i += run;
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            const int run = countRun(lc);
            out += run == 1 ? QString::number(h) : Pad(h, 2);
            i += run;
            lastWasHour = true;
        } else if (lc == QLatin1Char('n')) {
            const int run = countRun(lc);
            out += run == 1 ? QString::number(mi) : Pad(mi, 2);
            i += run;
            lastWasHour = false;
        } else if (lc == QLatin1Char('s')) {
            const int run = countRun(lc);
            out += run == 1 ? QString::number(s) : Pad(s, 2);
            i += run;
            lastWasHour = false;
        } else if (lc == QLatin1Char('z')) {
            const int run = countRun(lc);
            out += run == 1 ? QString::number(ms) : Pad(ms, 3);
            i += run;
            lastWasHour = false;
        } else if (lc == QLatin1Char('c')) {
            // Qt's short date format writes months as M, which this formatter would read as a
            // literal, so M becomes m before the recursive call; the time is appended only when
            // the value has a non-zero time of day.
            out += FormatDateTime(locale.dateFormat(QLocale::ShortFormat)
                                      .replace(QLatin1String("MM"), QLatin1String("mm"))
                                      .replace(QLatin1String("M"), QLatin1String("m")),
                                  value, locale);
            if (TimeOf(value).Value != 0)
                out += QLatin1Char(' ') + FormatDateTime(QStringLiteral("hh:nn:ss"), value, locale);
            ++i;
        } else if (c == QLatin1Char('/')) {
            // Only these two exact characters take the locale's separators; every other unmatched
            // character is copied as is.
            out += dateSep;
            ++i;
        } else if (c == QLatin1Char(':')) {
            out += timeSep;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}
