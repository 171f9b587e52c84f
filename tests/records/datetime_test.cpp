/*
 * Checks fromDayCount and toDayCount, which turn a day count with day 0 at 1899-12-30 into
 * calendar fields to the millisecond and back. It also checks the range from year 1 to 9999, the
 * refusal of non-finite or invalid input, and isoWeekday. For a negative count the whole part
 * steps back in days while the fraction still counts forward from midnight, so -1.25 is 06:00 on
 * 1899-12-29.
 */
#include "records/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tr = tiberlan::records;

TEST(DateTime, DayCountToCalendar) {
    struct Case {
        double value;
        tr::CivilDateTime expected;
    };
    // 0.999 of a day is 86313.6 seconds, which gives 23:58:33.600 on the last day. Days 59 and 61
    // fall on 27 February and 1 March 1900, so the count has no 29 February 1900.
    const Case cases[] = {
        {0, {1899, 12, 30, 0, 0, 0, 0}},
        {45000.5, {2023, 3, 15, 12, 0, 0, 0}},
        {-1.25, {1899, 12, 29, 6, 0, 0, 0}},
        {-0.5, {1899, 12, 30, 12, 0, 0, 0}},
        {1.0 + 1.0 / 86400, {1899, 12, 31, 0, 0, 1, 0}},
        {36526.999999999, {2000, 1, 2, 0, 0, 0, 0}},  // rounds up to the next midnight
        {-693593, {1, 1, 1, 0, 0, 0, 0}},
        {2958465.999, {9999, 12, 31, 23, 58, 33, 600}},
        {59, {1900, 2, 27, 0, 0, 0, 0}},
        {61, {1900, 3, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto dt = tr::fromDayCount(c.value);
        ASSERT_TRUE(dt.has_value()) << c.value;
        EXPECT_EQ(*dt, c.expected) << c.value;
    }
}

TEST(DateTime, RefusesNonFiniteAndOutOfRange) {
    // 2958466 is the day after 9999-12-31 and -693594 the day before 0001-01-01; values far beyond
    // either end, and values that round into them, are refused too.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          1e300,
                          -1e300,
                          2958466.0,
                          -693594.0,
                          2958465.9999999999};
    for (double v : bad) EXPECT_FALSE(tr::fromDayCount(v)) << v;
}

TEST(DateTime, CalendarToDayCount) {
    EXPECT_EQ(*tr::toDayCount({2023, 3, 15, 12, 0, 0, 0}), 45000.5);
    EXPECT_EQ(*tr::toDayCount({1899, 12, 29, 6, 0, 0, 0}), -1.25);
    EXPECT_EQ(*tr::toDayCount({1899, 12, 30, 0, 0, 0, 0}), 0.0);
    // 2023 is not a leap year, while 2024 below is, so only the first 29 February is refused.
    EXPECT_FALSE(tr::toDayCount({2023, 2, 29, 0, 0, 0, 0}));
    EXPECT_FALSE(tr::toDayCount({2024, 13, 1, 0, 0, 0, 0}));
    EXPECT_FALSE(tr::toDayCount({0, 1, 1, 0, 0, 0, 0}));
    EXPECT_FALSE(tr::toDayCount({2024, 1, 1, 24, 0, 0, 0}));
    EXPECT_FALSE(tr::toDayCount({2024, 1, 1, 0, 0, 60, 0}));
    EXPECT_TRUE(tr::toDayCount({2024, 2, 29, 23, 59, 59, 999}));
    // Round trip to the millisecond across the range. Day 0 has two spellings (0.75 and
    // -0.75 are the same moment); the calendar value is what must survive.
    for (double v : {-693593.1, -36522.3, -0.75, 0.0, 1.5, 45000.123456, 2958465.5}) {
        const auto dt = tr::fromDayCount(v);
        ASSERT_TRUE(dt) << v;
        const auto back = tr::toDayCount(*dt);
        ASSERT_TRUE(back) << v;
        EXPECT_EQ(tr::fromDayCount(*back), dt) << v;
        // Between -1 and 0 the count comes back with the other sign, so only the calendar value is
        // compared there; -0.75 skips this check.
        if (v <= -1 || v >= 0) {
            EXPECT_NEAR(*back, v, 1e-8) << v;
        }
    }
}

TEST(DateTime, Weekday) {
    EXPECT_EQ(tr::isoWeekday(45000.5), 3);  // 2023-03-15 was a Wednesday
    EXPECT_EQ(tr::isoWeekday(0), 6);        // 1899-12-30 was a Saturday
    EXPECT_FALSE(tr::isoWeekday(std::nan("")));
}
