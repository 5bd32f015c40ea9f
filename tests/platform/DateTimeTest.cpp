#include "platform/DateTime.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

TEST(DateTimeTest, EncodeDecodeRoundTrip)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30).Value, 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1).Value, 2);
    EXPECT_EQ(EncodeDate(2024, 1, 2).Value, 45293);
    const TDateTime dt = EncodeDateTime(2024, 1, 2, 13, 4, 5, 678);
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
    EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s, ms}), (std::vector<int>{2024, 1, 2, 13, 4, 5, 678}));
    EXPECT_EQ(ToQDateTime(dt), QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5, 678)));
    EXPECT_DOUBLE_EQ(FromQDateTime(ToQDateTime(dt)).Value, dt.Value);
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0).Value, 0.5);
    // A time a hair below midnight rounds into the next day, as the platform does.
    DecodeDateTime(EncodeDate(2024, 1, 2).Value + 0.9999999999, y, mo, d, h, mi, s, ms);
    EXPECT_EQ((std::vector<int>{y, mo, d, h}), (std::vector<int>{2024, 1, 3, 0}));
}

TEST(DateTimeTest, InvalidFieldsRaiseTheEncodeMessages)
{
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
    EXPECT_EQ(FormatDateTime(QStringLiteral("d/m/yy h:mm"), dt, ptBR), QStringLiteral("5/3/24 7:08"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd'T'hhnnss"), dt, ptBR), QStringLiteral("20240305T070809"));
}

TEST(DateTimeTest, InjectedClock)
{
    SetNowFunction([] { return EncodeDateTime(2024, 1, 2, 3, 4, 5, 0); });
    EXPECT_EQ(Today().Value, EncodeDate(2024, 1, 2).Value);
    EXPECT_EQ(IncMinute(Now(), 240), EncodeDateTime(2024, 1, 2, 7, 4, 5, 0));
    SetNowFunction({});
    EXPECT_GT(Now().Value, EncodeDate(2026, 1, 1).Value);
}

TEST(DateTimeTest, MovingTimeIgnoresDaylightSaving)
{
    // 2018-11-04 00:00 did not exist in São Paulo; a zone-less value moves through it all the same.
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    const TDateTime midnight = EncodeDate(2018, 11, 4);
    EXPECT_EQ(IncSecond(midnight, 36000).Value, EncodeDateTime(2018, 11, 4, 10, 0, 0, 0).Value);
    EXPECT_EQ(IncMinute(EncodeDateTime(2018, 11, 3, 23, 30, 0, 0), 60).Value, EncodeDateTime(2018, 11, 4, 0, 30, 0, 0).Value);
    qputenv("TZ", "UTC");
    tzset();
}
