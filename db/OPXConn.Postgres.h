#pragma once

// What both ways to PostgreSQL (Qt's QPSQL driver and psqlODBC on the layer's ODBC driver) share:
// the session's time zone and the server's own text of dates and date-times.

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QTime>

// The statement that gives a PostgreSQL session the machine's time zone, so that a timestamp with
// time zone is taken and shown as this machine's wall clock (Qt's PostgreSQL driver would otherwise
// take it in UTC and show it in the local zone; psqlODBC takes and shows it in the server's zone).
// The zone goes by its IANA name; a zone without one that keeps one offset all year goes by that
// offset. Empty, with AError saying why, for a zone that has neither.
QString OPXPostgresSessionZoneSql(QString &AError);

enum class TOPXPostgresDateText
{
    // A date of years 1 to 9999, the calendar that date-times here are kept in.
    Value,
    // infinity, -infinity, a year before Christ or after 9999: no date of that calendar.
    NoCalendarDate,
    // Not the server's ISO form at all.
    Malformed
};

// Reads the server's text of a date, timestamp or timestamp with time zone in the ISO DateStyle
// ("2024-05-10", "2024-05-10 10:30:00.25", "1913-12-31 23:00:00-03:06:28", "0044-03-15 BC",
// "infinity"). A timestamp with time zone is shown in the session's zone, which is the machine's:
// its offset (seconds and all, as a zone's local mean time has them) is left aside and the wall
// clock kept. Fractions finer than the millisecond are rounded to the nearest one, never up into
// the next second, so that a day's last instant stays on its day. ATime is midnight for a date.
TOPXPostgresDateText OPXPostgresDateTime(QByteArrayView AText, QDate &ADate, QTime &ATime);
