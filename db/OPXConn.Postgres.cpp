/*
 * Turns the machine's time zone into the statement that sets a PostgreSQL session's zone, and
 * reads the server's ISO text of dates and timestamps into a QDate and QTime. The parser moves one
 * shared cursor through the text with Digits and Expect. Each step that fails returns Malformed.
 * Only fully read text is then sorted into a calendar value or NoCalendarDate.
 */
#include "db/OPXConn.Postgres.h"

#include <QDateTime>
#include <QTimeZone>

#include "platform/DateTime.h"
#include "platform/Format.h"

QString OPXPostgresSessionZoneSql(QString &AError)
{
    AError.clear();
    const QString id = LocalZoneIanaId();
    if (!id.isEmpty())
        return QStringLiteral("SET TIME ZONE '%1'").arg(id);
    const QTimeZone local = QTimeZone::systemTimeZone();
    // A zone with daylight time has no single offset, so it falls through to the error below.
    if (local.isValid() && !local.hasDaylightTime()) {
        // ISO's sign: east of Greenwich is positive.
        const int offset = local.offsetFromUtc(QDateTime::currentDateTimeUtc());
        // The offset is in seconds: -10800 gives 180 minutes and "-03:00". Seconds beyond whole
        // minutes are dropped.
        const int minutes = qAbs(offset) / 60;
        return QStringLiteral("SET TIME ZONE INTERVAL '%1%2:%3' HOUR TO MINUTE")
            .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
            .arg(minutes / 60, 2, 10, QLatin1Char('0'))
            .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    }
    AError = Format("The machine's time zone (%s) has no IANA name, and a PostgreSQL session cannot be given its "
                    "daylight saving rules: timestamps with time zone would not read as written. Set the machine's "
                    "zone by its name, such as America/Sao_Paulo",
                    QString::fromLocal8Bit(QTimeZone::systemTimeZoneId()));
    return QString();
}

namespace
{
// Reads the digits at APos onwards (at least AMin, at most AMax) into AValue.
bool Digits(QByteArrayView AText, qsizetype &APos, int AMin, int AMax, qint64 &AValue)
{
    AValue = 0;
    int count = 0;
    // At most AMax digits are taken, so a longer run stops partway and fails the check that
    // follows. If no digits are read, AValue is 0.
    while (APos < AText.size() && count < AMax && AText[APos] >= '0' && AText[APos] <= '9') {
        AValue = AValue * 10 + (AText[APos] - '0');
        ++APos;
        ++count;
    }
    return count >= AMin;
}

bool Expect(QByteArrayView AText, qsizetype &APos, char AChar)
{
    if (APos >= AText.size() || AText[APos] != AChar)
        return false;
    ++APos;
    return true;
}
} // namespace

TOPXPostgresDateText OPXPostgresDateTime(QByteArrayView AText, QDate &ADate, QTime &ATime)
{
    QByteArrayView text = AText.trimmed();
    if (text == "infinity" || text == "-infinity")
        return TOPXPostgresDateText::NoCalendarDate;
    const bool beforeChrist = text.endsWith(" BC");
    // The suffix is removed so the digits still parse. Its flag then yields NoCalendarDate below.
    if (beforeChrist)
        text.chop(3);

    qsizetype at = 0;
    qint64 year = 0, month = 0, day = 0;
    // PostgreSQL writes at least four digits of a year, and more after 9999.
    if (!Digits(text, at, 4, 7, year) || !Expect(text, at, '-') || !Digits(text, at, 2, 2, month)
        || !Expect(text, at, '-') || !Digits(text, at, 2, 2, day))
        return TOPXPostgresDateText::Malformed;
    qint64 hour = 0, minute = 0, second = 0;
    int milliseconds = 0;
    if (at < text.size()) {
        if (!Expect(text, at, ' ') || !Digits(text, at, 2, 2, hour) || !Expect(text, at, ':')
            || !Digits(text, at, 2, 2, minute) || !Expect(text, at, ':') || !Digits(text, at, 2, 2, second))
            return TOPXPostgresDateText::Malformed;
        if (at < text.size() && text[at] == '.') {
            ++at;
            const qsizetype from = at;
            qint64 fraction = 0;
            if (!Digits(text, at, 1, 9, fraction))
                return TOPXPostgresDateText::Malformed;
            // This pads to nine digits. For ".25", 25 becomes 250000000 ns, and
            // (250000000+500000)/1000000 gives 250 ms.
            for (qsizetype d = at - from; d < 9; ++d)
                fraction *= 10; // nanoseconds
            // The cap at 999 keeps ".9996" from rounding to 1000, which QTime would reject.
            milliseconds = int(qMin<qint64>((fraction + 500000) / 1000000, 999));
        }
        // The offset of a timestamp with time zone: the session's zone, left aside.
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
            qint64 part = 0;
            if (!Digits(text, at, 2, 2, part))
                return TOPXPostgresDateText::Malformed;
            // After the hours, up to two ":NN" groups (minutes, seconds) may follow. Their values
            // are read into part and discarded.
            for (int more = 0; more < 2 && at < text.size(); ++more) {
                if (!Expect(text, at, ':') || !Digits(text, at, 2, 2, part))
                    return TOPXPostgresDateText::Malformed;
            }
        }
    }
    // Any leftover character, such as a second space, makes the text Malformed.
    if (at != text.size())
        return TOPXPostgresDateText::Malformed;
    // The range test runs only after a full parse, so year 0 or 10000 is NoCalendarDate, not
    // Malformed.
    if (beforeChrist || year < 1 || year > 9999)
        return TOPXPostgresDateText::NoCalendarDate;
    const QDate date{int(year), int(month), int(day)};
    const QTime time{int(hour), int(minute), int(second), milliseconds};
    // Well-formed but impossible values, such as 2023-02-30 or hour 24, end up here.
    if (!date.isValid() || !time.isValid())
        return TOPXPostgresDateText::Malformed;
    // The outputs are written only on success and are left unchanged on every other result.
    ADate = date;
    ATime = time;
    return TOPXPostgresDateText::Value;
}
