/*
 * Computes the repeatability statistics of the statistics job's series and writes them back into
 * the packed INFORM_STATIC_PRINT record. FillSeriesStatistics goes over the eight parameters; for
 * each it copies up to 15 values out through StatValue and passes them to ComputeSeries.
 * ComputeSeries first marks outliers by repeated Grubbs' tests, then takes the mean, deviation and
 * interval, either over all values or over the unmarked ones only. StatValue and SetStatValue map
 * a parameter number to one of the record's arrays. They are the only path to those arrays,
 * because the record is packed.
 */
#include "jobs/statist_series.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "records/print.h"

namespace host::jobs {

namespace {

// NaN marks any quantity the series cannot give, in place of a division by zero.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Student's t for 95 % two-sided confidence, by degrees of freedom 1..14.
constexpr double kStudent[] = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365,
                               2.306,  2.262, 2.228, 2.201, 2.179, 2.160, 2.145};
// Grubbs' critical values, two-sided 5 %, by series size 3..15.
constexpr double kGrubbs[] = {1.155, 1.481, 1.715, 1.887, 2.020, 2.126, 2.215,
                              2.290, 2.355, 2.412, 2.462, 2.507, 2.549};

struct Moments {
    int n = 0;
    double mean = 0, sd = 0;
};

// Sums only the values not flagged in skip, so m.n counts the values that were used. The deviation
// divides by m.n − 1, which makes it the sample standard deviation.
Moments moments(const double* v, const std::vector<bool>& skip, int n) {
    Moments m;
    double sum = 0;
    for (int i = 0; i < n; ++i)
        if (!skip[std::size_t(i)]) sum += v[i], ++m.n;
    // When every value is skipped, the result keeps mean 0 and sd 0. Callers check n before they
    // use either one.
    if (m.n == 0) return m;
    m.mean = sum / m.n;
    double sq = 0;
    for (int i = 0; i < n; ++i)
        if (!skip[std::size_t(i)]) sq += (v[i] - m.mean) * (v[i] - m.mean);
    // One value has no spread, so sd is NaN in that case.
    m.sd = m.n > 1 ? std::sqrt(sq / (m.n - 1)) : kNaN;
    return m;
}

}  // namespace

SeriesStatistics ComputeSeries(const double* values, int n, bool dropAbnormal) {
    SeriesStatistics r;
    // The critical-value tables and the record's arrays stop at 15 values, so longer series are
    // cut to 15.
    n = std::clamp(n, 0, 15);
    r.abnormal.assign(std::size_t(n), false);
    // Grubbs' test, repeated while it finds a value and at least three remain.
    for (;;) {
        const Moments m = moments(values, r.abnormal, n);
        // Grubbs' test needs at least three values and a positive deviation. A zero or NaN sd
        // fails the comparison and stops the loop.
        if (m.n < 3 || !(m.sd > 0)) break;
        int worst = -1;
        double g = 0;
        for (int i = 0; i < n; ++i) {
            if (r.abnormal[std::size_t(i)]) continue;
            const double gi = std::fabs(values[i] - m.mean) / m.sd;
            if (gi > g) g = gi, worst = i;
        }
        // kGrubbs holds sizes 3..15, so m.n − 3 indexes entries 0..12. For example, 10 values give
        // a critical value of 2.290, and only a value more than 2.290 sd from the mean is marked.
        if (worst < 0 || g <= kGrubbs[m.n - 3]) break;
        r.abnormal[std::size_t(worst)] = true;
        ++r.abnormalCount;
    }
    const std::vector<bool> none(std::size_t(n), false);
    // Values are always marked abnormal, but they leave the statistics only when dropAbnormal is
    // set. Otherwise an all-false mask is used.
    const Moments m = moments(values, dropAbnormal ? r.abnormal : none, n);
    r.size = m.n;
    r.mean = m.n > 0 ? m.mean : kNaN;
    r.deviation = m.sd;
    r.variance = m.n > 1 ? m.sd * m.sd : kNaN;
    r.relative = m.n > 1 && m.mean != 0 ? 100 * m.sd / std::fabs(m.mean) : kNaN;
    r.ofMean = m.n > 1 ? m.sd / std::sqrt(double(m.n)) : kNaN;
    // Degrees of freedom are m.n − 1, capped at 14. For example, 10 values give 9 degrees of
    // freedom, so t = 2.262 and interval = 2.262·sd/√10.
    r.interval = m.n > 1 ? kStudent[std::min(m.n - 1, 14) - 1] * r.ofMean : kNaN;
    return r;
}

double StatValue(const INFORM_STATIC_PRINT& s, int p, int i) {
    // The record is packed: its arrays are read element by element, never through a pointer.
    switch (p) {
        case 0:
            return s.dStat_Area[i];
        case 1:
            return s.dStat_Height[i];
        case 2:
            return s.dStat_Retime[i];
        case 3:
            return s.dStat_Conc1[i];
        case 4:
            return s.dStat_Conc2[i];
        case 5:
            return s.dStat_Conc3[i];
        case 6:
            return s.dStat_ConcUser[i];
        default:
            return s.dStat_Calcul[i];
    }
}

void SetStatValue(INFORM_STATIC_PRINT& s, int p, int i, double v) {
    switch (p) {
        case 0:
            s.dStat_Area[i] = v;
            break;
        case 1:
            s.dStat_Height[i] = v;
            break;
        case 2:
            s.dStat_Retime[i] = v;
            break;
        case 3:
            s.dStat_Conc1[i] = v;
            break;
        case 4:
            s.dStat_Conc2[i] = v;
            break;
        case 5:
            s.dStat_Conc3[i] = v;
            break;
        case 6:
            s.dStat_ConcUser[i] = v;
            break;
        default:
            s.dStat_Calcul[i] = v;
            break;
    }
}

void FillSeriesStatistics(INFORM_STATIC_PRINT& s) {
    for (int p = 0; p < 8; ++p) {
        // The calculator parameter (p = 7) uses its own count; every other parameter shares
        // bStat_Num.
        const int n = std::min<int>(p == 7 ? s.bStat_NumCalc : s.bStat_Num, 15);
        double values[15] = {};
        for (int i = 0; i < n; ++i) values[i] = StatValue(s, p, i);
        // The test runs on a local copy of the values. Abnormal values are dropped from the
        // statistics only when bFlag_NoAnorm is zero.
        const SeriesStatistics r = ComputeSeries(values, n, s.bFlag_NoAnorm == 0);
        s.bStat_Size[p] = std::uint8_t(r.size);
        s.dStat_Middle[p] = r.mean;
        s.dStat_Disp[p] = r.variance;
        s.dStat_SCO[p] = r.deviation;
        s.dStat_RelSCO[p] = r.relative;
        s.dStat_ValSCO[p] = r.ofMean;
        s.dStat_IntSCO[p] = r.interval;
        s.bStat_SizeAn[p] = std::uint8_t(r.abnormalCount);
        // bStat_Anorm holds 15 flags for each parameter, in parameter order. Slots from n to 14 of
        // each row are left as they were.
        for (int i = 0; i < n; ++i) s.bStat_Anorm[p * 15 + i] = r.abnormal[std::size_t(i)];
    }
}

}  // namespace host::jobs
