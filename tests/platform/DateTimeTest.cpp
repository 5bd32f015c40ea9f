/*
 * Checks the TDateTime helpers, whose whole part counts days and whose fraction is the share of a
 * day gone. Encoding refuses bad fields with EConvertError, formatting follows pattern letters,
 * and the clock can be replaced. Under a ScopedTimeZone with summer-time gaps and repeats,
 * arithmetic and round trips through QDateTime keep the written wall-clock fields, even where the
 * local zone says that time never was or came twice.
 */
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

TEST(DateTimeTest, EncodeDecodeRoundTrip)
{
    // Day zero is the epoch and each later day adds one; noon encodes to 0.5 below.
    EXPECT_EQ(EncodeDate(1899, 12, 30).Value, 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1).Value, 2);
    EXPECT_EQ(EncodeDate(2024, 1, 2).Value, 45293);
    const TDateTime dt = EncodeDateTime(2024, 1, 2, 13, 4, 5, 678);
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
    EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s, ms}), (std::vector<int>{2024, 1, 2, 13, 4, 5, 678}));
    // A zone-less value: carried in UTC, whose date() and time() are the value itself.
    EXPECT_EQ(ToQDateTime(dt), QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5, 678), Qt::UTC));
    EXPECT_DOUBLE_EQ(FromQDateTime(ToQDateTime(dt)).Value, dt.Value);
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0).Value, 0.5);
    // A time a hair below midnight rounds into the next day, as the platform does.
    DecodeDateTime(EncodeDate(2024, 1, 2).Value + 0.9999999999, y, mo, d, h, mi, s, ms);
    // Only fields up to the hour are compared: 0.9999999999 of a day is 86399999.99 ms, which
    // rounds to 86400000 ms, a whole day, so the day advances and the hour is zero.
    EXPECT_EQ((std::vector<int>{y, mo, d, h}), (std::vector<int>{2024, 1, 3, 0}));
}

TEST(DateTimeTest, InvalidFieldsRaiseTheEncodeMessages)
{
    // A day past the month's end, year zero and month 13 all throw the same message; the leap-day
    // case below shows the day check knows leap years.
    for (auto [y, m, d] : {std::tuple{2020, 2, 30}, {2021, 4, 31}, {0, 1, 1}, {2020, 13, 1}}) {
        try {
            EncodeDate(y, m, d);
            ADD_FAILURE() << y << "-" << m << "-" << d;
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument to date encode"));
        }
    }
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_NO_THROW(EncodeDate(2020, 2, 29));
}

