// The series statistics the host computes for a statistics job, against hand-worked values.
#include "jobs/statist_series.h"

#include <gtest/gtest.h>

#include <cmath>

using host::jobs::ComputeSeries;

// Five values: sd = sqrt(2.5) = 1.5811; relative = 1.5811 / 11 x 100 = 14.374 %; of the mean =
// 1.5811 / sqrt(5) = 0.7071; interval = 2.776 x 0.7071 = 1.9629.
TEST(SeriesStatistics, Table) {
    const double five[] = {10, 12, 11, 13, 9};
    // These ten values sum to 102, a mean of 10.2; without the 12 the nine sum to 90, a mean of
    // 10.0.
    const double outlier[] = {10, 10.1, 9.9, 10, 10.05, 9.95, 10, 10.02, 9.98, 12};
    struct Case {
        const char* what;
        const double* v;
        int n;
        bool drop;
        int size, abnormal;
        double mean, variance, sd, relative, ofMean, interval;
    } cases[] = {
        // mean 11; squares 10 over 4; t(4) = 2.776
        {"five values", five, 5, false, 5, 0, 11, 2.5, 1.5811388, 14.374, 0.7071068, 1.9629285},
        // 12 is abnormal (G = 2.836 > 2.290); kept in the statistics
        {"outlier kept", outlier, 10, false, 10, 1, 10.2, 0.4028667, 0.6347178, 6.2227234,
         0.2007154, 0.4540182},
        // ... or left out: nine values, t(8) = 2.306
        {"outlier dropped", outlier, 10, true, 9, 1, 10.0, 0.003225, 0.0567891, 0.5678908,
         0.0189297, 0.0436519},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = ComputeSeries(c.v, c.n, c.drop);
        EXPECT_EQ(r.size, c.size);
        EXPECT_EQ(r.abnormalCount, c.abnormal);
        EXPECT_NEAR(r.mean, c.mean, 1e-9);
        EXPECT_NEAR(r.variance, c.variance, 1e-6);
        EXPECT_NEAR(r.deviation, c.sd, 1e-6);
        EXPECT_NEAR(r.relative, c.relative, 1e-3);
        EXPECT_NEAR(r.ofMean, c.ofMean, 1e-6);
        EXPECT_NEAR(r.interval, c.interval, 1e-6);
    }
    // `abnormal` is flagged per input index: index 9 holds the 12, index 0 a normal 10.
    EXPECT_TRUE(ComputeSeries(outlier, 10, false).abnormal[9]);
    EXPECT_FALSE(ComputeSeries(outlier, 10, false).abnormal[0]);
}

TEST(SeriesStatistics, NoDeviationOfOneValueAndNoRelativeDeviationOfAZeroMean) {
    const double one[] = {4.2};
    // One value has no n - 1 to divide by, so deviation and interval are NaN while the mean is the
    // value itself.
    const auto r = ComputeSeries(one, 1, false);
    EXPECT_EQ(r.size, 1);
    EXPECT_DOUBLE_EQ(r.mean, 4.2);
    EXPECT_TRUE(std::isnan(r.deviation));
    EXPECT_TRUE(std::isnan(r.interval));
    const double zero[] = {-1, 1};
    // Deviations of -1 and 1 give squares summing to 2 over n - 1 = 1, so sd = sqrt(2); the zero
    // mean leaves relative deviation as NaN.
    const auto z = ComputeSeries(zero, 2, false);
    EXPECT_DOUBLE_EQ(z.mean, 0);
    EXPECT_TRUE(std::isnan(z.relative));
    EXPECT_NEAR(z.deviation, std::sqrt(2.0), 1e-12);
    // No values at all: size 0 and a NaN mean.
    const auto none = ComputeSeries(zero, 0, false);
    EXPECT_EQ(none.size, 0);
    EXPECT_TRUE(std::isnan(none.mean));
}
