/*
 * Checks the number-to-text helpers. formatGeneral gives at most p significant digits and switches
 * to exponent form, with at least d exponent digits, when the integer part needs more than p
 * digits or the value is below 1e-5. formatFixed prints between minD and maxD decimals.
 * roundHalfEven and the int conversions either refuse NaN and out-of-range input or, in the
 * saturating form, clamp it.
 */
#include "records/numfmt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tr = tiberlan::records;

TEST(NumberText, GeneralFormat) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x;
        int p, d;
        char sep;
        const char* expected;
    };
    // The exponent is padded to d digits: E+00008 with d 5, E+08 with d 2, E-007 with d 3, and no
    // padding with d 0.
    const Case cases[] = {
        {0, 8, 5, '.', "0"},
        {-0.0, 8, 5, '.', "0"},
        {1.5, 8, 5, ',', "1,5"},
        {100, 8, 5, '.', "100"},
        {12345678, 8, 5, '.', "12345678"},
        {123456789, 8, 5, '.', "1.2345679E+00008"},  // more than p digits left of the point
        {99999999.7, 8, 2, '.', "1E+08"},            // rounding carries into a ninth digit
        {0.1 + 0.2, 15, 0, '.', "0.3"},
        {1.0 / 3, 7, 3, '.', "0.3333333"},
        {-2.0 / 3, 4, 0, '.', "-0.6667"},
        {0.00001, 8, 2, '.', "0.00001"},
        {0.0000099999, 3, 2, '.', "0.00001"},  // rounds up to the switch point
        {0.000001, 15, 0, '.', "1E-6"},
        {1.5e20, 15, 0, '.', "1.5E+20"},
        {-1.25e-7, 8, 3, ',', "-1,25E-007"},
        {nan, 8, 5, '.', "NAN"},
        {inf, 8, 5, '.', "INF"},
        {-inf, 8, 5, '.', "-INF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tr::formatGeneral(c.x, c.p, c.d, c.sep), c.expected) << c.x << " " << c.p;
}

TEST(NumberText, FixedDecimals) {
    struct Case {
        double x;
        int minD, maxD;
        const char* expected;
    };
    // Rounding is done on the decimal text, so 2.675 and 1.005 round up even though their binary
    // values sit just below the half. 999.995 carries into a new integer digit.
    const Case cases[] = {
        {2.675, 2, 2, "2.68"},  // halves away from zero, on the decimal text
        {-2.675, 2, 2, "-2.68"},
        {2.665, 2, 2, "2.67"},
        {1.005, 2, 2, "1.01"},
        {0.125, 2, 2, "0.13"},
        {0.004, 2, 2, "0.00"},
        {-0.004, 2, 2, "0.00"},  // zero carries no sign
        {0.005, 2, 2, "0.01"},
        {999.995, 2, 2, "1000.00"},
        {2.5, 0, 0, "3"},
        {-2.5, 0, 0, "-3"},
        {2.5, 0, 3, "2.5"},  // "#0.###"
        {2, 0, 3, "2"},
        {1234.5678, 0, 3, "1234.568"},
        {1e20, 2, 2, "100000000000000000000.00"},
        {1e-300, 2, 2, "0.00"},
        {std::numeric_limits<double>::quiet_NaN(), 2, 2, "NAN"},
    };
    for (const Case& c : cases) EXPECT_EQ(tr::formatFixed(c.x, c.minD, c.maxD), c.expected) << c.x;
    EXPECT_EQ(tr::formatFixed(3.14159, 2, 2, ','), "3,14");
}

TEST(NumberText, RoundingHalvesToEvenTruncTowardZero) {
    struct Case {
        double x, half;
    };
    // Ties go to the even neighbour, as with 22.5 to 22 and 37.5 to 38. The -0.0 case compares
    // equal to 0.0, so its sign is not tested. An odd integer above 2^52, where doubles hold only
    // integers, comes back unchanged.
    const Case cases[] = {{2.5, 2},
                          {3.5, 4},
                          {-2.5, -2},
                          {-3.5, -4},
                          {0.5, 0},
                          {1.5, 2},
                          {2.4, 2},
                          {2.6, 3},
                          {-2.6, -3},
                          {22.5, 22},
                          {37.5, 38},
                          {-0.4, -0.0},
                          {4503599627370497.0, 4503599627370497.0}};
    for (const Case& c : cases) EXPECT_EQ(tr::roundHalfEven(c.x), c.half) << c.x;
    EXPECT_EQ(tr::roundToInt(2.5), 2);
    EXPECT_EQ(tr::truncToInt(-2.9), -2);
    EXPECT_EQ(tr::truncToInt(2.9), 2);
    EXPECT_FALSE(tr::roundToInt(std::nan("")));
    EXPECT_FALSE(tr::truncToInt(1e300));
    // 2^63 is one past the int64 maximum and is refused, while -2^63 is exactly the minimum and
    // converts.
    EXPECT_FALSE(tr::truncToInt(9223372036854775808.0));
    EXPECT_EQ(tr::truncToInt(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
    // truncSaturated32 clamps to the int32 limits instead of refusing, and turns NaN into 0.
    EXPECT_EQ(tr::truncSaturated32(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(tr::truncSaturated32(-1e12), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(tr::truncSaturated32(std::nan("")), 0);
    EXPECT_EQ(tr::truncSaturated32(-7.9), -7);
}