TEST(DateTimeTest, FormatDateTimePatterns)
{
    const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
    const TDateTime dt = EncodeDateTime(2024, 3, 5, 7, 8, 9, 10);
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd"), dt, ptBR), QStringLiteral("2024-03-05"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss.zzz"), dt, ptBR),
              QStringLiteral("05/03/2024 07:08:09.010"));
    // After an hour letter, mm is minutes, not month; single letters drop the leading zero.
    EXPECT_EQ(FormatDateTime(QStringLiteral("d/m/yy h:mm"), dt, ptBR), QStringLiteral("5/3/24 7:08"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd'T'hhnnss"), dt, ptBR), QStringLiteral("20240305T070809"));
}

TEST(DateTimeTest, InjectedClock)
{
    // SetNowFunction replaces the clock behind Now and Today, and Today drops the time part.
    SetNowFunction([] { return EncodeDateTime(2024, 1, 2, 3, 4, 5, 0); });
    EXPECT_EQ(Today().Value, EncodeDate(2024, 1, 2).Value);
    EXPECT_EQ(IncMinute(Now(), 240), EncodeDateTime(2024, 1, 2, 7, 4, 5, 0));
    // An empty function brings back the machine clock, which the next check only bounds from
    // below.
    SetNowFunction({});
    EXPECT_GT(Now().Value, EncodeDate(2026, 1, 1).Value);
}

TEST(DateTimeTest, MovingTimeIgnoresDaylightSaving)
{
    // 2018-11-04 00:00 did not exist in São Paulo; a zone-less value moves through it all the same.
    const ScopedTimeZone zone("America/Sao_Paulo");
    const TDateTime midnight = EncodeDate(2018, 11, 4);
    // 36000 seconds is ten hours, and they land at ten o'clock that day though the zone skipped an
    // hour that night.
    EXPECT_EQ(IncSecond(midnight, 36000).Value, EncodeDateTime(2018, 11, 4, 10, 0, 0, 0).Value);
    EXPECT_EQ(IncMinute(EncodeDateTime(2018, 11, 3, 23, 30, 0, 0), 60).Value, EncodeDateTime(2018, 11, 4, 0, 30, 0, 0).Value);
}

// Zone-less values travel through QDateTime as written, whatever the local zone says of them: the
// first minutes of São Paulo's old summer-time days never existed there, the last hour of it came
// twice.
TEST(DateTimeTest, WallClockValuesSurviveTheLocalZonesGapsAndRepeats)
{
    const ScopedTimeZone zone("America/Sao_Paulo");
    const TDateTime values[] = {
        EncodeDateTime(2018, 11, 3, 23, 59, 59, 0), EncodeDateTime(2018, 11, 4, 0, 0, 0, 0),
        EncodeDateTime(2018, 11, 4, 0, 30, 0, 0),   EncodeDateTime(2018, 11, 4, 1, 0, 0, 0),
        EncodeDateTime(2019, 2, 16, 23, 30, 0, 0),  EncodeDateTime(2019, 2, 17, 0, 0, 0, 0),
        EncodeDateTime(2017, 10, 15, 0, 15, 0, 997), EncodeDateTime(1600, 1, 1, 12, 0, 0, 1),
    };
    for (const TDateTime value : values) {
        // ToQDateTime yields a UTC QDateTime, so every value, gap times and an old year included,
        // is valid and reads back to the same double.
        const QDateTime carried = ToQDateTime(value);
        EXPECT_TRUE(carried.isValid());
        EXPECT_EQ(FromQDateTime(carried).Value, value.Value) << WallClockText(carried).toStdString();
        // What Qt's drivers hand back: a local QDateTime, invalid where the zone skips the time.
        const QDateTime local(carried.date(), carried.time(), Qt::LocalTime);
        // FromQDateTime and WallClockOf read the local value by its date and time fields, so even
        // the invalid gap values give back the written time.
        EXPECT_EQ(FromQDateTime(local).Value, value.Value) << WallClockText(carried).toStdString();
        EXPECT_EQ(WallClockOf(local), carried);
        QDate date;
        QTime time;
        ASSERT_TRUE(ParseWallClock(WallClockText(local), date, time));
        EXPECT_EQ(WallClockToQDateTime(date, time), carried);
    }
    // By default a space separates date and time and milliseconds take three digits; the last two
    // arguments pick the separator and drop the milliseconds.
    EXPECT_EQ(WallClockText(ToQDateTime(EncodeDateTime(2018, 11, 4, 0, 30, 0, 5))), QStringLiteral("2018-11-04 00:30:00.005"));
    EXPECT_EQ(WallClockText(ToQDateTime(EncodeDateTime(2018, 11, 4, 0, 30, 0, 5)), QLatin1Char('T'), false),
              QStringLiteral("2018-11-04T00:30:00"));
    // Only a value without a date is none.
    EXPECT_EQ(FromQDateTime(QDateTime()).Value, 0.0);
    // An invalid QDateTime likewise gives no wall clock and empty text.
    EXPECT_FALSE(WallClockOf(QDateTime()).isValid());
    EXPECT_TRUE(WallClockText(QDateTime()).isEmpty());
    // The machine's own clock still names a moment of the local zone.
    EXPECT_EQ(ToLocalQDateTime(EncodeDateTime(2019, 1, 10, 12, 0, 0, 0)).toUTC(),
              QDateTime(QDate(2019, 1, 10), QTime(14, 0), Qt::UTC));
}

TEST(DateTimeTest, ParseWallClockReadsTheFormsEnginesKeepAndRefusesOthers)
{
    const ScopedTimeZone zone("America/Sao_Paulo");
    struct Case
    {
        const char *Text;
        bool Ok;
        QDate Date;
        QTime Time;
    };
    // A T, surrounding spaces and a trailing zone mark are accepted, the mark dropped rather than
    // applied; digits past milliseconds are cut, not rounded (.9999999 gives 999); impossible
    // dates or hours, trailing words, day-first forms and empty text are refused.
    const Case cases[] = {
        {"2018-11-04 00:30:00", true, {2018, 11, 4}, {0, 30}},
        {"2018-11-04T00:30:00.250", true, {2018, 11, 4}, {0, 30, 0, 250}},
        {"2018-11-04 00:30:00.9999999", true, {2018, 11, 4}, {0, 30, 0, 999}},
        {"2018-11-04 00:30", true, {2018, 11, 4}, {0, 30}},
        {"2018-11-04", true, {2018, 11, 4}, {0, 0}},
        {" 2018-11-04 00:30:00.5 ", true, {2018, 11, 4}, {0, 30, 0, 500}},
        {"2018-11-04T00:30:00.000Z", true, {2018, 11, 4}, {0, 30}},
        {"2018-11-04 00:30:00-03:00", true, {2018, 11, 4}, {0, 30}},
        {"2018-11-04 00:30:00+0530", true, {2018, 11, 4}, {0, 30}},
        {"2018-02-30 00:30:00", false, {}, {}},
        {"2018-11-04 24:00:00", false, {}, {}},
        {"2018-11-04 00:30:00 xyz", false, {}, {}},
        {"04/11/2018", false, {}, {}},
        {"", false, {}, {}},
    };
    for (const Case &c : cases) {
        QDate date;
        QTime time;
        const bool ok = ParseWallClock(QString::fromLatin1(c.Text), date, time);
        EXPECT_EQ(ok, c.Ok) << c.Text;
        if (ok && c.Ok) {
            EXPECT_EQ(date, c.Date) << c.Text;
            EXPECT_EQ(time, c.Time) << c.Text;
        }
    }
}
