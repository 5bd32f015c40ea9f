#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <functional>

// A moment as the number of days since 1899-12-30, the fraction being the time of day; 0 is
// "no date". It is its own type (not a typedef of double) so that reflection and QVariant tell a
// date property from a plain float. It converts to and from double implicitly, like the number it is.
struct TDateTime
{
    double Value = 0;

    constexpr TDateTime() = default;
    constexpr TDateTime(double value) // NOLINT(google-explicit-constructor)
        : Value(value)
    {
    }
    constexpr operator double() const { return Value; } // NOLINT(google-explicit-constructor)
};
Q_DECLARE_METATYPE(TDateTime)

namespace DateTimeConst
{
inline constexpr qint64 MSecsPerDay = 86400000;
inline constexpr qint64 JulianDayOfZero = 2415019; // QDate(1899, 12, 30).toJulianDay()
}

// Encoding raises EConvertError with the platform's texts ("Invalid argument to date encode",
// "Invalid argument to time encode") for fields out of range or dates that do not exist.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime &result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result);

void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec);
void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &minute,
                    int &second, int &msec);

TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
TDateTime IncMinute(TDateTime value, qint64 minutes);
TDateTime IncSecond(TDateTime value, qint64 seconds);
TDateTime IncDay(TDateTime value, int days);

// The local clock. Tests replace it with SetNowFunction (an empty function restores the real one).
TDateTime Now();
TDateTime Today();
void SetNowFunction(std::function<TDateTime()> now);

// Edges with Qt. A TDateTime has no zone: it is a wall-clock reading (a note's issue time, a
// period's limits), as the database keeps it. Such a value must travel as written even when the
// machine's zone says it never existed (São Paulo skipped from 00:00 to 01:00 on the first day of
// its old summer time) or existed twice, and a local QDateTime cannot carry that: Qt makes one of
// a skipped time invalid. So this is the one place where zone-less values meet QDateTime, for the
// platform, the database layer and its drivers alike:
// - ToQDateTime / WallClockToQDateTime give a QDateTime held in UTC, a clock without gaps, whose
//   date() and time() are the reading itself;
// - FromQDateTime / WallClockOf take the reading that any QDateTime shows (date() and time()),
//   whatever its zone, and also from a local one that Qt marked invalid because the zone skips it.
//   Only a QDateTime without a date is "no value".
// The text forms are "yyyy-MM-dd hh:mm:ss.zzz" (the separator may be 'T'), read back with or
// without fraction or a zone suffix, which is ignored.
QDateTime ToQDateTime(TDateTime value);
QDate ToQDate(TDateTime value);
TDateTime FromQDateTime(const QDateTime &value);
TDateTime FromQDate(const QDate &value);
TDateTime FromQTime(const QTime &value);
QDateTime WallClockToQDateTime(const QDate &date, const QTime &time);
QDateTime WallClockOf(const QDateTime &value); // invalid only when the value has no date
QString WallClockText(const QDateTime &value, QChar separator = QLatin1Char(' '), bool withMilliseconds = true);
bool ParseWallClock(QStringView text, QDate &date, QTime &time);

// The machine's time zone by its IANA name ("America/Sao_Paulo"), as a database server names zones:
// what a session that holds instants is told, so that it shows them as this machine's clock does.
// Empty when the zone has no such name (a TZ rule of its own, say).
QString LocalZoneIanaId();

// The moment that a reading of the machine's own clock names (Now(), say), as a local QDateTime:
// for what must become an instant, such as a UTC time stamp.
QDateTime ToLocalQDateTime(TDateTime value);

// The platform's date-time formatting: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz,
// am/pm, "/" and ":" as the locale's separators, quoted literal text, and c for the short date
// with the long time. An "m" right after an "h" means minutes.
QString FormatDateTime(const QString &pattern, TDateTime value, const QLocale &locale = QLocale());
