/*
 * Checks that IncMonth carries the time of day unchanged, holds a day past the target month's end
 * to that month's last day, leap years included, and rolls the year when the count runs past
 * December or before January.
 */
#include "platform/DateMath.h"

#include <gtest/gtest.h>

TEST(DateMathTest, IncMonthKeepsTheTimeAndHoldsTheDayToTheMonthEnd)
{
    const struct
    {
        TDateTime from;
        int months;
        TDateTime to;
    } cases[] = {
        {EncodeDateTime(2024, 3, 15, 9, 30, 0, 0), -1, EncodeDateTime(2024, 2, 15, 9, 30, 0, 0)},
        {EncodeDateTime(2024, 3, 31, 23, 59, 59, 999), -1, EncodeDateTime(2024, 2, 29, 23, 59, 59, 999)},
        {EncodeDate(2023, 3, 31), -1, EncodeDate(2023, 2, 28)},
        {EncodeDate(2024, 1, 10), -1, EncodeDate(2023, 12, 10)},
        {EncodeDate(2024, 1, 31), 1, EncodeDate(2024, 2, 29)},
        {EncodeDate(2024, 11, 30), 14, EncodeDate(2026, 1, 30)},
        {EncodeDate(2024, 5, 5), 0, EncodeDate(2024, 5, 5)},
    };
    for (const auto &item : cases)
        EXPECT_DOUBLE_EQ(IncMonth(item.from, item.months), item.to) << FormatDateTime("yyyy-mm-dd hh:nn:ss", item.from).toStdString();
    // With no count, IncMonth moves one month ahead, matching the +1 case above.
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 1, 31)), EncodeDate(2024, 2, 29));
}
